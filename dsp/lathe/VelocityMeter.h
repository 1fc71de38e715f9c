#pragma once

#include "dsp/core/WideVectors.h"
#include "dsp/filters/Biquad.h"
#include "dsp/filters/PeakFollower.h"
#include "dsp/lathe/PublishedFrame.h"

#include <atomic>

/** The cut velocity per channel, from the groove excursion: its peak since the last read, and
    an RMS velocity held with instant attack, which the circuit breaker watches.

    Runs per lathe frame on the audio thread; publish() hands a block's values to the editor's
    data query, which reads them on another thread.
*/
class VelocityMeter
{
public:
    struct Frame
    {
        StereoFrame velocity; // m/s
        StereoFrame heldRmsVelocity; // m/s
    };

    void prepare (double newRate) noexcept;
    void reset() noexcept;

    /** One excursion frame in metres. */
    Frame process (StereoFrame excursion) noexcept;

    /** As many frames through the one-frame form, with the state in registers over the block. */
    void process (const StereoFrame* excursion, Frame* measured, int count) noexcept;
    void publish() noexcept;

    /** The largest |velocity| per channel since the last call; the call starts a new peak. */
    StereoFrame takePeakVelocity() noexcept;
    StereoFrame getHeldRmsVelocity() const noexcept { return publishedRms.load(); }

    /** Whether the block form runs in AVX's instruction forms. */
    bool usesWideVectors() const noexcept { return wide; }

    /** The block form in SSE2's forms even where the processor has AVX, for comparing the two. */
    void useNarrowVectors() noexcept { wide = false; }

private:
    void processPairs (const StereoFrame* excursion, Frame* measured, int count) noexcept;
    void processWide (const StereoFrame* excursion, Frame* measured, int count) noexcept;

    double rate = 44100.0;
    StereoFrame previous, blockPeak;
    StereoBiquad meanSquare;
    PeakFollower hold;
    PublishedFrame publishedRms;
    std::atomic<double> peakLeft { 0.0 }, peakRight { 0.0 };
    bool wide = processorHasWideVectors();
};

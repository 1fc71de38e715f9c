#pragma once

#include "dsp/core/WideVectors.h"
#include "dsp/filters/FirstOrderSection.h"
#include "dsp/filters/PeakFollower.h"
#include "dsp/lathe/MovingSum.h"
#include "dsp/lathe/PpmEnvelope.h"
#include "dsp/lathe/PublishedFrame.h"

#include <atomic>

/** The meters on the programme entering the lathe: correlation, peak (PPM), VU and the width
    pair of mid and side.

    Runs per lathe frame on the audio thread; publish() makes a block's last values visible to
    the editor's data query, which reads them on another thread.
*/
class InputMeters
{
public:
    struct Correlation
    {
        double leftSquares, rightSquares, products; // means over 0.4 s
    };

    /** Sizes the correlation window; allocates only beyond the reserved room. */
    void reserve (double maxRate);
    void prepare (double rate);
    void reset() noexcept;

    /** Programme units per unit of meter reading (1/g(-6 dB) by default). */
    void setInputGain (double gain) noexcept { inputGain = gain; }

    /** Audio thread: one frame of the high-passed input. */
    void process (StereoFrame input) noexcept;

    /** Audio thread: as many frames through the one-frame form; the filters and envelopes of
        all four lanes (left, right, mid, side) side by side where the processor has AVX2. */
    void process (const StereoFrame* input, int count) noexcept;
    void publish() noexcept;

    /** Whether the block form runs its lanes on four-lane vectors (AVX). */
    bool usesWideVectors() const noexcept { return wide; }

    /** The block form meter by meter even where the processor has wider vectors, for
        comparing the two. */
    void useNarrowVectors() noexcept { wide = false; }

    /** -1 .. 1 from the published means. */
    static double correlationOf (const Correlation& c) noexcept;

    Correlation getCorrelation() const noexcept;
    StereoFrame getPeakLevels() const noexcept { return peak.load(); }
    StereoFrame getVuLevels() const noexcept { return vu.load(); }
    /** (mid follower, side follower), programme units without the meter gain. */
    StereoFrame getWidth() const noexcept { return width.load(); }

private:
    void processWide (const StereoFrame* input, int count) noexcept;

    double inputGain = 1.9952623149688795;
    StereoMovingSum squares;
    MovingAverage products;
    PpmEnvelope peakEnvelope;
    StereoFirstOrderSection vuFilter;
    StereoFirstOrderSection widthSmoother;
    PeakFollower widthFollower;

    PublishedFrame peak, vu, width;
    std::atomic<double> leftSquares { 0.0 }, rightSquares { 0.0 }, productMean { 0.0 };
    bool wide = processorHasWideVectors();
};

#pragma once

#include "dsp/core/WideVectors.h"
#include "dsp/filters/Biquad.h"
#include "dsp/filters/BiquadCascade.h"
#include "dsp/filters/FirstOrderSection.h"

#include <atomic>

/** How far the cut groove strays from the groove the programme asked for, as a power ratio.

    The target excursion and the excursion rebuilt from the carved walls are each A-weighted and
    played back through the playback curve, so that the ratio weighs errors as a listener would
    hear them on the disc. Audio thread; the published ratio is read on another thread.
*/
class DistortionEstimate
{
public:
    DistortionEstimate();

    /** Designs for the lathe rate; the two playback sections carry the lathe's curves. Allocation-free. */
    void prepare (double rate, const BiquadCoefficients& targetPlayback, const BiquadCoefficients& cutPlayback);
    void reset() noexcept;

    /** Per frame: excursions in metres, and one over the excursion scale (metres per unit). */
    void process (StereoFrame target, StereoFrame cut, double unitsPerMetre) noexcept;

    /** As many frames through process: frame by frame through every stage on four-lane
        vectors, or stage by stage over the block on stereo pairs. */
    void process (const StereoFrame* target, const StereoFrame* cut, int count, double unitsPerMetre) noexcept;
    void publish() noexcept { published.store (smoother.y1, std::memory_order_relaxed); }

    /** Whether the block form runs the two chains side by side on four-lane vectors (AVX). */
    bool usesWideVectors() const noexcept { return wide; }

    /** The block form on stereo pairs even where the processor has wider vectors, for
        comparing the two. */
    void useNarrowVectors() noexcept { wide = false; }

    /** The smoothed ratio of error power to cut power. */
    double getRatio() const noexcept { return published.load (std::memory_order_relaxed); }

private:
    void processWide (const StereoFrame* target, const StereoFrame* cut, int count, double unitsPerMetre) noexcept;

    /** A section pair's coefficients as processWide's lanes take them (target, target, cut,
        cut), packed once by prepare rather than per block. */
    struct alignas (32) SectionLanes
    {
        double b0[4], b1[4], b2[4], a1[4], a2[4];
    };

    static constexpr int chainLength = 4; // three A-weighting sections and the playback section

    StereoCascade targetWeighting, cutWeighting;
    StereoBiquad targetPlaybackSection, cutPlaybackSection;
    StereoBiquad errorPower, cutPower;
    MonoFirstOrderSection smoother;
    SectionLanes chainLanes[chainLength], powerLanes;
    std::atomic<double> published { 0.0 };
    bool wide = processorHasWideVectors();
};

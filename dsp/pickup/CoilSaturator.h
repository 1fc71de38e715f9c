#pragma once

#include "dsp/core/StereoFrame.h"
#include "dsp/core/WideVectors.h"

/** The biased saturation of one pickup coil, with a slow servo that keeps its operating point
    where the output has no offset. Input and output in metres. Audio thread.
*/
class CoilSaturator
{
public:
    /** scale in 1/m maps a displacement onto the curve; bias shifts the curve's output. */
    void setCurve (double newScale, double newBias) noexcept;

    /** The servo settles with a corner of 5 Hz at this rate. */
    void prepare (double rate) noexcept;

    /** The operating point at which zero in gives zero out. */
    void rest() noexcept { operatingPoint = restingPoint(); }

    double process (double x) noexcept;

    /** A left and a right coil side by side over count frames in place, the left coil's
        samples in .left: what count single samples of each give, to the bit. Built for AVX2
        too, and run so where the left coil allows it. */
    static void process (CoilSaturator& left, CoilSaturator& right, StereoFrame* frames, int count) noexcept;

    /** SSE2 alone even where the processor has wider vectors, for comparing the two. */
    void useNarrowVectors() noexcept { wide = false; }

    double restingPoint() const noexcept;
    double getOperatingPoint() const noexcept { return operatingPoint; }

private:
    static void processPair (CoilSaturator& left, CoilSaturator& right, StereoFrame* frames, int count) noexcept;
    __attribute__ ((flatten)) static void processNarrow (CoilSaturator& left, CoilSaturator& right, StereoFrame* frames, int count) noexcept;
    __attribute__ ((target ("avx2"), flatten)) static void processWide (CoilSaturator& left, CoilSaturator& right, StereoFrame* frames, int count) noexcept;

    double scale = 1.0, bias = 0.0, servoStep = 0.0, operatingPoint = 0.0;
    bool wide = processorHasWideVectors();
};

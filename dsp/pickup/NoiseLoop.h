#pragma once

#include "dsp/core/MemoryCommit.h"
#include "dsp/core/StereoFrame.h"
#include "dsp/core/WideVectors.h"
#include "dsp/filters/BiquadCascade.h"

#include <cstdint>
#include <vector>

/** A recorded surface-noise loop played at the groove speed: the table's values are spaced
    1/tableRate s apart and reach the lathe rate by zero stuffing and a Chebyshev low pass.
    Audio thread; load and prepare allocate nothing once reserve has run.
*/
class NoiseLoop
{
public:
    NoiseLoop();

    /** Room for a table of this many values, committed: a load on the audio thread fills it. */
    void reserve (int maxValues)
    {
        table.reserve ((size_t) maxValues);
        commitCapacity (table);
    }

    /** The table becomes (value - mean of all values) x gain, played at tableRate values per
        second. The values must not change while they are loaded: a load of the same values
        and gain (another speed) keeps the table and sets the rate alone. */
    void load (const int16_t* values, int valueCount, double gain, double newTableRate);

    void prepare (double newRate) noexcept;

    /** Position 0, no value played yet. */
    void reset() noexcept;

    /** The next lathe-rate sample; 0 without a table. */
    double next() noexcept;

    /** Both walls' loops over a block, the same as next on each per frame (left into
        out[i].left). Loops that play in step, at the same rates from the same position, share
        the position and run their low passes side by side. */
    static void nextWalls (NoiseLoop& left, NoiseLoop& right, StereoFrame* out, int numFrames) noexcept;

    /** The block form on 128-bit vectors even where the processor has wider ones, for comparing
        the two. */
    void useNarrowVectors() noexcept { wide = false; }

    int getTableSize() const noexcept { return (int) table.size(); }
    double getTableRate() const noexcept { return tableRate; }

private:
    void designInterpolation() noexcept;
    int64_t indexAt (int64_t position) const noexcept;

    /** The first position from this one on whose index is not lastIndex. */
    int64_t nextIndexChange (int64_t position) const noexcept;
    bool playsInStepWith (const NoiseLoop& other) const noexcept;

    /** nextWalls for loops in step: their low passes side by side. The wide form is built for
        AVX2 alone and called only where the processor has it; its lanes do the same plain
        adds and multiplies. */
    static void playInStep (NoiseLoop& left, NoiseLoop& right, StereoFrame* out, int numFrames) noexcept;
    __attribute__ ((flatten)) static void playInStepSse2 (NoiseLoop& left, NoiseLoop& right, StereoFrame* out, int numFrames) noexcept;
    __attribute__ ((target ("avx2"), flatten)) static void playInStepWide (NoiseLoop& left, NoiseLoop& right, StereoFrame* out, int numFrames) noexcept;

    std::vector<double> table;
    // What the table was made from.
    const int16_t* loadedValues = nullptr;
    double loadedGain = 0.0;
    double tableRate = 1.0;
    double rate = 44100.0;
    int64_t count = 0;
    int64_t lastIndex = -1;
    static constexpr int sections = 4;
    MonoCascade interpolation { sections };
    bool wide = processorHasWideVectors();
};

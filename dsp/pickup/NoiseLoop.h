#pragma once

#include "dsp/core/StereoFrame.h"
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

    /** Room for a table of this many values. */
    void reserve (int maxValues) { table.reserve ((size_t) maxValues); }

    /** The table becomes (value - mean of all values) x gain, played at tableRate values per
        second. */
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

    int getTableSize() const noexcept { return (int) table.size(); }
    double getTableRate() const noexcept { return tableRate; }

private:
    void designInterpolation() noexcept;
    int64_t indexAt (int64_t position) const noexcept;

    /** The first position from this one on whose index is not lastIndex. */
    int64_t nextIndexChange (int64_t position) const noexcept;
    bool playsInStepWith (const NoiseLoop& other) const noexcept;

    std::vector<double> table;
    double tableRate = 1.0;
    double rate = 44100.0;
    int64_t count = 0;
    int64_t lastIndex = -1;
    static constexpr int sections = 4;
    MonoCascade interpolation { sections };
};

#pragma once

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

    int getTableSize() const noexcept { return (int) table.size(); }
    double getTableRate() const noexcept { return tableRate; }

private:
    void designInterpolation() noexcept;

    std::vector<double> table;
    double tableRate = 1.0;
    double rate = 44100.0;
    int64_t count = 0;
    int64_t lastIndex = -1;
    MonoCascade interpolation { 4 };
};

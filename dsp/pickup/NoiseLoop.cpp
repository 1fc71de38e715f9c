#include "dsp/pickup/NoiseLoop.h"

#include <cmath>
#include <numeric>

namespace
{
constexpr int64_t countLimit = 10000000;
constexpr double rippleDb = 0.05;
} // namespace

NoiseLoop::NoiseLoop()
{
    designInterpolation();
}

void NoiseLoop::load (const int16_t* values, int valueCount, double gain, double newTableRate)
{
    table.resize ((size_t) std::max (valueCount, 0));

    if (valueCount > 0)
    {
        const double mean = std::accumulate (values, values + valueCount, 0.0) / valueCount;

        for (int i = 0; i < valueCount; ++i)
            table[(size_t) i] = ((double) values[i] - mean) * gain;
    }

    tableRate = newTableRate;
    designInterpolation();
}

void NoiseLoop::prepare (double newRate) noexcept
{
    rate = newRate;
    designInterpolation();
}

void NoiseLoop::reset() noexcept
{
    count = 0;
    lastIndex = -1;
    interpolation.reset();
}

double NoiseLoop::next() noexcept
{
    if (table.empty())
        return 0.0;

    const auto k = (int64_t) std::floor ((double) count * tableRate / rate);
    double s = 0.0;

    if (k != lastIndex)
    {
        s = rate / tableRate * table[(size_t) (k % (int64_t) table.size())];
        lastIndex = k;
    }

    if (++count > countLimit)
        count = 0;

    return interpolation.process (s);
}

void NoiseLoop::designInterpolation() noexcept
{
    interpolation.designChebyshevLowPass (0.4 * tableRate / rate, rippleDb);
}

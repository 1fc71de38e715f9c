#include "dsp/pickup/NoiseLoop.h"

#include "dsp/filters/BiquadPair.h"

#include <algorithm>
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

int64_t NoiseLoop::indexAt (int64_t position) const noexcept
{
    return (int64_t) std::floor ((double) position * tableRate / rate);
}

int64_t NoiseLoop::nextIndexChange (int64_t position) const noexcept
{
    if (indexAt (position) != lastIndex)
        return position;

    // The index never falls as the position grows: step from an estimate to the exact first
    // position past lastIndex. Beyond the count limit the position returns to 0 first.
    const double estimate = std::ceil ((double) (lastIndex + 1) * rate / tableRate);
    auto change = estimate < (double) countLimit ? std::max (position + 1, (int64_t) estimate) : countLimit + 1;

    while (change > position + 1 && indexAt (change - 1) > lastIndex)
        --change;

    while (change <= countLimit && indexAt (change) <= lastIndex)
        ++change;

    return change;
}

bool NoiseLoop::playsInStepWith (const NoiseLoop& other) const noexcept
{
    // The low pass is always the design for the two rates.
    return ! table.empty() && ! other.table.empty() && tableRate == other.tableRate && rate == other.rate
           && count == other.count && lastIndex == other.lastIndex && interpolation.getCount() == sections
           && other.interpolation.getCount() == sections;
}

void NoiseLoop::nextWalls (NoiseLoop& left, NoiseLoop& right, StereoFrame* out, int numFrames) noexcept
{
    // A single frame costs less the plain way.
    if (numFrames == 1 || ! left.playsInStepWith (right))
    {
        for (int i = 0; i < numFrames; ++i)
            out[i] = { left.next(), right.next() };

        return;
    }

    BiquadPair pairs[sections];

    for (int j = 0; j < sections; ++j)
        pairs[j] = BiquadPair (left.interpolation[j], right.interpolation[j]);

    const double step = left.rate / left.tableRate;
    const auto leftSize = (int64_t) left.table.size(), rightSize = (int64_t) right.table.size();
    int64_t position = left.count;
    auto change = left.nextIndexChange (position);

    for (int i = 0; i < numFrames; ++i)
    {
        __m128d x = _mm_setzero_pd();

        if (position == change)
        {
            const auto k = left.indexAt (position);
            x = _mm_set_pd (step * right.table[(size_t) (k % rightSize)], step * left.table[(size_t) (k % leftSize)]);
            left.lastIndex = k;
            change = left.nextIndexChange (position + 1);
        }

        if (++position > countLimit)
        {
            position = 0;
            change = left.nextIndexChange (position);
        }

        for (auto& pair : pairs)
            x = pair.tick (x);

        _mm_store_pd (&out[i].left, x);
    }

    left.count = right.count = position;
    right.lastIndex = left.lastIndex;

    for (int j = 0; j < sections; ++j)
        pairs[j].store (left.interpolation[j], right.interpolation[j]);
}

double NoiseLoop::next() noexcept
{
    if (table.empty())
        return 0.0;

    const auto k = indexAt (count);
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

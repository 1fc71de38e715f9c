#include "dsp/lathe/StylusCarver.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr double minimumRadiusMetres = 0.048;
constexpr double widestCarvingMetres = 0.00015;
constexpr double slowestRpm = 16.666666666666668;
constexpr double carvingSpanMetres = 7.5e-5;
} // namespace

uint32_t StylusCarver::lengthForRate (double rate) noexcept
{
    return (uint32_t) std::floor (60.0 / slowestRpm * rate / (twoPi * minimumRadiusMetres) * carvingSpanMetres);
}

void StylusCarver::reserve (double maxRate)
{
    const auto frames = lengthForRate (maxRate);

    if (frames > lines.getCapacity())
    {
        lines.allocate (frames);
        length = 0;
    }
}

void StylusCarver::prepare (double rate)
{
    if (lengthForRate (rate) == length)
        return;

    reserve (rate);
    length = lengthForRate (rate);
    std::fill (lines.data(), lines.data() + length, Walls { 0.0, 0.0, minimumRadiusMetres });
    writePosition = 0;
    refillPending = true;
}

void StylusCarver::setRevolutionLength (double rpm, double rate) noexcept
{
    samplesPerRevolution = 60.0 / std::max (rpm, slowestRpm) * rate;
}

StylusCarver::Walls StylusCarver::process (double inner, double outer, double radius, bool carve) noexcept
{
    radius = std::max (radius, minimumRadiusMetres);
    const Walls newest { inner, outer, radius };

    if (length == 0)
        return newest;

    auto* slots = lines.data();

    if (refillPending)
    {
        std::fill (slots, slots + length, newest);
        refillPending = false;
    }

    const Walls leaving = slots[writePosition];
    slots[writePosition] = newest;

    if (carve)
    {
        const double g = std::min (widestCarvingMetres, std::max (0.0, outer - inner)) * 0.5
                         * samplesPerRevolution / (twoPi * radius);
        // g reaches the line's length at the widest cut at the smallest radius and speed, and
        // the sample that far back has already left the line.
        const auto n = (uint32_t) std::min (std::floor (g), (double) (length - 1));
        const double middle = (inner + outer) * 0.5;

        auto index = writePosition;

        for (uint32_t k = 1; k <= n; ++k)
        {
            index = index == 0 ? length - 1 : index - 1;
            auto& older = slots[index];
            const double share = (double) k / g;
            older.inner = std::min (older.inner, inner + (middle - inner) * share);
            older.outer = std::max (older.outer, outer + (middle - outer) * share);
        }
    }

    if (++writePosition == length)
        writePosition = 0;

    return leaving;
}

#include "dsp/pickup/WearGenerator.h"

#include "dsp/core/Decibels.h"
#include "dsp/filters/FilterDesign.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double wallScale = 5.890486225480861; // 15 pi / 8
constexpr double referenceRate = 44100.0;

// The force of the stylus against the wall as a function of the averaged acceleration (m/s^2
// of the scaled wall): quadratic up to a limit outwards, a dead zone then a slope inwards.
double scrapeForce (double e) noexcept
{
    if (e > 628.0)
        return 800.0;

    if (e >= 0.0)
        return 0.0020284798571950182 * e * e;

    if (e >= -150.0)
        return 0.0;

    return std::min (1200.0, -90.0 - 0.6 * e);
}

// How closely a worn stylus still follows the wall at that acceleration (1 = fully).
double followFactor (double e) noexcept
{
    if (e >= 0.0 && e <= 80.0)
        return 0.85 + 0.15 * e / 80.0;

    if (e < 0.0 && e >= -110.0)
        return 0.85 + 0.15 * std::abs (e) / 110.0;

    return 1.0;
}
} // namespace

WearGenerator::WearGenerator()
    : seed (SerialSeed::next())
{
}

int WearGenerator::averageLength (double rate) noexcept
{
    return (int) std::floor (6.0 * rate / referenceRate + 0.5);
}

void WearGenerator::reserve (double maxRate)
{
    accelerations.reserve ((uint32_t) averageLength (maxRate));
}

void WearGenerator::prepare (double newRate)
{
    if (newRate == rate)
        return;

    rate = newRate;
    const int n = averageLength (rate);
    accelerations.setLength ((uint32_t) n);
    smoother.setCoefficients (movingAverageLowPass (n));

    auto bessel = besselLowPass2 (15000.0 / rate).getCoefficients();
    constexpr double burstScale = 5.141890467449263e-10;
    bessel.b0 *= burstScale;
    bessel.b1 *= burstScale;
    bessel.b2 *= burstScale;
    burstFilter[0].setCoefficients (bessel);
    burstFilter[1].setCoefficients (highShelf (1200.0 / rate, 0.7, decibelsToGain (-16.0)));
}

void WearGenerator::reset() noexcept
{
    first = true;
    burstFilter.reset();
}

double WearGenerator::process (double wallMetres) noexcept
{
    const double x = wallMetres * wallScale;

    if (first)
    {
        lastX = x;
        smoother.x1 = x;
        smoother.y1 = x;
    }

    const double velocity = (x - lastX) * rate;
    const double acceleration = (velocity - (first ? velocity : lastVelocity)) * rate;
    lastX = x;
    lastVelocity = velocity;

    if (first)
    {
        accelerations.reset (acceleration);
        first = false;
    }

    accelerations.push (acceleration);
    const double e = accelerations.getAverage();
    const double force = scrapeForce (e);

    double burst = 0.0;

    if (count < interval)
    {
        sumOfSquares += force * force;
        ++count;
    }
    else
    {
        if (interval != 0)
            burst = std::sqrt (sumOfSquares / interval) * (rate / referenceRate) * amount * 50.0;

        const int span = (int) (rate * 0.01);
        interval = span > 0 ? (int) (seed.draw() % (uint32_t) span) : 0;
        sumOfSquares = 0.0;
        count = 0;
    }

    const double smoothed = smoother.tick (x);
    const double u = 1.0 - (1.0 - followFactor (e)) * amount;
    const double w = u < 1.0 ? (1.0 - u) * (smoothed - x) : 0.0;

    return burstFilter.process (burst) + w;
}

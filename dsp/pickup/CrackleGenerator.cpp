/*
 * Feeds a one-sample impulse into a low pass at random moments and lets the filter ring in
 * between. When countdown runs out, process calls startEvent, which draws the next gap and this
 * pulse's width, then drawLevel for its height. processWalls gives two generators' samples
 * together, passing quickly over stretches where neither has an event. Gaps, widths and level
 * classes come from timing and normal draws from gaussian, so reordering the timing draws changes
 * the whole sequence.
 */
#include "dsp/pickup/CrackleGenerator.h"

#include "dsp/core/Decibels.h"
#include "dsp/core/MathConstants.h"
#include "dsp/filters/BiquadPair.h"
#include "dsp/filters/FilterDesign.h"
#include "dsp/pickup/PickupTable.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double deepestHalfWidth = 6.0e-5;

struct CrackleStatistics
{
    double eventsPerSecond;
    double spreads[3], means[3];
    // Odds of the first two level classes at scaled amounts 0 and 1; the third class gets the
    // remainder.
    double oddsAtNone[2], oddsAtFull[2];
};

const CrackleStatistics& statisticsFor (PickupType type) noexcept
{
    static const CrackleStatistics pickups[3] {
        { 51.6, { 5.0, 5.0, 5.0 }, { -69.0, -59.0, -47.0 }, { 0.7241379310344828, 0.13793103448275862 }, { 0.625, 0.1875 } },
        { 129.4, { 3.0, 2.4, 2.8 }, { -62.2, -55.0, -49.0 }, { 0.8666666666666667, 0.06666666666666667 }, { 0.5344827586206896, 0.23275862068965517 } },
        { 90.5, { 4.0, 3.7, 3.9 }, { -65.6, -57.0, -48.0 }, { 0.7954022988505747, 0.10229885057471264 }, { 0.5797413793103448, 0.21012931034482757 } },
    };
    static const CrackleStatistics neutral { 1.0, { 1.0, 1.0, 1.0 }, { 0.0, 0.0, 0.0 }, { 1.0, 0.0 }, { 1.0, 0.0 } };

    const auto* statistics = pickupEntry (type, pickups);
    return statistics != nullptr ? *statistics : neutral;
}

// Pulse width in 1/96000 s, by the draw modulo 166971.
int widthClass (uint32_t draw) noexcept
{
    struct Band
    {
        uint32_t upTo;
        int width;
    };

    // Inclusive upper bounds in ascending order, because the first match wins: a remainder of
    // 130000 passes 79787 and 129267 and gets width 9.
    static constexpr Band bands[] { { 79787, 5 }, { 129267, 7 }, { 135467, 9 }, { 141667, 10 }, { 147867, 11 }, { 156835, 12 }, { 157788, 30 }, { 161969, 50 } };
    const uint32_t r = draw % 166971u;

    for (const auto& band : bands)
        if (r <= band.upTo)
            return band.width;

    return 5;
}
} // namespace

CrackleGenerator::CrackleGenerator()
    : timing (SerialSeed::next())
    , gaussian (SerialSeed::next())
{
}

CrackleGenerator::CrackleGenerator (SerialSeed timingState, SerialSeed gaussianState)
    : timing (timingState)
    , gaussian (gaussianState)
{
}

void CrackleGenerator::prepare (double newRate) noexcept
{
    rate = newRate;
    pulseFilter.setCoefficients (besselLowPass2 (15000.0 / rate));
}

void CrackleGenerator::reset() noexcept
{
    pulseFilter.reset();
}

void CrackleGenerator::restart (SerialSeed timingState, SerialSeed gaussianState) noexcept
{
    timing = timingState;
    gaussian = gaussianState;
    countdown = 0;
    spare = 0.0;
    hasSpare = false;
    reset();
}

double CrackleGenerator::process (double halfWidth, double radius) noexcept
{
    double impulse = 0.0;

    // A countdown of n leaves n frames without an event; 0 starts one on this call.
    if (--countdown < 0)
    {
        const double g = startEvent (halfWidth, radius);
        impulse = decibelsToGain (drawLevel (g)) * pulseGain;
    }

    return pulseFilter.tick (impulse);
}

void CrackleGenerator::processWalls (CrackleGenerator& left, CrackleGenerator& right, const double* halfWidths, const double* radii, StereoFrame* out, int count) noexcept
{
    // A single frame costs less the plain way.
    if (count == 1)
    {
        out[0] = { left.process (halfWidths[0], radii[0]), right.process (halfWidths[0], radii[0]) };
        return;
    }

    for (int done = 0; done < count;)
    {
        // With countdowns 3 and 5, three frames only ring; then the left wall starts its event in
        // process while the right counts down from 2 to 1.
        const int quiet = std::min ({ count - done, left.quietFrames(), right.quietFrames() });
        ringOut (left.pulseFilter, right.pulseFilter, out + done, quiet);
        left.countdown -= quiet;
        right.countdown -= quiet;
        done += quiet;

        if (done < count)
        {
            out[done] = { left.process (halfWidths[done], radii[done]), right.process (halfWidths[done], radii[done]) };
            ++done;
        }
    }
}

double CrackleGenerator::startEvent (double halfWidth, double radius) noexcept
{
    const auto& statistics = statisticsFor (type);
    const double a = std::min (std::abs (halfWidth), deepestHalfWidth);
    const double speed = std::clamp (radius, 0.05, 0.15) / 0.134 * rpm / (100.0 / 3.0);
    const double g = amount * ((1.0 - a / deepestHalfWidth) * 0.45 + 0.55);
    const double r = statistics.eventsPerSecond;
    // At radius 0.134 and 33 1/3 RPM speed is 1, so g = 0.1 gives 0.5 r + r, or 1.5 times the
    // table's rate.
    const double lambda = std::max (0.2, (speed * g - 0.05) * 10.0 * r + r);

    // An exponential gap; the full-period generator can reach 0, whose logarithm has no gap.
    const double u = std::max (timing.uniform(), 1.0 / 2147483647.0);
    countdown = (int) std::floor (std::log (u) * (-1.0 / lambda) * rate);

    const double duration = widthClass (timing.draw()) / 96000.0 * rate;
    // The rate cancels out of g3: width 5 gives 96000 / 5 / sqrt (3), about 11085 Hz.
    const double g3 = rate / duration / std::sqrt (3.0);
    pulseFilter.setCoefficients (besselLowPass2 ((0.5 * timing.uniform() + 0.5) * g3 / rate));
    // A longer pulse needs a stronger impulse to reach the same height, so the gain is
    // proportional to duration. It follows g3, not the randomly lowered cutoff.
    pulseGain = 1.0 / (std::exp (-std::sqrt (3.0) * pi / 6.0) * 2.0 * pi * g3 * std::sqrt (3.0) / rate);
    return g;
}

double CrackleGenerator::drawLevel (double g) noexcept
{
    const auto& statistics = statisticsFor (type);
    // For hifi at g = 0.1, p0 is about 0.714 and p0 + p1 about 0.857, so u = 0.8 picks class 1
    // with its mean of -59 dB.
    const double p0 = (1.0 - g) * statistics.oddsAtNone[0] + g * statistics.oddsAtFull[0];
    const double p1 = (1.0 - g) * statistics.oddsAtNone[1] + g * statistics.oddsAtFull[1];
    const double u = timing.uniform();
    const int levelClass = u < p0 ? 0 : (u < p0 + p1 ? 1 : 2);

    return statistics.spreads[levelClass] * drawNormal() + statistics.means[levelClass];
}

double CrackleGenerator::drawNormal() noexcept
{
    if (hasSpare)
    {
        hasSpare = false;
        return spare;
    }

    double x, y, s;

    // The polar method: points outside the unit circle are redrawn, and so is s = 0, which has no
    // logarithm. An accepted point yields two normals, the second kept in spare.
    do
    {
        x = gaussian.signedUniform();
        y = gaussian.signedUniform();
        s = x * x + y * y;
    } while (! (s > 0.0 && s <= 1.0));

    const double factor = std::sqrt (-2.0 * std::log (s) / s);
    spare = y * factor;
    hasSpare = true;
    return x * factor;
}

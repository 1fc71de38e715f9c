/*
 * Produces sparse clicks by feeding single-sample impulses to a low-pass filter and letting it
 * ring. A countdown runs frame by frame; when it expires, scheduleNext sets the next wait and the
 * click gets a fresh cutoff and level. The block form jumps over the frames where neither wall
 * fires, so quietFrames and skip must match how process counts.
 */
#include "dsp/pickup/ClickGenerator.h"

#include "dsp/core/Decibels.h"
#include "dsp/filters/BiquadPair.h"
#include "dsp/filters/FilterDesign.h"
#include "dsp/pickup/PickupTable.h"

#include <cmath>
#include <limits>

namespace
{
// How strongly the amount acts on each pickup.
double amountFactor (PickupType type) noexcept
{
    static const double factors[3] { 0.5, 1.0, 0.75 };
    const auto* factor = pickupEntry (type, factors);
    return factor != nullptr ? *factor : 1.0;
}

int framesFor (double frames) noexcept
{
    // A tiny amount can stretch the wait past the int range, so it is clamped; a NaN also fails
    // the comparison and gives the maximum.
    constexpr double largest = (double) std::numeric_limits<int>::max();
    return frames < largest ? (int) std::floor (frames) : std::numeric_limits<int>::max();
}
} // namespace

ClickGenerator::ClickGenerator()
    : ClickGenerator (SerialSeed::next())
{
}

ClickGenerator::ClickGenerator (SerialSeed randomState)
    : seed (randomState)
{
}

void ClickGenerator::prepare (double newRate) noexcept
{
    rate = newRate;
    clickFilter.setCoefficients (besselLowPass2 (4000.0 / rate));
}

void ClickGenerator::reset() noexcept
{
    clickFilter.reset();
}

void ClickGenerator::restart (SerialSeed randomState) noexcept
{
    seed = randomState;
    countdown = 0;
    repeatsLeft = 0;
    reset();
}

double ClickGenerator::process() noexcept
{
    double impulse = 0.0;

    // A countdown of 2 gives two quiet calls and a click on the third. At amount 0 the countdown
    // freezes, and scheduleNext is not reached, where it would divide by the amount.
    if (amount > 0.0 && --countdown < 0)
    {
        scheduleNext();

        // Log-uniform colour between 500 and 3000 Hz.
        const double frequency = std::exp (seed.uniform() * (std::log (3000.0) - std::log (500.0)) + std::log (500.0));
        clickFilter.setCoefficients (besselLowPass2 (frequency / rate));
        impulse = decibelsToGain (13.0 * seed.uniform() - 6.0);
    }

    return clickFilter.tick (impulse);
}

void ClickGenerator::processWalls (ClickGenerator& left, ClickGenerator& right, StereoFrame* out, int count) noexcept
{
    // A single frame costs less the plain way.
    if (count == 1)
    {
        out[0] = { left.process(), right.process() };
        return;
    }

    for (int done = 0; done < count;)
    {
        // This may be 0; the pass still advances, because the process calls below take one frame.
        const int quiet = std::min ({ count - done, left.quietFrames(), right.quietFrames() });
        ringOut (left.clickFilter, right.clickFilter, out + done, quiet);
        left.skip (quiet);
        right.skip (quiet);
        done += quiet;

        if (done < count)
            out[done++] = { left.process(), right.process() };
    }
}

void ClickGenerator::skip (int frames) noexcept
{
    if (amount > 0.0)
        countdown -= frames;
}

void ClickGenerator::scheduleNext() noexcept
{
    const double revolution = 60.0 / rpm;

    if (repeatsLeft > 0)
    {
        // At 33 1/3 rpm and 44100 Hz, 1.8 s gives 79380; the 0.5 turns the floor into rounding.
        countdown = framesFor (revolution * rate + 0.5);
        --repeatsLeft;
        return;
    }

    const double a = amount * amountFactor (type);
    const double s1 = seed.signedUniform();
    const double s2 = seed.signedUniform();
    countdown = framesFor ((revolution + (4.3 / a) * std::abs ((s1 + s2) / 2.0) * seed.value) * rate + 0.5);

    // A larger amount shrinks this term: with a = 1 it is 0, and only the jitter term below adds
    // repeats.
    double product = 1.0 - a;
    for (int i = 0; i < 5; ++i)
        product *= seed.uniform();

    const double s6 = seed.signedUniform();
    const double s7 = seed.signedUniform();
    repeatsLeft = (int) std::floor ((product + std::abs ((s6 + s7) / 2.0) * seed.value) * 6.0 + 0.5);
}

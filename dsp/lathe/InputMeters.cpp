#include "dsp/lathe/InputMeters.h"

#include "dsp/filters/FilterDesign.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double halfPi = 1.5707963267948966192313216916398;

constexpr double correlationSeconds = 0.4;
// Values below this count as this, with their sign, so silence reads as correlated.
constexpr double correlationFloor = 1e-10;

constexpr double ppmAttackHz = 50.34955491676537; // 3.161 ms
constexpr double ppmReleaseHz = 0.12214500621020366; // 1.303 s
constexpr double ppmGain = 1.1831900404735534;
constexpr double vuSettlingSeconds = 0.3;
constexpr double widthSmootherHz = 349.0239980085424;
constexpr double widthReleaseHz = 0.5305164769729844; // 0.3 s

uint32_t correlationFrames (double rate) noexcept
{
    return (uint32_t) std::ceil (correlationSeconds * rate);
}

FirstOrderCoefficients scaledFeedForward (FirstOrderCoefficients c, double gain) noexcept
{
    c.b0 *= gain;
    c.b1 *= gain;
    return c;
}

double floored (double x) noexcept
{
    if (std::abs (x) >= correlationFloor)
        return x;

    return x < 0.0 ? -correlationFloor : correlationFloor;
}
} // namespace

void InputMeters::reserve (double maxRate)
{
    squares.reserve (correlationFrames (maxRate));
    products.reserve (correlationFrames (maxRate));
}

void InputMeters::prepare (double rate)
{
    squares.setLength (correlationFrames (rate));
    products.setLength (correlationFrames (rate));
    peakEnvelope.setCoefficients (scaledFeedForward (onePoleLowPass (ppmAttackHz / rate), ppmGain),
                                  scaledFeedForward (onePoleLowPass (ppmReleaseHz / rate), ppmGain));
    vuFilter.setCoefficients (scaledFeedForward (settlingLowPass (vuSettlingSeconds, rate), halfPi));
    widthSmoother.setCoefficients (onePoleLowPass (widthSmootherHz / rate));
    widthFollower.setRelease (onePoleLowPass (widthReleaseHz / rate));
    reset();
}

void InputMeters::reset() noexcept
{
    squares.reset ({ correlationFloor, correlationFloor });
    products.reset (correlationFloor);
    peakEnvelope.reset();
    vuFilter.reset();
    widthSmoother.reset();
    widthFollower.reset();
    publish();
}

void InputMeters::process (StereoFrame input) noexcept
{
    const auto x = input * inputGain;
    const StereoFrame c { floored (x.left), floored (x.right) };
    squares.push (c * c);
    products.push (c.left * c.right);

    peakEnvelope.tick (x);
    vuFilter.tick (abs (x));

    const StereoFrame midSide { (input.left + input.right) * 0.5, (input.left - input.right) * 0.5 };
    widthFollower.tick (widthSmoother.tick (abs (midSide)));
}

void InputMeters::process (const StereoFrame* input, int count) noexcept
{
    // No meter feeds another but the width pair, so each runs over the block in turn.
    constexpr int chunk = 32;

    for (int done = 0; done < count; done += chunk)
    {
        const int n = std::min (chunk, count - done);
        const auto* in = input + done;
        StereoFrame x[chunk], squared[chunk], magnitude[chunk], midSide[chunk];
        double product[chunk];

        for (int i = 0; i < n; ++i)
        {
            x[i] = in[i] * inputGain;
            const StereoFrame c { floored (x[i].left), floored (x[i].right) };
            squared[i] = c * c;
            product[i] = c.left * c.right;
            magnitude[i] = abs (x[i]);
            midSide[i] = abs (StereoFrame { (in[i].left + in[i].right) * 0.5, (in[i].left - in[i].right) * 0.5 });
        }

        // The running sums are written over the values; only the last one is read.
        squares.push (squared, squared, n);
        products.push (product, product, n);
        peakEnvelope.process (x, n);
        vuFilter.process (magnitude, magnitude, n);
        widthSmoother.process (midSide, midSide, n);
        widthFollower.process (midSide, n);
    }
}

void InputMeters::publish() noexcept
{
    const auto meanSquares = squares.getAverage();
    leftSquares.store (meanSquares.left, std::memory_order_relaxed);
    rightSquares.store (meanSquares.right, std::memory_order_relaxed);
    productMean.store (products.getAverage(), std::memory_order_relaxed);
    peak.store (peakEnvelope.getEnvelope());
    vu.store (vuFilter.y1);
    width.store (widthFollower.getEnvelope());
}

InputMeters::Correlation InputMeters::getCorrelation() const noexcept
{
    return { leftSquares.load (std::memory_order_relaxed),
             rightSquares.load (std::memory_order_relaxed),
             productMean.load (std::memory_order_relaxed) };
}

double InputMeters::correlationOf (const Correlation& c) noexcept
{
    return c.products / std::sqrt (std::max (1e-20, c.leftSquares * c.rightSquares));
}

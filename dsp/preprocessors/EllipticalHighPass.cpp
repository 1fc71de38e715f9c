#include "dsp/preprocessors/EllipticalHighPass.h"

#include "dsp/core/MonoBlock.h"
#include "dsp/preprocessors/PreprocessorDesign.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double highPassFirSeconds = 0.05;

// Half-width of the angular-frequency step (rad/s) over which the group delay is measured.
constexpr double groupDelayStep = 1e-9;

// Below this bin the compensation phase is always the parabola.
constexpr int lowestExactBin = 6;

double wrapPhase (double x) noexcept
{
    return std::remainder (x, 2.0 * M_PI);
}
} // namespace

EllipticalHighPass::EllipticalHighPass()
{
    sections.setCount (1);
    prototype.sections.reserve (detail::prototypeCapacity);
    analogue.sections.reserve (detail::prototypeCapacity);
}

void EllipticalHighPass::prepare (double newRate)
{
    if (newRate == sampleRate)
        return;

    sampleRate = newRate;
    blockLength = detail::prepareFirDesign (sampleRate, highPassFirSeconds, grid, inverseTransform);
    phase.assign ((size_t) (blockLength / 2), 0.0);
    spectrum.assign ((size_t) blockLength, 0.0);
    taps.assign ((size_t) blockLength, 0.0);
    kernel.assign ((size_t) blockLength, 0.0);
    cascadeResponse.assign (grid.size(), 1.0);
    compensation.init (blockLength, true);
}

void EllipticalHighPass::design (double normalisedCutoff, Slope slope)
{
    if (sampleRate <= 0.0)
        return; // not prepared: the owner designs again once the rate is known

    const AnalogSection firstOrder { 0.0, 1.0, 0.0, 0.0, 1.0, 1.0 }; // s / (s + 1)

    switch (slope)
    {
        case Slope::dB6:
            prototype.sections = { firstOrder };
            break;
        case Slope::dB12:
            prototype.sections = { { 1.0, 0.0, 0.0, 1.0, M_SQRT2, 1.0 } };
            break;
        case Slope::dB18:
        default:
            prototype.sections = { firstOrder, { 1.0, 0.0, 0.0, 1.0, 1.0, 1.0 } };
            break;
    }

    detail::applyPrototype (sections, prototype, normalisedCutoff);
    analogue.sections = prototype.sections;
    analogue.scaleFrequency (2.0 * M_PI * normalisedCutoff * sampleRate);
}

void EllipticalHighPass::buildPhaseCompensation()
{
    if (blockLength == 0)
        return;

    const int m = blockLength;
    const int half = m / 2;
    const double binWidth = 2.0 * M_PI * sampleRate / m; // rad/s per bin
    sections.response (grid, cascadeResponse);

    const auto groupDelaySeconds = [this] (double w)
    {
        const auto above = sections.responseAtFrequency ((w + groupDelayStep) / (2.0 * M_PI * sampleRate));
        const auto below = sections.responseAtFrequency ((w - groupDelayStep) / (2.0 * M_PI * sampleRate));
        return -wrapPhase (std::arg (above) - std::arg (below)) / (2.0 * groupDelayStep);
    };

    // Walk down from the top until the group delay grows too long for the FIR; below that bin
    // a parabola that meets the phase and group delay there and ends on a multiple of pi at DC
    // keeps the kernel inside its length.
    const int longDelay = m / 16;
    int stop = half - 1;
    double tau = 0.0;

    for (; stop > 0; --stop)
    {
        phase[(size_t) stop] = -std::arg (cascadeResponse[(size_t) stop]);
        tau = groupDelaySeconds (stop * binWidth);

        if (tau * sampleRate >= longDelay || stop < lowestExactBin)
            break;
    }

    const double f = stop * binWidth;
    const double g = phase[(size_t) stop];
    const double d = tau * f;
    const double b = std::floor ((g - d) / M_PI + 0.5);
    const double l = b * M_PI;
    const double curvature = (d - (g - l)) / (f * f);
    const double slope = (2.0 * (g - l) - d) / f;

    for (int k = 1; k < stop; ++k)
    {
        const double w = k * binWidth;
        phase[(size_t) k] = curvature * w * w + slope * w + l;
    }

    const bool odd = std::fmod (std::abs (b), 2.0) == 1.0;
    spectrum[0] = odd ? -1.0 : 1.0;
    spectrum[1] = 1.0;

    for (int k = 1; k < half; ++k)
    {
        spectrum[(size_t) (2 * k)] = std::cos (phase[(size_t) k]);
        spectrum[(size_t) (2 * k + 1)] = std::sin (phase[(size_t) k]);
    }

    detail::centredKernel (inverseTransform, spectrum.data(), taps.data(), kernel.data(), m);
    compensation.setKernel (kernel.data(), m, 1.0);
}

void EllipticalHighPass::reset() noexcept
{
    sections.reset();
    compensation.reset();
}

void EllipticalHighPass::process (MonoBlock& side) noexcept
{
    sections.process (side.samples, side.count);

    compensation.process (side);
}

std::complex<double> EllipticalHighPass::getAnalogueResponse (double radiansPerSecond) const
{
    return analogue.response (radiansPerSecond);
}

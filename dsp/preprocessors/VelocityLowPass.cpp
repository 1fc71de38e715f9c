/*
 * Samples the magnitude of an analogue low pass at the FFT's bin frequencies and runs the
 * resulting FIR over both channels. The calls build on each other: prepare() sizes the grid and
 * buffers, setCutoff() only stores its arguments, design() turns them into the prototype, and
 * buildFir() reads that prototype and loads the kernel. A rate change calls for design() and
 * buildFir() again, since both the cutoff in rad/s and the bins depend on the rate.
 */
#include "dsp/preprocessors/VelocityLowPass.h"

#include "dsp/core/StereoBlock.h"
#include "dsp/preprocessors/PreprocessorDesign.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double lowPassFirSeconds = 0.001;
}

VelocityLowPass::VelocityLowPass()
{
    prototype.sections.reserve (detail::prototypeCapacity);
}

void VelocityLowPass::prepare (double newRate)
{
    if (newRate == sampleRate)
        return;

    sampleRate = newRate;
    blockLength = detail::prepareFirDesign (sampleRate, lowPassFirSeconds, grid, inverseTransform);
    spectrum.assign ((size_t) blockLength, 0.0);
    taps.assign ((size_t) blockLength, 0.0);
    kernel.assign ((size_t) blockLength, 0.0);
    runner.init (blockLength, true);
}

void VelocityLowPass::setCutoff (double normalisedCutoff, Slope newSlope) noexcept
{
    cutoff = normalisedCutoff;
    slope = newSlope;
}

void VelocityLowPass::design()
{
    if (sampleRate <= 0.0)
        return; // not prepared: the owner designs again once the rate is known

    // No bilinear transform is involved, so a cutoff above 0.5 works: 1.0 at 48000 means 48 kHz,
    // and the first-order slope still passes about 0.89 at Nyquist.
    const double g = 2.0 * M_PI * cutoff * sampleRate;
    const AnalogSection firstOrder { 0.0, 0.0, 1.0, 0.0, 1.0 / g, 1.0 }; // 1 / (s/g + 1)

    switch (slope)
    {
        case Slope::dB6:
            prototype.sections = { firstOrder };
            break;
        case Slope::dB12:
            prototype.sections = { butterworthSection (1, 2) };
            prototype.scaleFrequency (g);
            break;
        case Slope::dB18:
        default:
            prototype.sections = { firstOrder, { 0.0, 0.0, 1.0, 1.0 / (g * g), 1.0 / g, 1.0 } };
            break;
    }
}

void VelocityLowPass::buildFir()
{
    if (blockLength == 0)
        return;

    const int t = blockLength;
    const int half = t / 2;
    const auto& w = grid.getAngularFrequencies();

    spectrum[0] = 1.0;
    spectrum[1] = std::abs (prototype.response (w[(size_t) half]));

    for (int k = 1; k < half; ++k)
    {
        spectrum[(size_t) (2 * k)] = std::abs (prototype.response (w[(size_t) k]));
        // Zero imaginary parts give an impulse symmetric about time zero, which centring turns
        // into linear phase.
        spectrum[(size_t) (2 * k + 1)] = 0.0;
    }

    detail::centredKernel (inverseTransform, spectrum.data(), taps.data(), kernel.data(), t);
    runner.setKernel (kernel.data(), t, 1.0);
}

void VelocityLowPass::reset() noexcept
{
    runner.reset();
}

void VelocityLowPass::process (StereoBlock& block) noexcept
{
    runner.process (block);
}

std::complex<double> VelocityLowPass::getAnalogueResponse (double radiansPerSecond) const
{
    return prototype.response (radiansPerSecond);
}

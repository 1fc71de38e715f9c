/*
 * Runs both channels through a cascade of one or two high-pass sections whose coefficients
 * design() replaces in place. The prototype is built at unit cutoff and converted to digital
 * sections, while a second copy is scaled to rad/s for getAnalogueResponse(). The stored sample
 * rate enters only that copy, and only inside design(), so a new rate shows in the response after
 * the next design.
 */
#include "dsp/preprocessors/ExcursionHighPass.h"

#include "dsp/core/StereoBlock.h"
#include "dsp/preprocessors/PreprocessorDesign.h"

#include <algorithm>
#include <cmath>

namespace
{
// Damping of the unit-cutoff high-pass sections for 12 and 18 dB/octave.
constexpr double secondOrderDamping = 1.3679890560875514;
constexpr double thirdOrderDamping = 0.9794319294809012;
constexpr double steepStopbandDb = 60.0;
} // namespace

ExcursionHighPass::ExcursionHighPass()
{
    sections.setCount (1);
    prototype.sections.reserve (detail::prototypeCapacity);
    analogue.sections.reserve (detail::prototypeCapacity);
}

void ExcursionHighPass::design (double normalisedCutoff, Slope slope)
{
    // The fields run b2, b1, b0, a2, a1, a0: numerator first, highest power of s first.
    const AnalogSection firstOrder { 0.0, 1.0, 0.0, 0.0, 1.0, 1.0 }; // s / (s + 1)

    switch (slope)
    {
        case Slope::dB12:
            prototype.sections = { { 1.0, 0.0, 0.0, 1.0, secondOrderDamping, 1.0 } };
            break;
        case Slope::dB18:
            prototype.sections = { firstOrder, { 1.0, 0.0, 0.0, 1.0, thirdOrderDamping, 1.0 } };
            break;
        case Slope::dB24:
        default:
            // The fourth-order inverse Chebyshev low pass, section by section, turned into a high pass.
            prototype.sections = { chebyshev2Section (1, 4, steepStopbandDb), chebyshev2Section (2, 4, steepStopbandDb) };
            prototype.makeHighPass();
            break;
    }

    detail::applyPrototype (sections, prototype, normalisedCutoff);
    analogue.sections = prototype.sections;
    // Cycles per sample times the rate gives Hz: 0.001 at 44100 is 44.1 Hz, about 277 rad/s.
    analogue.scaleFrequency (2.0 * M_PI * normalisedCutoff * sampleRate);
}

void ExcursionHighPass::reset() noexcept
{
    sections.reset();
}

void ExcursionHighPass::process (StereoBlock& block) noexcept
{
    sections.process (block.frames, block.count);
}

std::complex<double> ExcursionHighPass::getAnalogueResponse (double radiansPerSecond) const
{
    return analogue.response (radiansPerSecond);
}

#pragma once

#include "dsp/filters/AnalogCascade.h"
#include "dsp/filters/Biquad.h"

#include <vector>

class FftSetup;
class FrequencyGrid;

/*  Steps the pre-processor filters share: bringing an analogue prototype to the host rate
    without touching the running state, and turning a spectrum into a centred FIR kernel.
*/
namespace detail
{
/** Sections every pre-processor prototype has room for from construction on, so that the
    redesigns the audio thread may dispatch never allocate. */
constexpr size_t prototypeCapacity = 4;

/** The bilinear transform of one prototype section at fn; a first-order section (no s^2
    terms) goes through the first-order transform. */
BiquadCoefficients digitalSection (const AnalogSection& section, double normalisedFrequency) noexcept;

/** Replaces a cascade's sections with the prototype's at fn; existing sections keep their
    state, added ones start cleared. */
template <typename Cascade>
void applyPrototype (Cascade& cascade, const AnalogCascade& prototype, double normalisedFrequency)
{
    cascade.setCount ((int) prototype.sections.size());

    for (size_t i = 0; i < prototype.sections.size(); ++i)
        cascade[(int) i].setCoefficients (digitalSection (prototype.sections[i], normalisedFrequency));
}

/** Sizes a FIR design of about the given length at a new rate: the block length the FFT
    sizes allow, the grid of its bin frequencies and the inverse transform. Returns the
    block length. Message thread or prepare only: it allocates and plans. */
int prepareFirDesign (double sampleRate, double firLengthSeconds, FrequencyGrid& grid, FftSetup& inverseTransform);

/** The FIR of a spectrum given in packed real order (DC, Nyquist, then re/im pairs): the
    inverse transform, scaled by 1/size, rotated by half its length so that time zero lands
    in the middle, and Hann-windowed. All buffers hold the transform's size. */
void centredKernel (FftSetup& transform, const double* packedSpectrum, double* scratch, double* kernel, int size) noexcept;
} // namespace detail

/*
 * Sizes an FFT-based FIR design, converts first- and second-order analogue sections to digital
 * biquads, and turns a packed spectrum into a windowed kernel centred in its block.
 */
#include "dsp/preprocessors/PreprocessorDesign.h"

#include "dsp/fft/FftSetup.h"
#include "dsp/filters/FrequencyGrid.h"

#include <cmath>

namespace detail
{
int prepareFirDesign (double sampleRate, double firLengthSeconds, FrequencyGrid& grid, FftSetup& inverseTransform)
{
    // Rounds to the nearest frame before the FFT size is chosen: 0.001 s at 44100 is 44.1 frames,
    // so 44 is passed on.
    const auto blockLength = (int) fftSize ((unsigned) std::floor (sampleRate * firLengthSeconds + 0.5));
    std::vector<double> frequencies ((size_t) (blockLength / 2 + 1));

    for (size_t i = 0; i < frequencies.size(); ++i)
        frequencies[i] = (double) i / blockLength * sampleRate;

    grid.set (std::move (frequencies), sampleRate);
    inverseTransform.prepare (blockLength);
    return blockLength;
}

BiquadCoefficients digitalSection (const AnalogSection& section, double normalisedFrequency) noexcept
{
    if (section.b2 != 0.0 || section.a2 != 0.0)
        return section.toDigital (normalisedFrequency);

    const auto f = AnalogFirstOrder { section.b1, section.b0, section.a1, section.a0 }.toDigital (normalisedFrequency);
    return { f.b0, f.b1, 0.0, 1.0, f.A1, 0.0 };
}

void centredKernel (FftSetup& transform, const double* packedSpectrum, double* scratch, double* kernel, int size) noexcept
{
    transform.backwardOrdered (packedSpectrum, scratch);
    const int half = size / 2;

    for (int j = 0; j < size; ++j)
    {
        // With size 8, time zero (j = 0) lands at k = 4, where the window is 1; j = 4 lands at k =
        // 0, where it is 0.
        const int k = (j + half) % size;
        const double window = 0.5 * (1.0 - std::cos (2.0 * M_PI * k / size));
        kernel[k] = scratch[j] / size * window;
    }
}
} // namespace detail

#pragma once

#include "dsp/fft/FftConvolver.h"
#include "dsp/fft/FftSetup.h"
#include "dsp/filters/AnalogCascade.h"
#include "dsp/filters/BiquadCascade.h"
#include "dsp/filters/FrequencyGrid.h"

#include <complex>
#include <vector>

struct MonoBlock;

/** The elliptical high pass: a Butterworth high pass on the side signal only, followed by an FIR
    that cancels the cascade's phase, so that the filtered side stays aligned with the mid.

    Runs at the host rate. The FIR is M frames long (M = blockLength), the runner delays by
    M + M/2 frames whether or not a kernel is loaded. Kernels and plans are built on the thread
    that dispatches parameter changes, never inside process.
*/
class EllipticalHighPass
{
public:
    /** The parameter's values: 1, 2 or 3. */
    enum class Slope
    {
        dB6 = 1,
        dB12 = 2,
        dB18 = 3
    };

    EllipticalHighPass();

    /** Sizes the FIR and its runner for a rate; does nothing when the rate is unchanged. */
    void prepare (double newRate);

    /** Cutoff in cycles per sample, slope in dB per octave. */
    void design (double normalisedCutoff, Slope slope);
    void buildPhaseCompensation();

    void reset() noexcept;

    /** In place: the cascade, then the phase compensation (M + M/2 frames of delay). */
    void process (MonoBlock& side) noexcept;

    int getBlockLength() const noexcept { return blockLength; }
    int getLatencyFrames() const noexcept { return blockLength + blockLength / 2; }
    double getSampleRate() const noexcept { return sampleRate; }

    std::complex<double> getAnalogueResponse (double radiansPerSecond) const;

private:
    MonoCascade sections;
    double sampleRate = 0.0;
    int blockLength = 0;
    FrequencyGrid grid;
    FftSetup inverseTransform;
    std::vector<std::complex<double>> cascadeResponse;
    std::vector<double> phase, spectrum, taps, kernel; // sized in prepare: designs do not allocate
    MonoFftConvolver compensation;
    AnalogCascade prototype, analogue;
};

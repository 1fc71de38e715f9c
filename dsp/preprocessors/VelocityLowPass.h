#pragma once

#include "dsp/fft/FftConvolver.h"
#include "dsp/fft/FftSetup.h"
#include "dsp/filters/AnalogCascade.h"
#include "dsp/filters/FrequencyGrid.h"

#include <complex>
#include <vector>

struct StereoBlock;

/** The velocity low pass: a linear-phase FIR with a Butterworth magnitude on both channels,
    which keeps high frequencies from driving the cutter too fast.

    Runs at the host rate. The FIR is T frames long (T = blockLength) and the runner delays by
    T + T/2 frames whether or not a kernel is loaded. Kernels are built on the thread that
    dispatches parameter changes, never inside process.
*/
class VelocityLowPass
{
public:
    /** The parameter's values: 0, 1 or 2. */
    enum class Slope
    {
        dB6 = 0,
        dB12 = 1,
        dB18 = 2
    };

    VelocityLowPass();

    /** Sizes the FIR and its runner for a rate; does nothing when the rate is unchanged. */
    void prepare (double newRate);

    /** Cutoff in cycles per sample (may exceed 0.5), slope in dB per octave. */
    void setCutoff (double normalisedCutoff, Slope newSlope) noexcept;
    void design();
    void buildFir();

    void reset() noexcept;
    void process (StereoBlock& block) noexcept;

    int getBlockLength() const noexcept { return blockLength; }
    int getLatencyFrames() const noexcept { return blockLength + blockLength / 2; }
    double getSampleRate() const noexcept { return sampleRate; }

    /** The analogue prototype at an angular frequency in rad/s. */
    std::complex<double> getAnalogueResponse (double radiansPerSecond) const;

private:
    AnalogCascade prototype;
    double sampleRate = 0.0;
    int blockLength = 0;
    FrequencyGrid grid;
    FftSetup inverseTransform;
    std::vector<double> spectrum, taps, kernel; // sized in prepare: designs do not allocate
    StereoFftConvolver runner;
    double cutoff = 1.0;
    Slope slope = Slope::dB6;
};

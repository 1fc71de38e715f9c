#pragma once

#include "dsp/filters/AnalogCascade.h"
#include "dsp/filters/BiquadCascade.h"

#include <complex>

struct StereoBlock;

/** The excursion high pass: an IIR high pass on both channels that keeps low frequencies from
    driving the cutter beyond its excursion.

    Runs at the host rate. A new design replaces the coefficients and keeps the running state,
    so the slope or cutoff can move while audio plays.
*/
class ExcursionHighPass
{
public:
    /** The parameter's values: 0, 1 or 2. */
    enum class Slope
    {
        dB12 = 0,
        dB18 = 1,
        dB24 = 2
    };

    ExcursionHighPass();

    void setSampleRate (double newRate) noexcept { sampleRate = newRate; }
    double getSampleRate() const noexcept { return sampleRate; }

    /** Cutoff in cycles per sample, slope in dB per octave. */
    void design (double normalisedCutoff, Slope slope);

    void reset() noexcept;
    void process (StereoBlock& block) noexcept;

    /** The analogue design at an angular frequency in rad/s, for the editor's plot. */
    std::complex<double> getAnalogueResponse (double radiansPerSecond) const;

private:
    StereoCascade sections;
    AnalogCascade prototype, analogue;
    double sampleRate = 44100.0;
};

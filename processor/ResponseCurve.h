#pragma once

#include "dsp/filters/Biquad.h"
#include "dsp/filters/FrequencyGrid.h"

#include <complex>
#include <vector>

class LatheEngine;

/** The editor's frequency plot: for 100 frequencies from 15 Hz to 30 kHz, what a full-scale
    sine does to the groove with the current settings. The grid and the cutting emphasis are
    fixed at construction; compute evaluates them with the engine's pre-processor designs.

    The result is five blocks of numPoints values, point i of each belonging to frequency i:
    the frequencies in Hz, the lateral excursion in metres, the largest and the smallest groove
    width in metres, and the velocity curve (the excursion scaled by f / 1000 Hz).
*/
class ResponseCurve
{
public:
    static constexpr int numPoints = 100;
    static constexpr int numValues = 5 * numPoints;
    static constexpr double displayRate = 192000.0;

    /** The settings the curves depend on besides the pre-processors. */
    struct Settings
    {
        double restWidthMetres = 6.5e-5;
        double latheGain = 1.0; // factor
        double widthFactor = 1.0; // "LatheWidth" / 100, not limited
        bool variablePitch = true;
    };

    ResponseCurve();

    /** Fills numValues values. Call where no parameter dispatch can change the engine's
        designs (the audio thread, or with the callback lock held). Allocates nothing. */
    void compute (const LatheEngine& engine, const Settings& settings, double* values);

    const FrequencyGrid& getGrid() const noexcept { return grid; }
    const BiquadCoefficients& getEmphasis() const noexcept { return emphasis; }

private:
    FrequencyGrid grid;
    BiquadCoefficients emphasis;
    std::vector<std::complex<double>> midResponse, sideResponse;
};

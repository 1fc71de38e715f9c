/*
 * Fills parallel arrays, matched by index, with what digital and analogue response evaluation
 * need.
 */
#include "dsp/filters/FrequencyGrid.h"

#include "dsp/core/MathConstants.h"

#include <algorithm>

FrequencyGrid::FrequencyGrid (std::vector<double> frequenciesHz, double sampleRate)
{
    set (std::move (frequenciesHz), sampleRate);
}

void FrequencyGrid::set (std::vector<double> frequenciesHz, double sampleRate)
{
    frequencies = std::move (frequenciesHz);
    rate = sampleRate;
    points.resize (frequencies.size());
    angularFrequencies.resize (frequencies.size());

    for (std::size_t i = 0; i < frequencies.size(); ++i)
    {
        // Only the digital point is clamped: 30 kHz at a 48 kHz rate is 0.625, held at 0.5.
        points[i] = std::polar (1.0, -twoPi * std::min (frequencies[i] / sampleRate, 0.5));
        angularFrequencies[i] = twoPi * frequencies[i];
    }
}

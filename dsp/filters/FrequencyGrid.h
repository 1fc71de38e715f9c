#pragma once

#include <complex>
#include <vector>

/** A list of frequencies prepared for response evaluation at one sample rate: digital responses
    are evaluated at the unit-circle points, analogue ones at the angular frequencies. */
class FrequencyGrid
{
public:
    FrequencyGrid() = default;
    FrequencyGrid (std::vector<double> frequenciesHz, double sampleRate);

    /** Points e^(-i 2 pi min (f / sr, 0.5)) and angular frequencies 2 pi f in rad/s. */
    void set (std::vector<double> frequenciesHz, double sampleRate);

    std::size_t size() const noexcept { return frequencies.size(); }
    double getSampleRate() const noexcept { return rate; }
    const std::vector<double>& getFrequencies() const noexcept { return frequencies; }
    const std::vector<std::complex<double>>& getPoints() const noexcept { return points; }
    const std::vector<double>& getAngularFrequencies() const noexcept { return angularFrequencies; }

private:
    std::vector<double> frequencies;
    std::vector<std::complex<double>> points;
    std::vector<double> angularFrequencies;
    double rate = 0.0;
};

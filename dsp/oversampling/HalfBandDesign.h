#pragma once

#include <vector>

/** A half-band low pass split for a 2x sampler: the centre tap and the taps at odd distances
    from it. The taps at even distances from the centre are exact zeros and are left out. */
struct HalfBandDesign
{
    double centre = 1.0;
    std::vector<double> branch;
};

/** The windowed sinc of the given taps (odd; an even count is raised by one) with its cutoff at
    a quarter of the rate, unit sum, every tap times gain. Its branch has
    taps / 2 + (1 when taps mod 4 >= 2) coefficients: 12 for 25 taps. */
HalfBandDesign designHalfBand (int taps, double gain);

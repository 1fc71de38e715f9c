#pragma once

#include <vector>

/** Window types of designWindowedSinc. */
enum class SincWindow
{
    rectangular = 0,
    blackmanHarris7 = 2 // the 7-term Blackman-Harris window every sampler here uses
};

/** A linear-phase low pass of the given taps whose sinc has its first zero at factor taps: a
    cutoff of 1 / (2 x factor) of the rate it runs at, which is the original rate's Nyquist
    frequency for an oversampler of that factor. Normalised to unit sum. Where factor divides
    (taps - 1) / 2, every factor-th tap from the centre is exactly 0, the outermost included. */
std::vector<double> designWindowedSinc (int taps, int factor, SincWindow window);

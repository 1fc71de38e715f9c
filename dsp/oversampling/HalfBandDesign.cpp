/*
 * Designs a windowed sinc and splits it by index parity around its centre.
 */
#include "dsp/oversampling/HalfBandDesign.h"

#include "dsp/oversampling/WindowedSinc.h"

#include <algorithm>

HalfBandDesign designHalfBand (int taps, double gain)
{
    const int n = std::max (taps, 1) | 1;
    const auto h = designWindowedSinc (n, 2, SincWindow::blackmanHarris7);
    const int centre = (n - 1) / 2;

    HalfBandDesign design;
    design.centre = h[(std::size_t) centre] * gain;

    // For 25 taps the centre is 12, so i runs 1, 3 ... 23.
    for (int i = (centre + 1) % 2; i < n; i += 2)
        design.branch.push_back (h[(std::size_t) i] * gain);

    return design;
}

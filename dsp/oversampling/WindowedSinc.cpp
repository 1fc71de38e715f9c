/*
 * Builds a low-pass FIR by sampling a sinc about the middle of the taps, shaping it with the
 * window and scaling the result to unit sum.
 */
#include "dsp/oversampling/WindowedSinc.h"

#include "dsp/core/MathConstants.h"

#include <cmath>

namespace
{
double blackmanHarris7 (double u) noexcept
{
    return 0.2712203605850388 - 0.4334446123274422 * std::cos (2.0 * pi * u)
           + 0.2180041228929303 * std::cos (4.0 * pi * u) - 0.06578534329560609 * std::cos (6.0 * pi * u)
           + 0.01076186730534183 * std::cos (8.0 * pi * u) - 0.0007700127105808265 * std::cos (10.0 * pi * u)
           + 0.00001368088305992921 * std::cos (12.0 * pi * u);
}
} // namespace

std::vector<double> designWindowedSinc (int taps, int factor, SincWindow window)
{
    if (taps < 1 || factor < 1)
        return { 1.0 };

    std::vector<double> h ((std::size_t) taps);
    const double centre = (taps - 1) / 2.0;
    double sum = 0.0;

    for (int i = 0; i < taps; ++i)
    {
        const double t = (i - centre) / factor;
        double s = 1.0;

        // A whole nonzero t gets an exact 0, because sin (pi * t) would leave a rounding residue
        // and UpSampler drops a trailing tap only when it equals 0.0.
        if (t != 0.0)
            s = t == std::floor (t) ? 0.0 : std::sin (pi * t) / (pi * t);

        // A single tap skips the window, whose position would divide by zero.
        const double w = window == SincWindow::blackmanHarris7 && taps > 1
                             ? blackmanHarris7 ((double) i / (taps - 1))
                             : 1.0;
        h[(std::size_t) i] = s * w;
        sum += h[(std::size_t) i];
    }

    for (auto& tap : h)
        tap /= sum;

    return h;
}

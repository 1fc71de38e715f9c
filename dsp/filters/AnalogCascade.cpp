/*
 * Designs low-pass prototypes as chains of second-order sections and reshapes them into high
 * passes or other cutoffs. Each cascade function passes its section formula to cascadeOf, which
 * calls it once per conjugate pole pair. Coefficients run from the s squared term down to the
 * constant, numerator first, and the transforms rely on that order.
 */
#include "dsp/filters/AnalogCascade.h"

#include "dsp/core/MathConstants.h"
#include "dsp/filters/FrequencyGrid.h"

#include <algorithm>
#include <cmath>

namespace
{
// The poles of a type I Chebyshev of ripple parameter epsilon: sigma +- i omega.
std::complex<double> chebyshevPole (int k, int order, double epsilon) noexcept
{
    // For k from 1 to order / 2 the angle lies between 0 and pi / 2, so the real part is negative
    // and the section stable. The conjugate pole is implied by the real coefficients.
    const double theta = (2.0 * k - 1.0) * pi / (2.0 * order);
    const double mu = std::asinh (1.0 / epsilon) / order;
    return { -std::sin (theta) * std::sinh (mu), std::cos (theta) * std::cosh (mu) };
}

template <typename SectionDesign>
AnalogCascade cascadeOf (int sections, SectionDesign&& design)
{
    AnalogCascade cascade;
    // Zero or negative counts still give one section. The order is twice the count, hence even.
    const int n = std::max (sections, 1);

    for (int k = 1; k <= n; ++k)
        cascade.sections.push_back (design (k, 2 * n));

    return cascade;
}
} // namespace

std::complex<double> AnalogCascade::response (double w) const noexcept
{
    // An empty cascade therefore has a response of 1.
    std::complex<double> product = 1.0;

    for (const auto& s : sections)
        product *= s.response (w);

    return product;
}

std::vector<std::complex<double>> AnalogCascade::response (const FrequencyGrid& grid) const
{
    const auto& w = grid.getAngularFrequencies();
    std::vector<std::complex<double>> result (w.size());

    for (std::size_t i = 0; i < w.size(); ++i)
        result[i] = response (w[i]);

    return result;
}

AnalogSection butterworthSection (int k, int order) noexcept
{
    // For order 4 the damping terms are about 0.765 (k = 1) and 1.848 (k = 2).
    return { 0.0, 0.0, 1.0, 1.0, -2.0 * std::cos (pi * (2.0 * k + order - 1.0) / (2.0 * order)), 1.0 };
}

AnalogCascade butterworthCascade (int sections)
{
    return cascadeOf (sections, [] (int k, int order)
                      { return butterworthSection (k, order); });
}

AnalogSection chebyshev1Section (int k, int order, double rippleDb) noexcept
{
    // The ripple must be above 0 dB, or epsilon is 0 and the pole infinite.
    const double epsilon = std::sqrt (std::pow (10.0, rippleDb / 10.0) - 1.0);
    const auto pole = chebyshevPole (k, order, epsilon);
    const double magnitudeSquared = std::norm (pole);
    // Equal constant terms give unit gain at DC. As the order is even, the ripple then rises up to
    // rippleDb above that level.
    return { 0.0, 0.0, magnitudeSquared, 1.0, -2.0 * pole.real(), magnitudeSquared };
}

AnalogCascade chebyshev1Cascade (int sections, double rippleDb)
{
    return cascadeOf (sections, [rippleDb] (int k, int order)
                      { return chebyshev1Section (k, order, rippleDb); });
}

AnalogSection chebyshev2Section (int k, int order, double stopbandDb) noexcept
{
    const double e = std::sqrt (std::pow (10.0, stopbandDb / 10.0) - 1.0);
    const double theta = (2.0 * k - 1.0) * pi / (2.0 * order);
    const auto pole = 1.0 / chebyshevPole (k, order, 1.0 / e);
    // Moves the -3 dB point to 1 rad/s. acosh needs e of at least 1, so an attenuation of about
    // 3.01 dB or more. At 40 dB and order 2, e is about 100 and scale 7.11, where the stopband
    // begins.
    const double scale = std::cosh (std::acosh (e) / order);
    const double poleSquared = std::norm (pole);
    const double c = std::cos (theta);

    // The numerator puts a zero on the imaginary axis at scale / c, 10.05 rad/s in that case.
    return { c * c / (scale * scale), 0.0, 1.0, 1.0 / (poleSquared * scale * scale), -2.0 * pole.real() / (poleSquared * scale), 1.0 };
}

AnalogCascade chebyshev2Cascade (int sections, double stopbandDb)
{
    return cascadeOf (sections, [stopbandDb] (int k, int order)
                      { return chebyshev2Section (k, order, stopbandDb); });
}

void AnalogCascade::makeHighPass() noexcept
{
    // The right side is built in full before it is assigned, so the swap needs no temporary. Apply
    // this before scaleFrequency: afterwards the cutoff would land at 1 / w0.
    for (auto& s : sections)
        s = { s.b0, s.b1, s.b2, s.a0, s.a1, s.a2 };
}

void AnalogCascade::scaleFrequency (double w0) noexcept
{
    for (auto& s : sections)
    {
        // Replaces s by s / w0, which must not be 0. The constant terms, and with them the DC
        // gain, stay.
        s.b2 /= w0 * w0;
        s.b1 /= w0;
        s.a2 /= w0 * w0;
        s.a1 /= w0;
    }
}

AnalogCascade toHighPass (const AnalogCascade& cascade)
{
    AnalogCascade result = cascade;
    result.makeHighPass();
    return result;
}

AnalogCascade scaleFrequency (const AnalogCascade& cascade, double w0)
{
    AnalogCascade result = cascade;
    result.scaleFrequency (w0);
    return result;
}

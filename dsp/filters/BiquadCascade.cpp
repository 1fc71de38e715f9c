/*
 * Designs, copies, inverts and evaluates chains of second-order sections. Designs start from
 * analogue prototypes, whose sections are converted one by one by the bilinear transform into the
 * slot of the same position. The response of the chain is the product of its sections' responses,
 * which is why inverting each section inverts the whole.
 */
#include "dsp/filters/BiquadCascade.h"

#include "dsp/core/StereoFrame.h"
#include "dsp/filters/FrequencyGrid.h"

#include <algorithm>

template <typename Sample>
BiquadCascade<Sample>::BiquadCascade (int count)
{
    // Reserved before the first resize, so that growing later within this room moves nothing. A
    // copied cascade need not have the same room, since copying a vector does not promise its
    // capacity.
    sections.reserve ((std::size_t) std::max (count, initialCapacity));
    setCount (count);
}

template <typename Sample>
BiquadCascade<Sample> BiquadCascade<Sample>::fromAnalog (const AnalogCascade& analogue, double normalisedFrequency)
{
    BiquadCascade cascade ((int) analogue.sections.size());

    // With no analogue sections the loop does nothing and the one identity section that setCount
    // insists on remains.
    for (std::size_t i = 0; i < analogue.sections.size(); ++i)
        cascade.sections[i] = analogue.sections[i].toDigital (normalisedFrequency).getCoefficients();

    return cascade;
}

template <typename Sample>
void BiquadCascade<Sample>::reset() noexcept
{
    for (auto& s : sections)
        s.reset();
}

template <typename Sample>
void BiquadCascade<Sample>::setCount (int count)
{
    // Shrinking discards the state of the sections cut off; growing again brings back fresh ones.
    sections.resize ((std::size_t) std::max (count, 1));
}

template <typename Sample>
void BiquadCascade<Sample>::copyCoefficients (const BiquadCascade& other)
{
    // The counts must agree first, as the loop indexes both cascades by this one's size.
    setCount (other.getCount());

    for (std::size_t i = 0; i < sections.size(); ++i)
        sections[i].setCoefficients (other.sections[i].getCoefficients());
}

template <typename Sample>
BiquadCascade<Sample> BiquadCascade<Sample>::inverse() const
{
    BiquadCascade result (getCount());

    for (std::size_t i = 0; i < sections.size(); ++i)
        result.sections[i] = sections[i].getCoefficients().inverse();

    return result;
}

template <typename Sample>
void BiquadCascade<Sample>::designChebyshevLowPass (double normalisedFrequency, double rippleDb) noexcept
{
    // Section by section, so that a redesign on the audio thread allocates nothing.
    const int order = 2 * getCount();

    // k counts from 1, the slots from 0. setCoefficients leaves the running state alone, so a
    // redesign between blocks does not restart the filter.
    for (int k = 1; k <= getCount(); ++k)
        sections[(std::size_t) k - 1].setCoefficients (chebyshev1Section (k, order, rippleDb).toDigital (normalisedFrequency).getCoefficients());
}

template <typename Sample>
void BiquadCascade<Sample>::designAWeighting (double sampleRate)
{
    // The curve in rad/s, rescaled so that its unit lands on 76655 rad/s (12.2 kHz), where
    // the bilinear transform matches it.
    constexpr double unitRadiansPerSecond = 76655.0;
    constexpr double matchHz = 12200.022162709238;
    const AnalogSection curve[] = { { 1.0, 2.0, 1.0, 1.0, 258.8, 129.4 * 129.4 },
                                    { 1.0, 2.0, 1.0, 1.0, 5322.7, 3143948.2 },
                                    { 0.0, 0.0, 7.39705e9, 1.0, 153310.0, 5875989025.0 } };
    setCount (3);

    for (std::size_t i = 0; i < 3; ++i)
    {
        auto section = curve[i];
        // Replaces s by 76655 s, so s^2 terms take the square and constants stay. The third
        // section's denominator, 1, 2 x 76655 and 76655^2, thereby becomes 76655^2 times (s +
        // 1)^2.
        section.b2 *= unitRadiansPerSecond * unitRadiansPerSecond;
        section.a2 *= unitRadiansPerSecond * unitRadiansPerSecond;
        section.b1 *= unitRadiansPerSecond;
        section.a1 *= unitRadiansPerSecond;
        // Assigning bare coefficients builds a new Biquad, which clears the section's state,
        // unlike setCoefficients.
        sections[i] = section.toDigital (matchHz / sampleRate).getCoefficients();
    }
}

template <typename Sample>
std::complex<double> BiquadCascade<Sample>::responseAtFrequency (double normalisedFrequency) const noexcept
{
    std::complex<double> product = 1.0;

    for (const auto& s : sections)
        product *= s.response (normalisedFrequency);

    return product;
}

template <typename Sample>
std::vector<std::complex<double>> BiquadCascade<Sample>::response (const FrequencyGrid& grid) const
{
    std::vector<std::complex<double>> result;
    response (grid, result);
    return result;
}

template <typename Sample>
void BiquadCascade<Sample>::response (const FrequencyGrid& grid, std::vector<std::complex<double>>& result) const
{
    const auto& points = grid.getPoints();
    result.assign (points.size(), 1.0);

    for (const auto& s : sections)
        for (std::size_t i = 0; i < points.size(); ++i)
            result[i] *= s.responseAt (points[i]);
}

// The member templates are defined in this source file, so a further sample type needs its own
// instantiation here.
template class BiquadCascade<double>;
template class BiquadCascade<StereoFrame>;

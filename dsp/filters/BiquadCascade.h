#pragma once

#include "dsp/filters/AnalogCascade.h"
#include "dsp/filters/Biquad.h"

#include <complex>
#include <vector>

class FrequencyGrid;

/** A chain of second-order sections run in order (direct form I each), on doubles or stereo
    frames. It always holds at least one section; new sections are the identity.

    Room for initialCapacity sections is reserved up front, so a redesign that keeps within it
    (setCount, copyCoefficients) does not allocate.
*/
template <typename Sample>
class BiquadCascade
{
public:
    static constexpr int initialCapacity = 8;

    BiquadCascade()
        : BiquadCascade (1)
    {
    }
    explicit BiquadCascade (int count);

    /** Section i is the bilinear transform of analogue section i at fn, state cleared. */
    static BiquadCascade fromAnalog (const AnalogCascade& analogue, double normalisedFrequency);

    Sample process (Sample x) noexcept
    {
        for (auto& s : sections)
            x = s.tick (x);

        return x;
    }

    /** In place. */
    void process (Sample* data, int count) noexcept
    {
        for (auto& s : sections)
            s.process (data, data, count);
    }

    void reset() noexcept;

    /** Resizes to at least one section; added sections are the identity with cleared state. */
    void setCount (int count);
    int getCount() const noexcept { return (int) sections.size(); }

    /** Takes the other cascade's count and coefficients; running state is kept. */
    void copyCoefficients (const BiquadCascade& other);

    /** A cascade whose sections invert these, so this followed by the inverse is the identity
        (sections with b0 = 0 have no causal inverse and become the identity). */
    BiquadCascade inverse() const;

    /** A type I Chebyshev low pass of order 2 x getCount(): ripple between 0 and +rippleDb up
        to fn, unit gain at DC. */
    void designChebyshevLowPass (double normalisedFrequency, double rippleDb) noexcept;

    /** The A-weighting curve at a sample rate, as three sections; allocation-free. */
    void designAWeighting (double sampleRate);

    std::complex<double> responseAtFrequency (double normalisedFrequency) const noexcept;
    std::vector<std::complex<double>> response (const FrequencyGrid& grid) const;

    /** As above into result, which allocates only when it holds less than the grid's size. */
    void response (const FrequencyGrid& grid, std::vector<std::complex<double>>& result) const;

    Biquad<Sample>& operator[] (int i) noexcept { return sections[(std::size_t) i]; }
    const Biquad<Sample>& operator[] (int i) const noexcept { return sections[(std::size_t) i]; }

private:
    std::vector<Biquad<Sample>> sections;
};

/** Second-order sections on one channel of doubles. */
using MonoCascade = BiquadCascade<double>;

/** Second-order sections on stereo frames; both channels share the coefficients. */
using StereoCascade = BiquadCascade<StereoFrame>;

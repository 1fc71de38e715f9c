#pragma once

#include "dsp/filters/AnalogSection.h"

#include <complex>
#include <vector>

class FrequencyGrid;

/** A chain of analogue sections; its response is the product of theirs. Filters keep such a
    copy, scaled to rad/s, for the editor's frequency plot. */
struct AnalogCascade
{
    AnalogCascade() = default;
    AnalogCascade (std::vector<AnalogSection> s)
        : sections (std::move (s))
    {
    }

    std::complex<double> response (double w) const noexcept;

    /** The response at each of the grid's angular frequencies. */
    std::vector<std::complex<double>> response (const FrequencyGrid& grid) const;

    /** s -> 1/s on every section, in place (see toHighPass). */
    void makeHighPass() noexcept;

    /** Moves the unit cutoff to w0 rad/s, in place (see scaleFrequency). */
    void scaleFrequency (double w0) noexcept;

    std::vector<AnalogSection> sections;
};

/** Unit-cutoff (1 rad/s) low-pass prototypes. N is the filter order, k the section from 1. */
AnalogSection butterworthSection (int k, int order) noexcept;
AnalogCascade butterworthCascade (int sections);

/** Type I Chebyshev: ripple in dB, unit gain at DC. */
AnalogSection chebyshev1Section (int k, int order, double rippleDb) noexcept;
AnalogCascade chebyshev1Cascade (int sections, double rippleDb);

/** Inverse Chebyshev: -3 dB at 1 rad/s, stopband from cosh (acosh (E) / N) rad/s on, at least
    the given attenuation down there, unit gain at DC. */
AnalogSection chebyshev2Section (int k, int order, double stopbandDb) noexcept;
AnalogCascade chebyshev2Cascade (int sections, double stopbandDb);

/** s -> 1/s: a unit-cutoff low pass becomes the unit-cutoff high pass. */
AnalogCascade toHighPass (const AnalogCascade& cascade);

/** Moves the unit cutoff to w0 rad/s. */
AnalogCascade scaleFrequency (const AnalogCascade& cascade, double w0);

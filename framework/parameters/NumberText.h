#pragma once

#include <juce_core/juce_core.h>

/** Number texts that read and write the same whatever LC_NUMERIC the host has set.

    Parameter values, presets and settings files all travel as text; a host running with a comma
    locale must neither write "12,5" nor misread "12.5".
*/
namespace detail
{
/** x with the given number of decimals, as printf's "%.*f" in the C locale would write it. */
juce::String formatFixed (double x, int decimals);

/** floor (x + 0.5) as whole-number text; values beyond the int range saturate. */
juce::String formatRounded (double x);

/** floor (x + 0.5), saturated to the int range (NaN gives 0). */
int roundToInt (double x) noexcept;

/** Reads a number the way "%lf" does in the C locale: leading blanks skipped, trailing text
    ignored. Text that reads as NaN or infinity (or overflows to it) is refused.
*/
bool readNumber (const juce::String& text, double& result);

/** Whether the text starts with a number that reads as NaN or infinity ("nan", "inf", "1e999"). */
bool readsAsNonFinite (const juce::String& text);
} // namespace detail

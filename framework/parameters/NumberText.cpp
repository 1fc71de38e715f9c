#include "framework/parameters/NumberText.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace detail
{
namespace
{
    // The "C" locale object is created once and never freed: strtod_l needs it for the whole
    // life of the process.
    locale_t cLocale()
    {
        static const locale_t locale = newlocale (LC_ALL_MASK, "C", (locale_t) nullptr);
        return locale;
    }
} // namespace

juce::String formatFixed (double x, int decimals)
{
    if (decimals < 0)
        decimals = 6; // printf's rule for a negative precision

    // Enough for the 309 integer digits of the largest double plus the decimals.
    char buffer[400];
    auto result = std::to_chars (buffer, buffer + sizeof (buffer), x, std::chars_format::fixed, juce::jmin (decimals, 60));

    if (result.ec != std::errc())
        return "0";

    return juce::String (buffer, (size_t) (result.ptr - buffer));
}

int roundToInt (double x) noexcept
{
    const auto r = std::floor (x + 0.5);

    if (! (r == r))
        return 0;

    if (r >= (double) std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();

    if (r <= (double) std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();

    return (int) r;
}

juce::String formatRounded (double x)
{
    return juce::String (roundToInt (x));
}

namespace
{
    bool readAny (const juce::String& text, double& result)
    {
        const char* start = text.toRawUTF8();
        char* end = nullptr;
        result = strtod_l (start, &end, cLocale());
        return end != start;
    }
} // namespace

bool readNumber (const juce::String& text, double& result)
{
    double value = 0.0;

    if (! readAny (text, value) || ! std::isfinite (value))
        return false;

    result = value;
    return true;
}

bool readsAsNonFinite (const juce::String& text)
{
    double value = 0.0;
    return readAny (text, value) && ! std::isfinite (value);
}
} // namespace detail

/*
 * Reads and writes times as text, going through whole milliseconds when writing so that a carry
 * reaches every field. The reader is a hand-written scanner over the string's characters, moving
 * one pointer forward through scanInteger() and expect(). The writers share roundedMilliseconds(),
 * which separates the sign, and withSign(), which puts it back. Marker texts are lists of such
 * times, held in a MarkerSet while they are sorted and trimmed.
 */
#include "processor/TimeText.h"

#include <cmath>
#include <cstdint>
#include <iterator>

namespace
{
constexpr int64_t millisecondsPerSecond = 1000;
// 1.0e7 seconds are 10,000,000,000 ms, more than 32 bits hold, hence int64_t throughout.
constexpr int64_t maxMilliseconds = (int64_t) (TimeText::maxSeconds * 1000.0);

// Enough for any field: a larger one saturates the time anyway.
constexpr int64_t maxFieldValue = 1000000000000LL;

/** One "%d" field: leading white space, an optional sign, then at least one digit. */
template <typename CharPointer>
bool scanInteger (CharPointer& p, int64_t& result) noexcept
{
    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    bool negative = false;

    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    if (! juce::CharacterFunctions::isDigit (*p))
        return false;

    int64_t value = 0;

    // Capping at each digit keeps the next multiplication by ten far inside int64_t, however many
    // digits follow.
    for (; juce::CharacterFunctions::isDigit (*p); ++p)
        value = std::min (value * 10 + (int64_t) (*p - '0'), maxFieldValue);

    result = negative ? -value : value;
    return true;
}

template <typename CharPointer>
bool expect (CharPointer& p, juce::juce_wchar c) noexcept
{
    if (*p != c)
        return false;

    ++p;
    return true;
}

/** Whole milliseconds of |seconds|, saturated; the sign is told apart. */
int64_t roundedMilliseconds (double seconds, bool& negative) noexcept
{
    if (std::isnan (seconds))
        seconds = 0.0;

    // Limited before the cast below: converting an infinite or huge double to int64_t is
    // undefined.
    const double magnitude = std::min (std::abs (seconds), TimeText::maxSeconds);
    const auto ms = std::min ((int64_t) std::floor (magnitude * 1000.0 + 0.5), maxMilliseconds);
    // A time that rounds to nothing loses its sign: -0.0004 writes as 0:00:00.000, without a
    // minus.
    negative = seconds < 0.0 && ms != 0;
    return ms;
}

juce::String withSign (bool negative, const juce::String& text)
{
    return negative ? "-" + text : text;
}
} // namespace

double TimeText::parse (const juce::String& text) noexcept
{
    auto p = text.getCharPointer();

    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    // The sign is taken before the hours are read, because an hours field of -0 would lose it:
    // "-0:00:05.250" reads as 5.25 and is then negated.
    const bool negative = *p == '-';

    if (negative)
        ++p;

    int64_t fields[4] {};

    // As sscanf: reading stops at the first field or separator that does not match.
    if (scanInteger (p, fields[0]) && expect (p, ':') && scanInteger (p, fields[1]) && expect (p, ':')
        && scanInteger (p, fields[2]) && expect (p, '.'))
        scanInteger (p, fields[3]);

    // The last field counts thousandths, not a decimal fraction: "0:00:01.5" gives 1.005.
    const double seconds = ((double) fields[0] * 60.0 + (double) fields[1]) * 60.0 + (double) fields[2] + (double) fields[3] / 1000.0;
    const double limited = std::clamp (seconds, -maxSeconds, maxSeconds);
    return negative ? -limited : limited;
}

juce::String TimeText::format (double seconds)
{
    bool negative = false;
    const auto ms = roundedMilliseconds (seconds, negative);
    const auto s = ms / millisecondsPerSecond;

    // 3725.25 s is 3725250 ms, so s is 3725: 1 hour, 125 / 60 = 2 minutes, 5 seconds and 250 ms,
    // written "1:02:05.250".
    return withSign (negative,
                     juce::String (s / 3600) + ":" + juce::String ((s % 3600) / 60).paddedLeft ('0', 2) + ":"
                         + juce::String (s % 60).paddedLeft ('0', 2) + "." + juce::String (ms % millisecondsPerSecond).paddedLeft ('0', 3));
}

juce::String TimeText::formatMinutesSecondsMillis (double seconds)
{
    bool negative = false;
    const auto ms = roundedMilliseconds (seconds, negative);
    const auto s = ms / millisecondsPerSecond;

    return withSign (negative,
                     juce::String (s / 60).paddedLeft ('0', 2) + ":" + juce::String (s % 60).paddedLeft ('0', 2) + "."
                         + juce::String (ms % millisecondsPerSecond).paddedLeft ('0', 3));
}

juce::String TimeText::formatMinutesSeconds (double seconds)
{
    if (std::isnan (seconds))
        seconds = 0.0;

    // Rounded before it is split, so that 59.6 becomes 60 and shows "01:00" rather than "00:60".
    const auto s = (int64_t) std::floor (std::min (std::abs (seconds), maxSeconds) + 0.5);
    return withSign (seconds < 0.0 && s != 0, juce::String (s / 60).paddedLeft ('0', 2) + ":" + juce::String (s % 60).paddedLeft ('0', 2));
}

juce::String TimeText::formatMarkers (const MarkerSet& markers)
{
    juce::StringArray texts;

    for (const auto t : markers)
        texts.add (format (t));

    return texts.joinIntoString (" ");
}

MarkerSet TimeText::parseMarkers (const juce::String& text, int& numRead)
{
    MarkerSet markers;

    for (const auto& token : juce::StringArray::fromTokens (text, " ", {}))
        if (token.isNotEmpty())
            markers.insert (parse (token));

    // Counted before the trim, so a caller can tell that times were dropped: 120 different times
    // give 120 here and 99 in the result.
    numRead = (int) markers.size();

    if (numRead > maxMarkers)
        markers.erase (std::next (markers.begin(), maxMarkers), markers.end());

    return markers;
}

MarkerSet TimeText::parseMarkers (const juce::String& text)
{
    int numRead = 0;
    return parseMarkers (text, numRead);
}

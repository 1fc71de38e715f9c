#pragma once

#include "dsp/disc/MarkerSet.h"

#include <juce_core/juce_core.h>

/** The texts in which side spans and markers are stored ("h:mm:ss.mmm") and the shorter forms
    the editor and the disc report show. Times are seconds.

    Reading takes "%d:%d:%d.%d" (hours, minutes, seconds, then thousandths whatever the digit
    count); fields that do not read are 0, and a leading "-" negates the whole time. Writing
    rounds to whole milliseconds first. Both saturate at +-maxSeconds, and a time that is not
    a number reads and writes as 0.
*/
namespace TimeText
{
constexpr double maxSeconds = 1.0e7;

/** Allocates nothing: the audio thread reads side spans with it. */
double parse (const juce::String& text) noexcept;

juce::String format (double seconds);

/** "mm:ss.mmm"; minutes do not wrap into hours. */
juce::String formatMinutesSecondsMillis (double seconds);

/** "mm:ss", rounded to whole seconds. */
juce::String formatMinutesSeconds (double seconds);

/** The "markers" text: each time in the stored form, ascending, single blanks between. */
juce::String formatMarkers (const MarkerSet& markers);

/** The most track markers a side keeps. A side of an LP holds a few dozen tracks at most;
    every panel, export and model step walks the markers, so a text may not bring thousands.
*/
constexpr int maxMarkers = 99;

/** Every blank-separated token of a "markers" text; repeated blanks and times collapse. Only
    the maxMarkers earliest times are kept; numRead is the count of different times read.
*/
MarkerSet parseMarkers (const juce::String& text, int& numRead);
MarkerSet parseMarkers (const juce::String& text);
} // namespace TimeText

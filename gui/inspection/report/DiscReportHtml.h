#pragma once

#include "processor/DiscReport.h"

#include <juce_core/juce_core.h>

#include <vector>

/** The disc report as one self-contained HTML page: the project name and the date, then for
    every disc side its attributes, its lathe settings and its track list.

    The processor delivers every value as ready text (DiscReport::SideReport); this only
    arranges the texts into markup. Every outside text (the project name, each side's texts)
    is escaped, so a name such as "<script>" shows as typed and the markup stays what it is.
    The markup has no line breaks; the only ones are the "\r\n" inside the logo.
*/
namespace DiscReportHtml
{
/** The public web-font service the page takes Open Sans from. */
inline constexpr const char* webFontHost = "fonts.googleapis.com";
inline constexpr const char* productPageAddress = "https://www.quendrel-labs.example/QVN%20Corvanta";
inline constexpr const char* companyPageAddress = "https://www.quendrel-labs.example/quendrel-labs/";

/** The whole document. One report per side, in side order; a single report without
    "disc_side" (sides off) gets no heading.
*/
juce::String writeDiscReport (const std::vector<DiscReport::SideReport>& sides, const juce::String& projectName, juce::Time now);

/** "<tr><td>label</td><td>value</td></tr>"; the texts go in as they are. */
juce::String appendReportRow2 (const juce::String& label, const juce::String& value);

/** A three-cell row of class "three"; the texts go in as they are. */
juce::String appendReportRow3 (const juce::String& a, const juce::String& b, const juce::String& c);

/** The local time as "12 Dec 2026 6:58pm": English month, 12-hour clock (12 at midnight and noon). */
juce::String formatDate (juce::Time time);

/** The name trimmed at both ends, or "Untitled" when nothing is left. */
juce::String projectTitle (const juce::String& projectName);

/** The text with & < > " ' written as character references. */
juce::String escape (const juce::String& text);

/** A side's track count: "markers_count" as a whole decimal number, 0 when missing, negative
    or not a number.
*/
int readMarkerCount (const DiscReport::SideReport& side);
} // namespace DiscReportHtml

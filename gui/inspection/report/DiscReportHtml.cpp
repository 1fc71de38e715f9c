/*
 * Builds the report page as one string. writeDiscReport puts together the project header, a
 * section for each side and the footer, then places the document head with its style rules in
 * front. A side is a lookup from key to ready text: textOf fetches and escapes a value, while
 * hasKey tests for presence where a key decides which rows or headings appear. The row helpers
 * insert their arguments unchanged, so outside text must be escaped exactly once before it reaches
 * them.
 */
#include "gui/inspection/report/DiscReportHtml.h"

#include "gui/inspection/report/ReportLogo.h"
#include "gui/toolkit/colours/Palette.h"

namespace DiscReportHtml
{
namespace
{
    // Indexed by the zero-based month, and English whatever the system language is.
    constexpr const char* monthNames[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };

    /** The largest count read; longer digit strings are not counts this product writes. */
    constexpr int maxCountDigits = 9;

    /** A side's text for a key, escaped; empty when the key is missing. */
    juce::String textOf (const DiscReport::SideReport& side, const char* key)
    {
        // A missing key and an empty value both come back empty, so code that must tell them apart
        // asks hasKey.
        const auto found = side.find (key);
        return found != side.end() ? escape (found->second) : juce::String();
    }

    // For keys put together at run time, such as "marker_2_time"; the raw pointer is valid because
    // the key outlives the call.
    juce::String textOf (const DiscReport::SideReport& side, const juce::String& key)
    {
        return textOf (side, key.toRawUTF8());
    }

    bool hasKey (const DiscReport::SideReport& side, const char* key)
    {
        return side.find (key) != side.end();
    }

    juce::String headingColour()
    {
        // The mask keeps the low 24 bits, which drops the alpha. Hex conversion omits leading
        // zeros, so padding restores the six digits that CSS needs: 0x00a0ff would give "a0ff" and
        // becomes "00A0FF".
        return juce::String::toHexString ((int) (Palette::lightBlue & 0xffffffu)).paddedLeft ('0', 6).toUpperCase();
    }

    juce::String styleRules()
    {
        // The rules are joined with nothing between them, so each string must be complete up to
        // its closing brace. Order matters where selectors weigh the same: a:hover has to follow
        // a:link and a:visited, or its colour and underline would never show.
        static const char* const rules[] = {
            "h2{ font-size: 1.3em; padding-top: 0.4em; font-size: 1.2em; font-weight: normal;}",
            "h2.nopad{ font-size: 1.3em; margin-top: 0em; padding-top: 0.0em; }",
            "body{ font-family: 'Open Sans', sans-serif; font-size: 13px; padding: 2em; }",
            "footer{ padding-top: 2em; padding-bottom: 2em; clear: both; }",
            "a:link{ text-decoration: none; color: #b3b3b3; }",
            "a:visited{ text-decoration: none; color: #b3b3b3; }",
            "a:hover{ text-decoration: underline; color: #404040;}",
            "a:active{ text-decoration: underline; }",
            "span.small{ font-size: 0.7em; }",
            "div.wrap{ width: 68em; }",
            "div.right{ float: right; padding-right: 2em; }",
            "div.left{ float: left; }",
            "table { border-collapse: collapse; width:32em; box-shadow: 2px 2px 1px #f4f4f4; }",
            ".wide table { border-collapse: collapse; width:66em; }",
            ".wide table table { border-collapse: collapse; width:50em; }",
            "table table { border-collapse: collapse; width:22em; }",
            "table td{ padding: 0.5em 0.8em; width: 50%; text-align:left; }",
            "table th{ padding: 0.6em 0.8em; width: 30%; font-weight: normal; }",
            "table .three td{ width: 33.333%; }",
            "table .three th{ width: 33.333%; }",
            "table .four td{ width: 25%; }",
            "table .four th{ width: 25%; }",
            "table thead td{ background-color: #e8e8e8; color: #ffffff; border: 1px solid #dddfe1;}",
            "table tbody td{ border: 1px solid #dddfe1;}",
            "table thead th{ background-color: #f4f4f4; border: 1px solid #dddfe1;}",
            "table tbody tr{ background-color: #f9fafb;}",
            "table tbody tr:nth-child(odd) { background-color: #ffffff; }",
            ".col{ float: left; width: 34em; }",
            ".wide{ float: left; width: 68em; page-break-inside: avoid; }",
            ".neutral{ float: left; }",
            "hr{ float: left; width: 80%; border: 1px solid #f0f0f0; margin-top: 3em; margin-left: 10%; margin-right: 10%; }",
            ".page{ page-break-after: always; }",
        };

        juce::String text;
        // This rule stands apart from the table because its colour is computed from the palette.
        text << "h1{ font-size: 1.8em; color: #" << headingColour() << "; margin-top: 1.5em; margin-top: 1.5em; margin-bottom: 0em;}";

        for (const auto* rule : rules)
            text << rule;

        return text;
    }

    // The charset declared here has to match the encoding the file is saved in, which is UTF-8
    // without a byte-order mark, so the page itself must tell the browser. When the web font
    // cannot be loaded, the body rule falls back to a sans-serif font.
    juce::String head()
    {
        juce::String text;
        text << "<!DOCTYPE html>"
             << "<html lang = \"en\">"
             << "<head>"
             // "https:" written out: a page opened from a file would resolve "//" to file:.
             << "<link href=\"https://" << webFontHost
             << "/css?family=Open+Sans:400,300,300italic,400italic,600|Open+Sans+Condensed:300,700,300italic"
             << "\" rel=\"stylesheet\" type=\"text/css\">"
             << "<meta http-equiv = \"Content-Type\" content = \"text/html; charset=UTF-8\">"
             << "<title>QVN Corvanta - Disc Report</title>"
             << "<style>" << styleRules() << "</style>"
             << "</head>"
             << "<body><div class=\"wrap\">";
        return text;
    }

    // Joins two values from a pair of keys: "land" shows the texts of "land" and "land_imp" with a
    // slash between them. If one is missing, its half stays empty and the slash remains.
    juce::String latheRow (const DiscReport::SideReport& side, const char* label, const juce::String& key)
    {
        return appendReportRow2 (label, textOf (side, key) + " / " + textOf (side, key + "_imp"));
    }

    juce::String sideSection (const DiscReport::SideReport& side, size_t index, bool withHeading)
    {
        juce::String text;
        // This count decides both the column layout and the number of track rows, so it is read
        // once for the whole section.
        const auto markers = readMarkerCount (side);

        text << "<div class=\"left page\">";

        // Two sides make a disc: indexes 0 and 1 give Disc 1, 2 and 3 give Disc 2. This holds only
        // while the sides arrive in order with no gaps. The side's name comes from its own text,
        // not from the index.
        if (withHeading)
            text << "<h1>Disc " << (int) (index / 2 + 1) << ", Side " << textOf (side, "disc_side") << "</h1>";

        text << "<div class=\"col\">"
             << "<h2>Disc Attributes</h2>"
             << "<table>"
             << "<tbody>"
             << appendReportRow2 ("Speed", textOf (side, "disc_speed") + " RPM")
             << appendReportRow2 ("Size", textOf (side, "disc_diameter"))
             << appendReportRow2 ("Content Duration", textOf (side, "content_duration"))
             << appendReportRow2 ("Estimated Consumption", textOf (side, "estimated_consumption"))
             << "</tbody>"
             << "</table>";

        // Without a track list the lathe settings take the second column themselves.
        if (markers == 0)
            text << "</div>"
                 << "<div class=\"col\">";

        // Either way a column is open here: the one holding the attributes when there are tracks,
        // or a fresh one when there are none. The closing div after this table ends whichever it
        // is.
        text << "<h2>Lathe Settings</h2>"
             << "<p>"
             << "<table>"
             << "<thead><tr></tr></thead>"
             << "<tbody>";

        // The presence of the key selects the rows, even if its text is empty. A side that has
        // both pitch keys shows the fixed pitch and no land row.
        if (hasKey (side, "fixed_pitch"))
            text << latheRow (side, "Fixed Pitch", "fixed_pitch")
                 << latheRow (side, "Groove Width", "groove_width");
        else
            text << latheRow (side, "Base Pitch", "base_pitch")
                 << latheRow (side, "Groove Width", "groove_width")
                 << latheRow (side, "Land", "land");

        text << "</tbody>"
             << "</table>"
             << "</p>"
             << "</div>";

        if (markers > 0)
        {
            text << "<div class=\"col\">"
                 << "<h2>Track List</h2>"
                 << "<p>"
                 << "<table>"
                 << "<thead><tr><th>Track Number</th><th>Track Length</th><th style=\"width:30 %\">Marker Position</th></tr></thead>"
                 << "<tbody>";

            // Marker keys count from 1, as in "marker_1_length" and "marker_1_time". The count
            // alone sets the number of rows, so a marker whose keys are missing still gets a row,
            // with empty cells.
            for (int n = 1; n <= markers; ++n)
            {
                const auto key = "marker_" + juce::String (n);
                text << appendReportRow3 (juce::String (n), textOf (side, key + "_length"), textOf (side, key + "_time"));
            }

            // An extra row numbered one past the markers: with 3 markers it is row 4. It has a
            // length but no marker position, so the last cell stays empty.
            if (hasKey (side, "marker_last_length"))
                text << appendReportRow3 (juce::String (markers + 1), textOf (side, "marker_last_length"), {});

            text << "</tbody>"
                 << "</table>"
                 << "</p>"
                 << "</div>";
        }

        return text;
    }
} // namespace

// Nothing is appended despite the name: the finished row is returned and the caller adds it.
juce::String appendReportRow2 (const juce::String& label, const juce::String& value)
{
    return "<tr><td>" + label + "</td><td>" + value + "</td></tr>";
}

juce::String appendReportRow3 (const juce::String& a, const juce::String& b, const juce::String& c)
{
    // The class "three" picks up the style rules that give each cell a third of the width.
    return "<tr class=\"three\"><td>" + a + "</td><td>" + b + "</td><td>" + c + "</td></tr>";
}

juce::String formatDate (juce::Time time)
{
    const auto hours = time.getHours();
    // Hours 0 and 12 both leave remainder 0 and must show as 12; 18 shows as 6. The suffix comes
    // from the 24-hour value, so 0:05 reads "12:05am" and 12:05 reads "12:05pm".
    const auto hours12 = hours % 12 == 0 ? 12 : hours % 12;

    juce::String text;
    // The limit keeps the index inside the twelve names. Minutes are padded to two digits, while
    // the day and hour are not.
    text << time.getDayOfMonth() << " " << monthNames[juce::jlimit (0, 11, time.getMonth())] << " " << time.getYear() << " "
         << hours12 << ":" << juce::String (time.getMinutes()).paddedLeft ('0', 2) << (hours < 12 ? "am" : "pm");
    return text;
}

// The result is still plain text; the caller escapes it before it goes into the page.
juce::String projectTitle (const juce::String& projectName)
{
    const auto trimmed = projectName.trim();
    return trimmed.isEmpty() ? juce::String ("Untitled") : trimmed;
}

juce::String escape (const juce::String& text)
{
    // The ampersand must be replaced first. Done later, it would also change the references made
    // by the other steps, turning "<" into "&amp;lt;". For the same reason a text must not be
    // escaped twice.
    return text.replace ("&", "&amp;")
        .replace ("<", "&lt;")
        .replace (">", "&gt;")
        .replace ("\"", "&quot;")
        .replace ("'", "&#39;");
}

int readMarkerCount (const DiscReport::SideReport& side)
{
    const auto found = side.find ("markers_count");

    if (found == side.end())
        return 0;

    const auto& text = found->second;

    // Digits alone are accepted, so "-3", "2.5" and " 4" all give 0. Nine digits reach at most
    // 999999999, which fits an int; a longer text could overflow it.
    if (text.isEmpty() || text.length() > maxCountDigits || ! text.containsOnly ("0123456789"))
        return 0;

    return text.getIntValue();
}

// Only the project name is escaped here, since textOf has already treated the side texts. The logo
// and the link addresses go in unchanged as markup.
juce::String writeDiscReport (const std::vector<DiscReport::SideReport>& sides, const juce::String& projectName, juce::Time now)
{
    juce::String body;
    body << "<div class=\"left\"><div class=\"left\">" << ReportLogo::getSvg() << "</div>"
         << "<div class=\"right\">"
         << "<h2 class=\"nopad\">Project: " << escape (projectTitle (projectName)) << "</h2>"
         << "Date: " << formatDate (now) << "<br>"
         << "</div>";

    // Sides off: one report of the live state, which names no side.
    const auto withHeadings = ! (sides.size() == 1 && ! hasKey (sides.front(), "disc_side"));

    // With no sides the page has just its header and footer. The size test above runs first, so
    // front() is not called on an empty list.
    for (size_t k = 0; k < sides.size(); ++k)
    {
        // The line separates neighbouring sides, so none comes before the first.
        if (k > 0)
            body << "<hr/>";

        body << sideSection (sides[k], k, withHeadings);
    }

    body << "<footer>"
         << "<a href=\"" << productPageAddress << "\">QVN Corvanta</a>"
         << " | "
         << "<a href=\"" << companyPageAddress << "\">Quendrel Labs</a>"
         << "</footer>";

    return head() + body + "</div></body>" + "</html>";
}
} // namespace DiscReportHtml

/*
 * Checks the HTML that DiscReportHtml::writeDiscReport makes from maps of side texts, a project
 * name and a time. The write helper fixes the time, so the output does not change from run to run.
 * Many checks look for exact stretches of markup, while between, count and tagSequence take the
 * document apart where order, number or structure matters. The embedded logo is tested on its own
 * and cut out where its tags or line breaks would get in the way.
 */
#include <gtest/gtest.h>

#include "ReportFixtures.h"
#include "framework/state/StrictXmlReader.h"
#include "gui/inspection/report/DiscReportHtml.h"
#include "gui/inspection/report/ReportLogo.h"

using namespace ReportFixtures;

namespace
{
/** 12 Dec 2026, 18:58 local time. */
juce::Time fixedClock (int hours = 18, int minutes = 58, int day = 12, int month = 11)
{
    // juce::Time counts months from 0, so 11 is December. The last argument makes the fields local
    // time, so the expected texts do not depend on the machine's time zone.
    return juce::Time (2026, month, day, hours, minutes, 0, 0, true);
}

juce::String write (const std::vector<DiscReport::SideReport>& sides, const juce::String& name = "Demo")
{
    return DiscReportHtml::writeDiscReport (sides, name, fixedClock());
}

/** The document without its logo. */
juce::String withoutLogo (const juce::String& document)
{
    return document.replace (ReportLogo::getSvg(), {});
}

/** The text between the first "from" and the next "to" after it. */
juce::String between (const juce::String& text, const juce::String& from, const juce::String& to)
{
    // Both markers are left out of the result. If "from" is missing the result is empty; if only
    // "to" is missing it is the whole remainder.
    return text.fromFirstOccurrenceOf (from, false, false).upToFirstOccurrenceOf (to, false, false);
}

/** Every tag in order, names and attributes as written, with the texts between them left out. */
juce::StringArray tagSequence (const juce::String& document)
{
    juce::StringArray tags;
    auto rest = withoutLogo (document);

    // Each pass drops the text up to the next closing bracket, so the loop ends. A tag without one
    // is taken to the end of the text and is the last.
    while (rest.contains ("<"))
    {
        rest = rest.fromFirstOccurrenceOf ("<", false, false);
        tags.add (rest.upToFirstOccurrenceOf (">", false, false));
        rest = rest.fromFirstOccurrenceOf (">", false, false);
    }

    return tags;
}

int count (const juce::String& text, const juce::String& part)
{
    int n = 0;

    // The search resumes after the whole match, so matches do not overlap: "aa" is found twice in
    // "aaaa".
    for (auto i = text.indexOf (part); i >= 0; i = text.indexOf (i + part.length(), part))
        ++n;

    return n;
}
} // namespace

TEST (DiscReportHtml, TheDateReadsDayMonthYearAndATwelveHourClock)
{
    struct Case
    {
        int day, month, hours, minutes;
        const char* text;
    };

    // Months count from 0 here too, so 5 is June. The hour 18 reads 6pm, while 0 and 12 both read
    // 12 and differ only by am and pm. The hour has no leading zero but the minutes do, as in
    // 9:07.
    const Case cases[] = {
        { 12, 11, 18, 58, "12 Dec 2026 6:58pm" },
        { 12, 11, 0, 5, "12 Dec 2026 12:05am" }, // midnight
        { 12, 11, 12, 0, "12 Dec 2026 12:00pm" }, // noon
        { 1, 0, 9, 7, "1 Jan 2026 9:07am" },
        { 30, 5, 23, 59, "30 Jun 2026 11:59pm" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (DiscReportHtml::formatDate (fixedClock (c.hours, c.minutes, c.day, c.month)), c.text);

    EXPECT_TRUE (write ({ side ("A", 0) }).contains ("Date: 12 Dec 2026 6:58pm<br>"));
}

TEST (DiscReportHtml, HeadAndTailAreOneLineOfFixedMarkup)
{
    const auto document = write ({ side ("A", 0) });

    EXPECT_TRUE (document.startsWith ("<!DOCTYPE html><html lang = \"en\"><head>"
                                      "<link href=\"https://fonts.googleapis.com/css?family=Open+Sans:400,300,300italic,400italic,600|Open+Sans+Condensed:300,700,300italic\" rel=\"stylesheet\" type=\"text/css\">"
                                      "<meta http-equiv = \"Content-Type\" content = \"text/html; charset=UTF-8\">"
                                      "<title>QVN Corvanta - Disc Report</title>"
                                      "<style>h1{ font-size: 1.8em; color: #8BB9E7; margin-top: 1.5em; margin-top: 1.5em; margin-bottom: 0em;}"
                                      "h2{ font-size: 1.3em;"));
    EXPECT_TRUE (document.contains (".page{ page-break-after: always; }</style></head><body><div class=\"wrap\"><div class=\"left\"><div class=\"left\"><svg "));
    // Only the start and end of the style sheet are compared as text; the number of closing braces
    // shows a rule lost or added in between.
    EXPECT_EQ (count (between (document, "<style>", "</style>"), "}"), 33);
    EXPECT_TRUE (document.endsWith ("<footer><a href=\"https://www.quendrel-labs.example/QVN%20Corvanta\">QVN Corvanta</a>"
                                    " | <a href=\"https://www.quendrel-labs.example/quendrel-labs/\">Quendrel Labs</a></footer></div></body></html>"));

    // The logo holds the only line breaks, each a CR LF.
    const auto rest = withoutLogo (document);
    EXPECT_FALSE (rest.containsAnyOf ("\r\n"));
    EXPECT_TRUE (document.contains ("</svg>\r\n</div><div class=\"right\"><h2 class=\"nopad\">Project: Demo</h2>"));
}

TEST (DiscReportHtml, TheLogoIsAWellFormedSvgInItsFrame)
{
    const auto& svg = ReportLogo::getSvg();
    const auto read = StrictXmlReader::read (svg, 100000);
    ASSERT_TRUE (read.wasRead()) << read.error;

    const auto& root = *read.element;
    EXPECT_EQ (root.getTagName(), "svg");
    EXPECT_EQ (root.getStringAttribute ("viewBox"), "0 0 180 32");
    EXPECT_EQ (root.getStringAttribute ("version"), "1.1");
    EXPECT_EQ (root.getStringAttribute ("xmlns"), "http://www.w3.org/2000/svg");
    EXPECT_EQ (root.getStringAttribute ("xmlns:xlink"), "http://www.w3.org/1999/xlink");
    EXPECT_EQ (root.getStringAttribute ("xml:space"), "preserve");
    EXPECT_TRUE (root.getStringAttribute ("style").contains ("#ffffff00"));

    int paths = 0;

    for (auto* group : root.getChildIterator())
    {
        EXPECT_EQ (group->getTagName(), "g");

        for (auto* path : group->getChildIterator())
        {
            EXPECT_EQ (path->getTagName(), "path") << "filled paths only, no text";
            const auto fill = path->getStringAttribute ("fill");
            // The length is settled before the colour is cut up. After the # come two digits each
            // for red, green and blue, and three equal pairs make a grey, as in #333333.
            ASSERT_EQ (fill.length(), 7);
            EXPECT_TRUE (fill.substring (1, 3) == fill.substring (3, 5) && fill.substring (3, 5) == fill.substring (5, 7)) << fill << " is grey";
            ++paths;
        }
    }

    // Without this, an SVG with no groups or paths would pass the loops above.
    EXPECT_GT (paths, 10);
    EXPECT_EQ (count (svg, "\r\n"), 34);
    EXPECT_EQ (count (svg, "\n"), 34) << "no bare line feeds";
    EXPECT_TRUE (svg.endsWith ("</svg>\r\n"));
}

TEST (DiscReportHtml, SidesAreHeadedByDiscAndLetterUnlessSidesAreOff)
{
    struct Case
    {
        const char* name;
        std::vector<DiscReport::SideReport> sides;
        juce::StringArray headings;
        int rules;
    };

    // Two sides make a disc, so C and D are on disc 2. Rules stand between sides, hence 3 for four
    // sides and none for one. A side with a null letter still gets its page and its table, but no
    // heading.
    const Case cases[] = {
        { "sides off", { side (nullptr, 0) }, {}, 0 },
        { "one side", { side ("A", 0) }, { "Disc 1, Side A" }, 0 },
        { "four sides", fourSides(), { "Disc 1, Side A", "Disc 1, Side B", "Disc 2, Side C", "Disc 2, Side D" }, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto document = write (c.sides);
        juce::StringArray headings;

        for (auto rest = document; rest.contains ("<h1>"); rest = rest.fromFirstOccurrenceOf ("</h1>", false, false))
            headings.add (between (rest, "<h1>", "</h1>"));

        EXPECT_EQ (headings, c.headings);
        EXPECT_EQ (count (document, "<hr/>"), c.rules);
        EXPECT_EQ (count (document, "<div class=\"left page\">"), (int) c.sides.size());
        EXPECT_EQ (count (document, "<h2>Disc Attributes</h2>"), (int) c.sides.size());
    }
}

TEST (DiscReportHtml, ColumnsRowsAndTracksFollowTheSide)
{
    // No markers: the lathe settings get a column of their own, and there is no track list.
    auto document = write ({ side ("A", 0) });
    // The second figure restates the first in inches: 12.9 x 25.4 = 327.66 lines, shown in
    // hundreds as 3.28, and 65 / 25.4 = 2.56 mil. fromUTF8 is needed for the Greek mu, as JUCE
    // expects plain char literals to be ASCII.
    EXPECT_TRUE (document.contains ("<tbody><tr><td>Speed</td><td>33 1/3 RPM</td></tr><tr><td>Size</td><td>12 &quot;</td></tr>"
                                    "<tr><td>Content Duration</td><td>18:20.500</td></tr><tr><td>Estimated Consumption</td><td>87.5%</td></tr>"
                                    "</tbody></table></div><div class=\"col\"><h2>Lathe Settings</h2><p><table><thead><tr></tr></thead><tbody>"
                                    "<tr><td>Base Pitch</td><td>12.9 R/mm / 3.28 LPIx100</td></tr>"
                                    "<tr><td>Groove Width</td><td>"
                                    + juce::String::fromUTF8 ("65 \xce\xbcm")
                                    + " / 2.56 mil</td></tr>"
                                      "<tr><td>Land</td><td>"
                                    + juce::String::fromUTF8 ("13 \xce\xbcm")
                                    + " / 0.51 mil</td></tr></tbody></table></p></div>"));
    EXPECT_FALSE (document.contains ("Track List"));

    // Fixed pitch: two rows, no land.
    document = write ({ side ("B", 0, true) });
    EXPECT_TRUE (document.contains ("<tbody><tr><td>Fixed Pitch</td><td>6.0 R/mm / 1.52 LPIx100</td></tr><tr><td>Groove Width</td>"));
    EXPECT_FALSE (document.contains ("<td>Land</td>"));
    EXPECT_FALSE (document.contains ("Base Pitch"));

    // Three markers: the first column holds both tables; the track list has rows 1 to 3 and
    // the track after the last marker, whose position is empty.
    document = write ({ side ("A", 3) });
    // With markers the lathe table follows the first table in the same column, which leaves the
    // next column to the track list.
    EXPECT_TRUE (document.contains ("87.5%</td></tr></tbody></table><h2>Lathe Settings</h2>"));
    EXPECT_TRUE (document.contains ("</tbody></table></p></div><div class=\"col\"><h2>Track List</h2><p><table>"
                                    "<thead><tr><th>Track Number</th><th>Track Length</th><th style=\"width:30 %\">Marker Position</th></tr></thead><tbody>"
                                    "<tr class=\"three\"><td>1</td><td>00:51.000</td><td>01:00.000</td></tr>"
                                    "<tr class=\"three\"><td>2</td><td>00:52.000</td><td>02:00.000</td></tr>"
                                    "<tr class=\"three\"><td>3</td><td>00:53.000</td><td>03:00.000</td></tr>"
                                    "<tr class=\"three\"><td>4</td><td>03:48.000</td><td></td></tr>"
                                    "</tbody></table></p></div>"));

    // A missing key gives an empty cell; no last length, no extra row.
    auto sparse = side ("A", 2);
    // marker_2_time fills the second row's position, marker_last_length makes the row after the
    // last marker, and disc_diameter fills the Size cell.
    sparse.erase ("marker_2_time");
    sparse.erase ("marker_last_length");
    sparse.erase ("disc_diameter");
    document = write ({ sparse });
    // The table body closing straight after row 2 is what shows that no third row was written.
    EXPECT_TRUE (document.contains ("<tr class=\"three\"><td>2</td><td>00:52.000</td><td></td></tr></tbody>"));
    EXPECT_TRUE (document.contains ("<tr><td>Size</td><td></td></tr>"));
}

TEST (DiscReportHtml, AMarkerCountThatIsNoCountReadsZero)
{
    struct Case
    {
        const char* text; // nullptr: the key is missing
        int count;
    };

    // The whole text has to be a number that fits an int. A lenient conversion would read 3 from
    // "3x" and 2 from " 2", and 99999999999 is above the limit of 2147483647; all of these give 0.
    const Case cases[] = { { "3", 3 }, { "0", 0 }, { "-2", 0 }, { "abc", 0 }, { "3x", 0 }, { "", 0 }, { " 2", 0 }, { "99999999999", 0 }, { nullptr, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text != nullptr ? c.text : "(missing)");
        auto report = side ("A", 3);

        // A missing key and an empty text are separate cases, so nullptr removes the entry instead
        // of blanking it.
        if (c.text == nullptr)
            report.erase ("markers_count");
        else
            report["markers_count"] = c.text;

        EXPECT_EQ (DiscReportHtml::readMarkerCount (report), c.count);
        // The report keeps its three markers' other entries, so the count alone decides whether a
        // track list appears.
        EXPECT_EQ (write ({ report }).contains ("Track List"), c.count > 0);
    }
}

TEST (DiscReportHtml, TheProjectNameIsTrimmedOrUntitled)
{
    struct Case
    {
        const char *name, *shown;
    };

    // Trimming comes before the check for an empty name, so blanks and tabs alone give Untitled,
    // while inner spaces stay. The ampersand shows that the name is escaped on its way into the
    // heading.
    const Case cases[] = { { "", "Untitled" }, { "   \t ", "Untitled" }, { "  Side Project  ", "Side Project" }, { "Tom & Jerry", "Tom &amp; Jerry" } };

    for (const auto& c : cases)
        EXPECT_TRUE (write ({ side ("A", 0) }, c.name).contains (juce::String ("<h2 class=\"nopad\">Project: ") + c.shown + "</h2>")) << c.name;
}

TEST (DiscReportHtml, OutsideTextsAreEscapedAndLeaveTheMarkupAsItIs)
{
    // Covers the five characters that are escaped: both angle brackets, the ampersand and both
    // kinds of quote.
    const juce::String hostile ("<script>&\"x'");
    const auto untitled = write (fourSides(), {});
    const auto named = write (fourSides(), hostile);

    EXPECT_FALSE (named.contains (hostile));
    EXPECT_TRUE (named.contains ("Project: &lt;script&gt;&amp;&quot;x&#39;</h2>"));
    // The two documents differ only in the project name, so equal tag lists mean that the name
    // added no tag and changed no attribute.
    EXPECT_EQ (tagSequence (named), tagSequence (untitled));

    // Every text of a side too: a restored state may hold anything.
    auto sides = fourSides();

    // The reference binding changes the map's texts in place. markers_count is spared because a
    // marked-up count would read as zero, and a side with markers would then lose its track list
    // and change the tags for a reason other than escaping.
    for (auto& [key, text] : sides[1])
        if (key != "markers_count")
            text = "<b>" + text + "</b>'\"&";

    const auto marked = write (sides, {});
    EXPECT_EQ (tagSequence (marked), tagSequence (untitled));
    EXPECT_TRUE (marked.contains ("<h1>Disc 1, Side &lt;b&gt;B&lt;/b&gt;&#39;&quot;&amp;</h1>"));
}

#include <gtest/gtest.h>

#include "ReportFixtures.h"
#include "common/HeadlessBrowser.h"
#include "gui/inspection/report/DiscReportHtml.h"

using namespace ReportFixtures;

// The report as a browser reads it: Debian's Chromium, which tools/setup.sh installs. Where it
// is missing this fails, so that a machine without it never passes for one that checked.
TEST (ReportInBrowser, TheDocumentHoldsEverySidesRowsAndTheNameAsText)
{
    ASSERT_TRUE (HeadlessBrowser::find().existsAsFile()) << "chromium is not installed: run tools/setup.sh";

    const juce::String hostile ("<script>document.body.setAttribute('data-ran','yes')</script>&\"x'");
    const auto text = DiscReportHtml::writeDiscReport (fourSides(), hostile, juce::Time (2026, 11, 12, 18, 58, 0, 0, true));

    const juce::TemporaryFile page (".html");
    ASSERT_TRUE (page.getFile().replaceWithText (text, false, false, "\r\n"));

    const auto result = HeadlessBrowser::dumpDom (page.getFile());
    ASSERT_TRUE (result.finished);
    ASSERT_EQ (result.exitCode, 0);
    const auto& dom = result.output;

    // Every side, every table.
    for (const auto* heading : { "Disc 1, Side A", "Disc 1, Side B", "Disc 2, Side C", "Disc 2, Side D" })
        EXPECT_TRUE (dom.contains (juce::String ("<h1>") + heading + "</h1>")) << heading;

    EXPECT_EQ (dom.length() - dom.replace ("<h2>Disc Attributes</h2>", {}).length(), 4 * juce::String ("<h2>Disc Attributes</h2>").length());
    EXPECT_TRUE (dom.contains ("<td>Fixed Pitch</td>"));
    EXPECT_TRUE (dom.contains ("<td>4</td><td>03:48.000</td><td></td>")) << "side A's track after its last marker";
    EXPECT_TRUE (dom.contains ("<td>2</td><td>00:52.000</td><td>02:00.000</td>")) << "side D's second track";
    EXPECT_TRUE (dom.contains ("<svg")) << "the logo is inline";

    // The name is text: no script element, and the script did not run.
    EXPECT_TRUE (dom.contains ("Project: &lt;script&gt;document.body.setAttribute('data-ran','yes')&lt;/script&gt;&amp;\"x'</h2>"));
    EXPECT_FALSE (dom.contains ("<script"));
    EXPECT_FALSE (dom.contains ("data-ran=\"yes\""));
}

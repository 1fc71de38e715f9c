/*
 * Checks the texts a disc side's report holds under its keys. Four tests pass buildSideReport a
 * side made by sideOf and a placement model, which is default-built except for the over-long side.
 * The last one drives a whole processor through DiscSideRig: it lays out sides, plays one, stores
 * it and reads the reports back. A key that does not apply is absent, while a marker without a
 * known place keeps its key with an empty text.
 */
#include "DiscSideRig.h"
#include "dsp/disc/CoarsePlacementModel.h"
#include "dsp/disc/SideBlockStatistics.h"
#include "dsp/disc/SideCutParameters.h"
#include "processor/DiscReport.h"

#include <gtest/gtest.h>

namespace
{
DiscReport::SideData sideOf (double seconds, MarkerSet markers, CutSettings cut = {})
{
    DiscReport::SideData data;
    data.sidesOn = true;
    // Index 1 is reported as side B. The start is left at its default, so the expected durations
    // equal endSeconds.
    data.index = 1;
    data.speedText = "33 1/3";
    data.diameterText = "12 \"";
    data.endSeconds = seconds;
    data.markers = std::move (markers);
    data.cut = cut;
    return data;
}
} // namespace

TEST (DiscReport, MarkerLengthsLeaveTheGapsOut)
{
    const auto report = DiscReport::buildSideReport (sideOf (300.0, { 10.0, 70.0 }), CoarsePlacementModel());

    EXPECT_EQ (report.at ("disc_side"), "B");
    EXPECT_EQ (report.at ("disc_speed"), "33 1/3");
    EXPECT_EQ (report.at ("content_duration"), "05:00.000");
    EXPECT_EQ (report.at ("markers_count"), "2");
    EXPECT_EQ (report.at ("marker_1_length"), "00:10.000");
    // Each gap takes 2 s: 70 - 10 - 2 = 58 s here, and 300 - 70 - 2 = 228 s, or 03:48, after the
    // last marker. The first marker has no gap before it.
    EXPECT_EQ (report.at ("marker_2_length"), "00:58.000");
    EXPECT_EQ (report.at ("marker_2_time"), "01:10.000");
    EXPECT_EQ (report.at ("marker_last_length"), "03:48.000");

    // Nothing analysed: the markers have no diameter, and nothing of the disc is used.
    EXPECT_EQ (report.at ("marker_1"), "");
    EXPECT_EQ (report.at ("marker_1_imp"), "");
    EXPECT_EQ (report.at ("estimated_consumption"), "0.0%");
}

// A two-hour side on a 12-inch disc at 33 1/3: no marker lies inside the inner programme
// radius (10.6 cm across), and the side shows as needing more than the whole band.
TEST (DiscReport, ASideLongerThanItsDiscStopsAtTheInnerRadiusAndShowsOverFull)
{
    // At 195 blocks a second, 7200 s make 1,404,000 blocks, matching the length given to sideOf
    // below; the two are set separately and must agree.
    const int blocks = 2 * 60 * 60 * 195;
    SideLayout layout;
    layout.cut.excursionScale = 1.0e-5;
    // No processor fills in the layout here, so the test sets the cut parameters and their flag
    // itself before build reads them.
    layout.cutParametersSet = true;

    SideBlockStatistics statistics;
    statistics.resize (blocks);
    CoarsePlacementModel model;
    model.build (layout, statistics);

    const auto report = DiscReport::buildSideReport (sideOf (7200.0, { 60.0, 1800.0, 3600.0, 7000.0 }), model);
    const auto innerDiameterCm = 2.0 * 100.0 * layout.cut.innerRadius;

    for (const auto* key : { "marker_1", "marker_2", "marker_3", "marker_4" })
    {
        const auto text = report.at (key);
        ASSERT_TRUE (text.endsWith (" cm")) << key << ": " << text;
        // The text has one decimal, so rounding can put it up to 0.05 cm under the exact limit.
        EXPECT_GE (text.getDoubleValue(), innerDiameterCm - 0.05) << key << ": " << text;
    }

    EXPECT_EQ (report.at ("marker_4"), juce::String (innerDiameterCm, 1) + " cm");

    const auto consumption = report.at ("estimated_consumption");
    ASSERT_TRUE (consumption.endsWith ("%")) << consumption;
    EXPECT_GT (consumption.getDoubleValue(), 100.0) << consumption;
}

TEST (DiscReport, AnEmptySideHasNoMarkerKeys)
{
    const auto report = DiscReport::buildSideReport (sideOf (0.0, {}), CoarsePlacementModel());
    EXPECT_EQ (report.at ("markers_count"), "0");
    // Absence is checked with count: an empty text under the key would be a different result.
    EXPECT_EQ (report.count ("marker_last_length"), 0u);
    EXPECT_EQ (report.count ("marker_1"), 0u);
    EXPECT_EQ (report.at ("content_duration"), "00:00.000");
}

TEST (DiscReport, CutKeysByPitchModeWidthAndUnits)
{
    struct Case
    {
        CutSettings cut;
        std::vector<std::pair<const char*, const char*>> expected;
        std::vector<juce::String> absent;
    };

    // Fixed: 6.0 lines per mm times 25.4 is 152.4 per inch, shown as 1.52 in hundreds. Variable:
    // land 12.5 plus groove 65 is 77.5 µm a turn, so 1 / 0.0775 gives 12.9 R/mm, and the land
    // rounds to 13. Imperial: a 2 mil groove is 50.8 µm, shown as 51.
    const Case cases[] = {
        { { 1, 1, false }, { { "fixed_pitch", "6.0 R/mm" }, { "fixed_pitch_imp", "1.52 LPIx100" }, { "groove_width", "75 \xce\xbcm" } }, { "base_pitch", "land" } },
        { { 0, 0, false },
          { { "base_pitch", "12.9 R/mm" }, { "land", "13 \xce\xbcm" }, { "groove_width", "65 \xce\xbcm" }, { "groove_width_imp", "2.56 mil" } },
          { "fixed_pitch" } },
        { { 0, 0, true }, { { "groove_width", "51 \xce\xbcm" }, { "groove_width_imp", "2.00 mil" }, { "land_imp", "0.50 mil" } }, { "fixed_pitch" } },
    };

    for (const auto& c : cases)
    {
        const auto report = DiscReport::buildSideReport (sideOf (60.0, {}, c.cut), CoarsePlacementModel());

        for (const auto& [key, text] : c.expected)
            EXPECT_EQ (report.at (key), juce::String::fromUTF8 (text)) << key;

        for (const auto& key : c.absent)
            EXPECT_EQ (report.count (key), 0u) << key;
    }
}

TEST (DiscReport, TheProcessorReportsEverySideOrTheLiveState)
{
    DiscSideRig rig;
    auto& processor = rig.processor;
    rig.layOutSides ({ { 0.0, 20.0 }, { 100.0, 130.0 } });

    // Side A is analysed as the host plays it; a marker inside and one beyond its end.
    rig.params.applyChangesWithHistory ({ { "markers", TimeText::formatMarkers ({ 1.0, 25.0 }) } }, false);
    processor.sendControl (1, {});
    rig.playHead.seconds = 0.0;
    // 200 blocks of 512 samples at 48 kHz are about 2.1 s of tone, which reaches past the marker
    // at 1 s.
    rig.process (200, 0.5f);

    auto reports = processor.buildDiscReport();
    // Stops the test before reports is indexed past its end.
    ASSERT_EQ (reports.size(), 2u);
    EXPECT_EQ (reports[0].at ("disc_side"), "A");
    EXPECT_EQ (reports[1].at ("disc_side"), "B");
    EXPECT_EQ (reports[1].at ("content_duration"), "00:30.000");

    // The analysed figures of side A are checked from a report built after this store.
    processor.storeSelectedSide();
    reports = processor.buildDiscReport();
    EXPECT_TRUE (reports[0].at ("marker_1").endsWith ("cm")) << reports[0].at ("marker_1");
    EXPECT_TRUE (reports[0].at ("marker_1_imp").endsWith ("inch")) << reports[0].at ("marker_1_imp");
    EXPECT_EQ (reports[0].at ("marker_2"), "");
    EXPECT_NE (reports[0].at ("estimated_consumption"), "0.0%");

    // An empty side has used nothing of the disc.
    processor.sendControl (3, 1);
    // Start and end both at 130 s leave no length; side B's duration going from 30 s to zero shows
    // that the edit reached it.
    processor.sendControl (0, juce::Array<juce::var> { 130.0, 130.0 });
    processor.storeSelectedSide();
    EXPECT_EQ (processor.buildDiscReport()[1].at ("estimated_consumption"), "0.0%");
    EXPECT_EQ (processor.buildDiscReport()[1].at ("content_duration"), "00:00.000");

    processor.sendControl (4, 1);
    processor.sendControl (4, 0);
    ASSERT_EQ (processor.getSideCount(), 0);
    reports = processor.buildDiscReport();
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_EQ (reports[0].count ("disc_side"), 0u);
    // With no sides left, the one report describes the live state: 20 s, the span side A had, and
    // not the emptied side B.
    EXPECT_EQ (reports[0].at ("content_duration"), "00:20.000");
}

#include <gtest/gtest.h>

#include "common/RecordingGraphicsContext.h"
#include "gui/inspection/waveform/ThumbnailRulers.h"

#include <cmath>
#include <vector>

namespace
{
struct Painted
{
    std::vector<juce::Rectangle<float>> centreLines, ticks, bands;
    juce::StringArray labels;
    std::vector<float> labelCentres;
};

/** Sorts what one paint drew by its colour. */
Painted paintRulers (ThumbnailRulers& rulers)
{
    RecordingCanvas canvas (rulers.getWidth(), rulers.getHeight());
    rulers.paint (canvas.g);

    Painted painted;

    for (const auto& fill : canvas.context.fills)
    {
        const auto argb = fill.getColour().getARGB();

        if (argb == ThumbnailRulers::centreLineColour)
            painted.centreLines.push_back (fill.getBounds());
        else if (argb == ThumbnailRulers::tickColour)
            painted.ticks.push_back (fill.getBounds());
        else if (argb == ThumbnailRulers::bandColour)
            painted.bands.push_back (fill.getBounds());
    }

    // Labels: runs of glyphs between ticks, read back by trying every "mm:ss" of the first hour.
    for (int v = 0; v < 3600; ++v)
    {
        const auto text = juce::String (v / 60).paddedLeft ('0', 2) + ":" + juce::String (v % 60).paddedLeft ('0', 2);

        if (const auto glyphs = canvas.context.findText (text); ! glyphs.empty())
        {
            painted.labels.add (text);
            EXPECT_EQ (glyphs.front().colour, juce::Colour (ThumbnailRulers::labelColour));
            painted.labelCentres.push_back ((glyphs.front().origin.x + glyphs.back().origin.x) / 2.0f);
        }
    }

    return painted;
}

juce::AudioBuffer<float> silence (int channels, double seconds, double rate)
{
    juce::AudioBuffer<float> buffer (channels, (int) (seconds * rate));
    buffer.clear();
    return buffer;
}

/** A 20-second mono source under rulers 800 wide (no inset) and 100 high: 40 px per second. */
struct RulersFixture : ::testing::Test
{
    RulersFixture()
    {
        waveform.loadBuffer (silence (1, 20.0, 100.0), 100.0);
        rulers.setLayoutValues (0, 20, 3);
        rulers.setSize (800, 100);
    }

    ThumbnailComponent waveform { 1 };
    ThumbnailRulers rulers { waveform };
};
} // namespace

TEST (ThumbnailRulers, AnEmptyViewHasNoRulerAndOnlyASelectedChannelsCentreLine)
{
    ThumbnailComponent waveform (1);
    ThumbnailRulers rulers (waveform);
    rulers.setSize (300, 80);
    rulers.setRevolutionPeriod (1.8);

    auto painted = paintRulers (rulers);
    EXPECT_TRUE (painted.centreLines.empty());
    EXPECT_TRUE (painted.ticks.empty());
    EXPECT_TRUE (painted.bands.empty());
    EXPECT_TRUE (painted.labels.isEmpty());

    waveform.setDisplayChannel (0);
    painted = paintRulers (rulers);
    ASSERT_EQ (painted.centreLines.size(), 1u);
    // Lane area (20, 0, 280, 60): the line at int (30) - 0.5, one pixel thick.
    EXPECT_EQ (painted.centreLines[0], juce::Rectangle<float> (20.0f, 29.0f, 280.0f, 1.0f));
    EXPECT_TRUE (painted.ticks.empty());
    EXPECT_TRUE (painted.bands.empty());
}

TEST (ThumbnailRulers, CentreLinesLieWhereTheWaveformDrawsItsLanes)
{
    struct Case
    {
        int channels, displayChannel;
        bool baselineAtBottom;
        std::vector<float> lineTops; // each line covers one pixel row
    };

    // Lane area 400 x 81 (bottom space 20): half 40, lanes 35 high at 0 and 45.
    const Case cases[] = {
        { 2, -1, false, { 16.0f, 61.0f } },
        { 2, 1, false, { 39.0f } },
        { 1, -1, false, { 39.0f } },
        { 4, 2, true, { 80.0f } }, // the level view: on the bottom edge of the lane area
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.channels) + " channels, display " + juce::String (c.displayChannel));
        ThumbnailComponent waveform (1);
        waveform.loadBuffer (silence (c.channels, 4.0, 100.0), 100.0);
        waveform.setDisplayChannel (c.displayChannel);

        ThumbnailRulers rulers (waveform);
        rulers.setLayoutValues (0, 20, 3);
        rulers.setBaselineAtBottom (c.baselineAtBottom);
        rulers.setSize (400, 101);

        const auto painted = paintRulers (rulers);
        ASSERT_EQ (painted.centreLines.size(), c.lineTops.size());

        for (size_t i = 0; i < c.lineTops.size(); ++i)
            EXPECT_EQ (painted.centreLines[i], juce::Rectangle<float> (0.0f, c.lineTops[i], 400.0f, 1.0f));
    }
}

TEST_F (RulersFixture, TicksFallOnWholeProjectSecondsAndThinOutAsTheViewZoomsOut)
{
    struct Case
    {
        double offset, zoom, viewStart;
        juce::StringArray labels;
    };

    // k = 800 / (20 / zoom) pixels per second.
    const Case cases[] = {
        // k = 40: every fifth second. Project second 12 lies 0.4 s before the waveform, left of the view.
        { 12.4, 1.0, 0.0, { "00:17", "00:22", "00:27", "00:32" } },
        { 12.4, 1.0, -1.0, { "00:12", "00:17", "00:22", "00:27" } },
        // k = 80: every second; the first one would stand on x = 0.5.
        { 0.0, 2.0, 0.0, { "00:01", "00:02", "00:03", "00:04", "00:05", "00:06", "00:07", "00:08", "00:09" } },
        // k = 8: every tenth second of the waveform, whatever the project time.
        { 55.0, 0.2, 0.0, { "01:05", "01:15" } },
        // k = 4: only every sixtieth second of the waveform; its second 0 is on the edge.
        { 55.0, 0.1, 0.0, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.offset) + " s, zoom " + juce::String (c.zoom) + ", start " + juce::String (c.viewStart));
        rulers.setTimeOffset (c.offset);
        rulers.setView (c.zoom, c.viewStart);

        const auto painted = paintRulers (rulers);
        EXPECT_EQ (painted.labels, c.labels);
        ASSERT_EQ (painted.ticks.size(), (size_t) c.labels.size());

        for (size_t i = 0; i < painted.ticks.size(); ++i)
        {
            const auto x = painted.ticks[i].getCentreX();
            EXPECT_GT (x, 0.5f);
            EXPECT_EQ (x - std::floor (x), 0.5f) << "ticks sit on pixel centres";
            EXPECT_EQ (painted.ticks[i].getHeight(), 80.0f) << "across the lane area";
            EXPECT_NEAR (painted.labelCentres[i], std::floor (x), 12.0f);
        }
    }

    // With half a second of offset: int ((t - 0.5 + 1) x 40) + 0.5 for t = 0, 5, 10, 15.
    rulers.setTimeOffset (12.5);
    rulers.setView (1.0, -1.0);
    const auto painted = paintRulers (rulers);
    ASSERT_EQ (painted.ticks.size(), 4u);

    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (painted.ticks[i].getCentreX(), 20.5f + 200.0f * (float) i);
}

TEST_F (RulersFixture, EveryOtherRevolutionIsShadedAlongTheBottom)
{
    rulers.setTimeOffset (12.4);
    rulers.setRevolutionPeriod (2.0);

    // k = 40, P k = 80: the even revolutions of int (20 / 2 + 0.5) = 10, shifted by the offset's 0.4 s.
    auto painted = paintRulers (rulers);
    std::vector<juce::Rectangle<float>> bands;

    for (int i = 0; i <= 10; i += 2)
        bands.push_back ({ -16.0f + 80.0f * (float) i, 87.0f, 80.0f, 13.0f });

    EXPECT_EQ (painted.bands, bands);

    // A band wholly left of the view is left out; at scale 1.5 the bands are 19.5 px high.
    rulers.setView (2.0, 2.5);
    rulers.setScale (1.5f);
    painted = paintRulers (rulers);
    ASSERT_FALSE (painted.bands.empty());
    EXPECT_EQ (painted.bands.front().getX(), 88.0f) << "revolution 0 ends at -72";
    EXPECT_EQ (painted.bands.front().getHeight(), 19.5f);

    rulers.setRevolutionPeriod (-1.0);
    EXPECT_TRUE (paintRulers (rulers).bands.empty());
}

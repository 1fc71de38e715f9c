#include <gtest/gtest.h>

#include "common/MouseEvents.h"
#include "common/RepaintRecorder.h"
#include "common/TextRuns.h"
#include "gui/toolkit/colours/Palette.h"
#include "gui/toolkit/fonts/FontRegistry.h"
#include "gui/toolkit/meters/LevelMeterComponent.h"
#include "gui/toolkit/meters/LevelMeterScale.h"

#include <cmath>
#include <set>

namespace
{
using Fill = RecordingGraphicsContext::Fill;

class LevelMeters : public ::testing::TestWithParam<float>
{
protected:
    float s() const { return GetParam(); }
};

/** The output meter as the product sets it up, at a scale, 60 x 200 px. */
struct ProductMeter
{
    explicit ProductMeter (float scale)
    {
        meter.setScale (scale);
        meter.useOutputMeterStyle();
        meter.setBounds (0, 0, 80, 200);
        meter.setVisible (true);

        for (int i = 0; i < 8; ++i)
            meter.setLevel (i, -100.0f);
    }

    float yOf (float level) const { return (18.0f - level) * (200.0f / 48.1f); }

    std::vector<Fill> paint() const
    {
        RecordingCanvas canvas (100, 220);
        const_cast<LevelMeterComponent&> (meter).paint (canvas.g);
        return canvas.context.fills;
    }

    LevelMeterComponent meter;
};

std::vector<Fill> fillsOfColour (const std::vector<Fill>& fills, juce::Colour colour)
{
    std::vector<Fill> result;
    std::copy_if (fills.begin(), fills.end(), std::back_inserter (result), [colour] (const Fill& f)
                  { return f.getColour() == colour; });
    return result;
}
} // namespace

INSTANTIATE_TEST_SUITE_P (Scales, LevelMeters, ::testing::Values (1.0f, 1.25f, 1.5f));

TEST (MeterBase, SetLevelGrowsTheArrayWithZerosAndStoresAtTheIndex)
{
    LevelMeterComponent meter;

    EXPECT_EQ (meter.setLevel (7, -12.0f), 0.0f);
    EXPECT_EQ (meter.getLevel (7), -12.0f);

    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (meter.getLevel (i), 0.0f) << i;

    // The previous value comes back; a negative index and a 0 past the end store nothing.
    EXPECT_EQ (meter.setLevel (7, -6.0f), -12.0f);
    EXPECT_EQ (meter.setLevel (-1, 5.0f), 0.0f);
    EXPECT_EQ (meter.setLevel (20, 0.0f), 0.0f);
    EXPECT_EQ (meter.setLevel (8, 3.0f), 0.0f);
    EXPECT_EQ (meter.getLevel (8), 3.0f);
    EXPECT_EQ (meter.getLevel (20), 0.0f);

    // A first write of 0 dB stores nothing, and the next level still lands at its own index.
    LevelMeterComponent fresh;
    fresh.setLevel (0, 0.0f);
    fresh.setLevel (1, -3.0f);
    EXPECT_EQ (fresh.getLevel (0), 0.0f);
    EXPECT_EQ (fresh.getLevel (1), -3.0f);
}

TEST (MeterBase, HeldPeaksHoldThenFallByAtMostPointZeroSevenFiveATick)
{
    LevelMeterComponent meter;
    meter.setLevel (0, 6.0f);
    meter.setLevel (1, -3.0f);
    meter.resetPeakHolds();

    meter.setLevel (0, 0.0f);
    meter.setLevel (1, -10.0f);

    struct Step
    {
        int ticks; // ticks run before the check
        float held;
    };

    const Step steps[] = { { 100, 6.0f }, { 1, 5.925f }, { 1, 5.85f }, { 78, 0.0f }, { 10, 0.0f } };

    for (const auto& step : steps)
    {
        for (int i = 0; i < step.ticks; ++i)
            meter.updatePeakHolds();

        EXPECT_NEAR (meter.getHeldPeak (0), step.held, 1.0e-4f);
        EXPECT_EQ (meter.getHeldPeak (1), -3.0f); // at or below 0 dB a held peak never falls
    }

    // A reset takes the current levels.
    meter.setLevel (0, -20.0f);
    meter.resetPeakHolds();
    EXPECT_EQ (meter.getHeldPeak (0), -20.0f);
    EXPECT_EQ (meter.getHeldPeak (1), -10.0f);

    // A level that is not a number leaves its held peak as it was.
    meter.setLevel (0, 3.0f);
    meter.updatePeakHolds();
    meter.setLevel (0, NAN);

    for (int i = 0; i < 200; ++i)
        meter.updatePeakHolds();

    EXPECT_EQ (meter.getHeldPeak (0), 3.0f);
}

TEST_P (LevelMeters, ColumnsStartAfterOnePixelGaps)
{
    ProductMeter product (s());

    // Narrow outer columns: 10 and 12 nominal pixels.
    const float widths[] = { 10, 12, 12, 10 };
    auto x = 0.0f;

    for (int column = 0; column < 4; ++column)
    {
        const auto range = product.meter.getColumn (column);
        EXPECT_FLOAT_EQ (range.getStart(), x) << column;
        EXPECT_EQ (range.getLength(), (float) (int) (widths[column] * s() + 0.5f)) << column;
        x += widths[column] * s() + 1.0f;
    }

    if (s() == 1.5f)
    {
        const float starts[] = { 0, 16, 35, 54 }, lengths[] = { 15, 18, 18, 15 };

        for (int column = 0; column < 4; ++column)
            EXPECT_EQ (product.meter.getColumn (column), juce::Range<float>::withStartAndLength (starts[column], lengths[column]));
    }

    // Without narrow outer bars the outer columns are the wide ones.
    LevelMeterComponent wide;
    wide.setScale (s());
    EXPECT_EQ (wide.getColumn (0).getLength(), (float) (int) (12 * s() + 0.5f));
    EXPECT_EQ (wide.getColumn (1).getLength(), (float) (int) (4 * s() + 0.5f));
}

TEST_P (LevelMeters, BarsAreLimitedToTheRangeAndMarkersOutsideItVanish)
{
    ProductMeter product (s());
    auto& meter = product.meter;
    const auto bar = juce::Colour (Palette::orange).withMultipliedSaturation (0.5f).withMultipliedBrightness (0.3f);

    meter.setLevel (0, 20.0f); // VU left above the range: a full bar
    meter.setLevel (2, 30.0f); // its held level above the range: no marker
    meter.setLevel (1, -6.0f); // VU right
    meter.setLevel (3, -3.0f); // and its held level

    const auto fills = product.paint();
    const auto bars = fillsOfColour (fills, bar);
    ASSERT_EQ (bars.size(), 2u);
    EXPECT_EQ (bars[0].getBounds(), juce::Rectangle<float> (0, 0, meter.getColumn (0).getLength(), 200));
    EXPECT_NEAR (bars[1].getBounds().getY(), product.yOf (-6.0f), 1.0e-3f);

    const auto markers = fillsOfColour (fills, juce::Colour (Palette::orange));
    ASSERT_EQ (markers.size(), 1u);
    EXPECT_NEAR (markers[0].getBounds().getY(), product.yOf (-3.0f), 1.0e-3f);
    EXPECT_NEAR (markers[0].getBounds().getHeight(), 2 * s(), 1.0e-3f);
    EXPECT_EQ (markers[0].getBounds().getX(), meter.getColumn (3).getStart());

    // Above an overload threshold the bar's top part and the marker turn to the over colour.
    meter.vuThreshold = 0.0;
    meter.setLevel (1, 6.0f);
    meter.setLevel (3, 9.0f);
    const auto over = fillsOfColour (product.paint(), juce::Colour (Palette::pink));
    ASSERT_EQ (over.size(), 3u); // VU left's top part, VU right's top part and its marker
    EXPECT_NEAR (over[1].getBounds().getY(), product.yOf (6.0f), 1.0e-3f);
    EXPECT_NEAR (over[1].getBounds().getBottom(), product.yOf (0.01f), 1.0e-3f);
}

TEST_P (LevelMeters, LevelsThatAreNotNumbersDrawNoBarOrMarker)
{
    ProductMeter product (s());
    auto& meter = product.meter;

    for (int i = 0; i < 8; ++i)
        meter.setLevel (i, NAN);

    meter.levelsChanged();

    for (const auto& fill : product.paint())
    {
        EXPECT_EQ (fill.getColour(), juce::Colour (Palette::darkGrey)) << fill.getBounds().toString();
        EXPECT_TRUE (std::isfinite (fill.getBounds().getY()));
    }
}

TEST_P (LevelMeters, ChangesRepaintOnlyTheStripsBetweenOldAndNewTopsAndTheMarkers)
{
    ProductMeter product (s());
    auto& meter = product.meter;
    meter.levelsChanged();
    auto& recorder = RepaintRecorder::installOn (meter);

    meter.setLevel (4, -10.0f); // peak left rises
    meter.levelsChanged();

    const auto column = meter.getColumn (1);
    const auto oldTop = 200.0f, newTop = product.yOf (-10.0f);
    ASSERT_EQ (recorder.areas.size(), 1u);
    EXPECT_EQ (recorder.areas[0], juce::Rectangle<float> (column.getStart(), newTop, column.getLength(), oldTop - newTop).getSmallestIntegerContainer());

    // A small step repaints a strip at least 2 x scale high, joined with the last strip.
    recorder.clear();
    meter.setLevel (4, -9.9f);
    meter.levelsChanged();
    const auto strip = juce::Rectangle<float> (column.getStart(), product.yOf (-9.9f), column.getLength(), 2.0f * s());
    ASSERT_EQ (recorder.areas.size(), 1u);
    EXPECT_EQ (recorder.areas[0], strip.getUnion ({ column.getStart(), newTop, column.getLength(), oldTop - newTop }).getSmallestIntegerContainer());

    // Nothing changed: nothing to repaint.
    recorder.clear();
    meter.levelsChanged();
    EXPECT_TRUE (recorder.areas.empty());

    // A held level that moves repaints its old and its new marker apart.
    meter.setLevel (7, -20.0f);
    meter.levelsChanged();
    recorder.clear();
    meter.setLevel (7, -5.0f);
    meter.levelsChanged();

    const auto marker = [&] (float level)
    { return juce::Rectangle<float> (meter.getColumn (2).getStart(), product.yOf (level), meter.getColumn (2).getLength(), 2.0f * s()).getSmallestIntegerContainer(); };
    EXPECT_EQ (recorder.areas, (std::vector<juce::Rectangle<int>> { marker (-20.0f), marker (-5.0f) }));
    EXPECT_EQ (recorder.wholeRepaints, 0);
}

TEST (LevelMeterComponent, RightClicksReachListenersUntilOneDeletesTheMeter)
{
    struct Listener : LevelMeterComponent::Listener
    {
        void levelMeterMenuRequested (LevelMeterComponent* meter, const juce::MouseEvent&) override
        {
            ++calls;

            if (deletes != nullptr)
                deletes->reset();
            else if (leaves)
                meter->removeListener (this);
        }

        int calls = 0;
        bool leaves = false;
        std::unique_ptr<LevelMeterComponent>* deletes = nullptr;
    };

    auto meter = std::make_unique<LevelMeterComponent>();
    Listener first, leaving, deleting;
    leaving.leaves = true;
    meter->addListener (&first);
    meter->addListener (&leaving);

    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    meter->mouseDown (MouseEvents::make (*meter, { 5, 5 }, right));
    meter->mouseDown (MouseEvents::make (*meter, { 5, 5 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    EXPECT_EQ (first.calls, 1);
    EXPECT_EQ (leaving.calls, 1);

    deleting.deletes = &meter;
    meter->addListener (&deleting);
    meter->mouseDown (MouseEvents::make (*meter, { 5, 5 }, right));
    EXPECT_EQ (meter, nullptr);
    EXPECT_EQ (deleting.calls, 1);
    EXPECT_EQ (first.calls, 1);
}

TEST_P (LevelMeters, ScaleLabelsEveryThirdDecibelAndLinesEveryOneOrTwo)
{
    struct Case
    {
        float minimum, maximum;
        int numLines, lineStep;
    };

    for (const auto& c : { Case { -30.0f, 18.0f, 48, 1 }, Case { -60.0f, 0.0f, 30, 2 } })
    {
        SCOPED_TRACE (c.minimum);
        LevelMeterScale scale;
        scale.setScale (s());
        scale.setRange (c.minimum, c.maximum);
        scale.setBounds (0, 0, 40, 220);
        scale.setVisible (true);
        EXPECT_EQ (scale.getLabelInterval(), 3);

        RecordingCanvas canvas (60, 240);
        scale.paint (canvas.g);

        const auto k = 200.0f / (c.maximum - c.minimum);
        // An outline is drawn in up to four strokes, and a line at a fraction of a pixel
        // shows two tops a pixel apart; lines lie at least 4 px apart.
        std::set<float> strokeTops;

        for (const auto& fill : fillsOfColour (canvas.context.fills, juce::Colour (0xff4c4c4c)))
            strokeTops.insert (fill.getBounds().getY());

        std::set<int> lineTops;
        auto lastTop = -100.0f;

        for (const auto top : strokeTops)
        {
            if (top > lastTop + 1.5f)
                lineTops.insert ((int) top);

            lastTop = top;
        }

        std::set<int> expectedTops;

        for (int i = 0; i < c.numLines; ++i)
            expectedTops.insert ((int) ((float) (i * c.lineStep) * k + 0.5f + 10.0f));

        EXPECT_EQ (lineTops, expectedTops);

        // Labels on every third whole decibel, right-aligned at their height. Runs are
        // matched at a label's baseline, as "-3" and "0" drawn in turn also read "-30".
        for (auto value = (int) c.minimum; value <= (int) c.maximum; ++value)
        {
            const auto y = (int) (10.0f - ((float) value * k - 0.5f) + c.maximum * k);
            const auto baseline = (float) (y + (int) (4 * s() + 0.5f));
            std::vector<std::vector<RecordingGraphicsContext::Glyph>> atBaseline;

            for (auto& run : findTextRuns (canvas.context, juce::String (value)))
                if (run.front().origin.y == baseline)
                    atBaseline.push_back (run);

            ASSERT_EQ (atBaseline.size(), value % 3 == 0 ? 1u : 0u) << value;

            if (! atBaseline.empty())
            {
                const auto& label = atBaseline.front();
                const auto right = label.back().origin.x + label.back().font.getStringWidthFloat (juce::String (value).getLastCharacters (1));
                EXPECT_NEAR (right, 40.0f - (float) (int) (8 * s() + 0.5f), 0.5f) << value;
                EXPECT_FLOAT_EQ (label.front().font.getHeight(), 14.0f * s());
                EXPECT_EQ (label.front().font.getTypefacePtr().get(), FontRegistry::getSemiboldTypeface().get());
            }
        }
    }
}

TEST (LevelMeterScale, LabelIntervalBelowOneCountsAsOne)
{
    LevelMeterScale scale;

    for (const auto& [given, stored] : { std::pair { 0, 1 }, { -4, 1 }, { 6, 6 } })
    {
        scale.setLabelInterval (given);
        EXPECT_EQ (scale.getLabelInterval(), stored);
    }

    // An empty range paints nothing rather than dividing by zero.
    scale.setRange (0.0f, 0.0f);
    scale.setBounds (0, 0, 40, 100);
    scale.setVisible (true);
    RecordingCanvas canvas (60, 120);
    scale.paint (canvas.g);
    EXPECT_TRUE (canvas.context.fills.empty());
}

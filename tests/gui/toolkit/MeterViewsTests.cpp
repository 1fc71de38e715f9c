/*
 * Sets up single meter views with fixed sizes, ranges and levels, then checks the texts, geometry,
 * colours and repaint areas that come out. Many tests run a table of cases and build a new view
 * for each, so no state passes from one case to the next. Drawing is checked by painting a view
 * into a recording canvas and searching its fills and text runs, repaints by a recorder installed
 * on the view. Sizes are mostly chosen to give round pixels per decibel, so the expected
 * rectangles can be worked out by hand.
 */
#include <gtest/gtest.h>

#include "common/MouseEvents.h"
#include "common/RepaintRecorder.h"
#include "common/TextRuns.h"
#include "gui/toolkit/fonts/FontRegistry.h"
#include "gui/toolkit/meters/views/CaptionClickBackground.h"
#include "gui/toolkit/meters/views/DecibelScale.h"
#include "gui/toolkit/meters/views/GRMeter.h"
#include "gui/toolkit/meters/views/LevelDistributionMeter.h"
#include "gui/toolkit/meters/views/LevelReadout.h"
#include "gui/toolkit/meters/views/LoudnessMeter.h"
#include "gui/toolkit/meters/views/LoudnessScale.h"
#include "gui/toolkit/meters/views/NeedleMeter.h"
#include "gui/toolkit/meters/views/PeakReadout.h"
#include "gui/toolkit/meters/views/StepperCaption.h"

#include <cmath>
#include <limits>
#include <memory>

using Bounds = juce::Rectangle<int>;
using Area = juce::Rectangle<float>;

namespace
{
using Canvas = std::unique_ptr<RecordingCanvas>;

/** What a view draws, painted on its own. */
Canvas paintView (juce::Component& view)
{
    // A canvas needs at least one pixel each way, even for a view without bounds. Since paint is
    // called directly, child components are not drawn.
    auto canvas = std::make_unique<RecordingCanvas> (juce::jmax (1, view.getWidth()), juce::jmax (1, view.getHeight()));
    view.paint (canvas->g);
    return canvas;
}

// True when at least one run of recorded glyphs matches the text, wherever it was drawn.
bool draws (const Canvas& canvas, const juce::String& text)
{
    return ! findTextRuns (canvas->context, text).empty();
}

// Counts the calls without keeping the index, because a click can notify without changing the
// mode.
struct ViewModeListener : MeterBackground::Listener
{
    void meterModeChanged (MeterBackground*) override { ++changes; }
    void meterAltClicked (MeterBackground*) override { ++altClicks; }

    int changes = 0, altClicks = 0;
};

/** A peak readout whose clock the test sets. */
struct ClockedPeakReadout : PeakReadout
{
    // Adding to resetTime makes the time since the reset exactly `elapsed`, whatever the real
    // clock says, so no test has to wait.
    juce::uint32 getMilliseconds() const override { return resetTime + elapsed; }

    juce::uint32 elapsed = 0;
};
} // namespace

TEST (MeterViews, ReadoutTexts)
{
    struct Case
    {
        float level;
        bool relative;
        float reference;
        const char *levelText, *peakText;
    };

    const auto nan = std::numeric_limits<float>::quiet_NaN();
    // Relative levels are shown as level minus reference: -12 - (-18) = 6.0. For silence and NaN
    // the two readouts differ: the level shows dots and the peak nothing.
    const Case cases[] = {
        { -12.34f, false, 0.0f, "-12.3", "-12.3" },
        { -0.04f, false, 0.0f, "0.0", "0.0" }, // never "-0.0"
        { -160.0f, false, 0.0f, "...", "" }, // silence
        { nan, false, 0.0f, "...", "" },
        { -12.0f, true, -18.0f, "6.0", "6.0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.level);
        LevelReadout level;
        PeakReadout peak;
        level.relative = peak.relative = c.relative;
        level.reference = peak.reference = c.reference;
        level.setLevel (0, c.level);
        peak.setLevel (0, c.level);
        EXPECT_EQ (level.getShownText(), c.levelText);
        EXPECT_EQ (peak.getShownText(), c.peakText);
    }

    // Bold 24 x scale, with the caption in bold 13 x scale.
    LevelReadout level;
    level.setScale (1.5f);
    level.setBounds (0, 0, 150, 90);
    level.caption = "RMS";
    level.setLevel (0, -9.5f);
    const auto canvas = paintView (level);
    const auto number = findTextRuns (canvas->context, "-9.5");
    const auto caption = findTextRuns (canvas->context, "RMS");
    // The counts are asserted before the runs are indexed, since [0][0] on an empty result would
    // be undefined behaviour.
    ASSERT_EQ (number.size(), 1u);
    ASSERT_EQ (caption.size(), 1u);
    EXPECT_FLOAT_EQ (number[0][0].font.getHeight(), 36.0f);
    EXPECT_EQ (number[0][0].font.getTypefacePtr(), FontRegistry::getBoldTypeface());
    EXPECT_FLOAT_EQ (caption[0][0].font.getHeight(), 19.5f);
}

TEST (MeterViews, ReadoutsRepaintOnlyTheirNumberAndOnlyWhenItChanges)
{
    LevelReadout level;
    PeakReadout peak;
    // Keeps all three values below the threshold, so the number's colour stays the same and only a
    // new text can call for a repaint.
    peak.peakThreshold = 0.0;

    // The list's type is spelled out because the two pointers have different types, and a plain
    // braced list could not deduce a common base.
    for (auto* readout : std::initializer_list<MeterBase*> { &level, &peak })
    {
        readout->setScale (1.5f);
        readout->setBounds (0, 0, 150, 90);
        // JUCE drops repaint requests of an invisible component, so without this the recorders
        // would stay empty.
        readout->setVisible (true);
    }

    // Installed after the setup, so that the repaints caused by scale, bounds and visibility are
    // not counted.
    auto& levelRepaints = RepaintRecorder::installOn (level);
    auto& peakRepaints = RepaintRecorder::installOn (peak);

    for (const auto value : { -10.0f, -10.01f, -11.0f })
    {
        level.setLevel (0, value);
        peak.setLevel (0, value);
        level.levelsChanged();
        peak.levelsChanged();
    }

    // -10.01 shows as -10.0 again: two repaints, not three.
    const Bounds levelNumber (11, 5, 128, 26), peakNumber (11, 0, 128, 54);
    // The first entry comes from -10.0 and the second from -11.0. Each area leaves 11 px free on
    // both sides: 11 + 128 + 11 = 150.
    EXPECT_EQ (levelRepaints.areas, std::vector<Bounds> ({ levelNumber, levelNumber }));
    EXPECT_EQ (peakRepaints.areas, std::vector<Bounds> ({ peakNumber, peakNumber }));
    EXPECT_EQ (levelRepaints.wholeRepaints + peakRepaints.wholeRepaints, 0);
    EXPECT_EQ (level.getLastDirtyArea(), levelNumber);
}

TEST (MeterViews, PeakReadoutTurnsToTheOverColourAfterSettling)
{
    struct Case
    {
        juce::uint32 elapsedMs;
        float level;
        bool vu;
        bool over;
    };

    // The limit is 0 dB, or 6 dB with the VU threshold, so 3 dB is over by the first and not by
    // the second. The first two rows differ just in time: the same 3 dB is ignored at 100 ms and
    // shown at 200 ms.
    const Case cases[] = {
        { 100, 3.0f, false, false }, // still settling
        { 200, 3.0f, false, true },
        { 1000, 0.005f, false, false }, // within 0.01 dB of the threshold
        { 1000, 0.02f, false, true },
        { 1000, 3.0f, true, false }, // the VU threshold is higher
        { 1000, 7.0f, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.elapsedMs) + " " + juce::String (c.level));
        ClockedPeakReadout peak;
        peak.textColour = juce::Colours::white;
        peak.peakOverColour = juce::Colours::red;
        peak.peakThreshold = 0.0;
        peak.vuThreshold = 6.0;
        peak.usesVuThreshold = c.vu;
        // Set before the level, so that the clock already gives this case's time when the level
        // arrives.
        peak.elapsed = c.elapsedMs;
        peak.setLevel (0, c.level);
        EXPECT_EQ (peak.getNumberColour(), c.over ? juce::Colours::red : juce::Colours::white);
    }
}

TEST (MeterViews, StepperCaptionSignsFollowThePointerAndStopAtTheEnds)
{
    struct Case
    {
        int mode;
        bool upperHalf, hovered;
        const char* sign;
    };

    // The upper half offers the step back and the lower half the step forward. An empty sign means
    // there is no such step, or that the pointer is not over the caption.
    const Case cases[] = {
        { 1, true, true, "-" },
        { 0, true, true, "" }, // the first mode: nothing before it
        { 2, false, true, "+" },
        { 3, false, true, "" }, // the last of four
        { 1, false, false, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.mode) + (c.upperHalf ? " upper" : " lower"));
        StepperCaption caption;
        caption.setScale (1.25f);
        caption.setBounds (0, 0, 120, 60);
        caption.setModeNames ({ "VU", "PPM", "K-14", "K-20" });
        caption.setModeIndex (c.mode);

        // Without a move the view has no pointer position, which is the unhovered case. With a
        // height of 60 the halves meet at 30, so 10 and 50 lie well inside them.
        if (c.hovered)
            caption.mouseMove (MouseEvents::make (caption, { 5.0f, c.upperHalf ? 10.0f : 50.0f }));

        EXPECT_EQ (caption.getHoverSign(), c.sign);

        const auto canvas = paintView (caption);
        EXPECT_TRUE (draws (canvas, caption.getModeNames()[c.mode]));
        std::vector<std::vector<RecordingGraphicsContext::Glyph>> signs;

        // A mode name such as K-14 holds a minus too, so a sign is recognised by its font height,
        // 19 x 1.25 = 23.75.
        for (const auto& run : findTextRuns (canvas->context, c.upperHalf ? "-" : "+"))
            if (run[0].font.getHeight() == 19.0f * 1.25f)
                signs.push_back (run);

        ASSERT_EQ (signs.size(), juce::String (c.sign).isEmpty() ? 0u : 1u);

        if (! signs.empty())
        {
            // The origin is the glyph's baseline: 23.75 rounds to 24 for the upper sign, and 13.75
            // rounds to 14, which puts the lower one at 46.
            EXPECT_NEAR (signs[0][0].origin.y, c.upperHalf ? 24.0f : 60.0f - 14.0f, 0.01f); // round (19 s), H - round (11 s)
        }
    }

    // A move repaints only the two small squares of the signs.
    StepperCaption caption;
    caption.setBounds (0, 0, 120, 60);
    caption.setVisible (true);
    auto& repaints = RepaintRecorder::installOn (caption);
    caption.mouseMove (MouseEvents::make (caption, { 5.0f, 50.0f }));
    // Both squares are expected although the pointer is in the lower half: a move may have to
    // remove one sign as well as draw the other.
    EXPECT_EQ (repaints.areas, std::vector<Bounds> ({ { 8, 10, 10, 10 }, { 8, 40, 10, 10 } }));
}

TEST (MeterViews, CaptionClickBackgroundTellsInItsCaptionAndStepsBelow)
{
    struct Case
    {
        float y;
        juce::ModifierKeys mods;
        int mode, changes, altClicks;
    };

    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    // The strip's end is exclusive: 29 still lies in it and 30 does not. Inside it a plain click
    // notifies with the mode still at 2, while an Alt click is counted apart and does not count as
    // a change.
    const Case cases[] = {
        { 10.0f, left, 2, 1, 0 }, // in the caption strip (30 px at 1.25): told, not stepped
        { 29.0f, left, 2, 1, 0 },
        { 30.0f, left, 0, 1, 0 }, // below it: stepped, wrapping from the last of three
        { 10.0f, left.withFlags (juce::ModifierKeys::altModifier), 2, 0, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.y);
        CaptionClickBackground background;
        background.setScale (1.25f);
        background.setBounds (0, 0, 200, 80);
        background.setModeNames ({ "A", "B", "C" });
        background.setModeIndex (2);
        ViewModeListener listener;
        background.addListener (&listener);

        // The press alone decides, so no release is sent.
        background.mouseDown (MouseEvents::make (background, { 50.0f, c.y }, c.mods));
        EXPECT_EQ (background.getModeIndex(), c.mode);
        EXPECT_EQ (listener.changes, c.changes);
        EXPECT_EQ (listener.altClicks, c.altClicks);
        // The listener is declared after the background and is destroyed first, so it is taken off
        // while both still exist.
        background.removeListener (&listener);
    }
}

TEST (MeterViews, NeedleScaleAndAngles)
{
    // Splits the marks into labelled values and the dots between them, keeping their order, so
    // that each set can be compared as a plain list.
    const auto marks = [] (float span, bool labelled)
    {
        std::vector<float> values;

        for (const auto& mark : NeedleMeter::getScaleMarks (span))
            if (mark.labelled == labelled)
                values.push_back (mark.value);

        return values;
    };

    // Span 18 has a label every 6 and a dot halfway between. Span 9.5 is treated as 9, with two
    // dots between labels 3 apart. Span 5 has no marks at all.
    EXPECT_EQ (marks (18.0f, true), std::vector<float> ({ 0.0f, 6.0f, 12.0f, 18.0f }));
    EXPECT_EQ (marks (18.0f, false), std::vector<float> ({ 3.0f, 9.0f, 15.0f }));
    EXPECT_EQ (marks (2.0f, false), std::vector<float> ({ 0.5f, 1.5f }));
    EXPECT_EQ (marks (9.5f, false), std::vector<float> ({ 1.0f, 2.0f, 4.0f, 5.0f, 7.0f, 8.0f })); // by the whole part
    EXPECT_TRUE (NeedleMeter::getScaleMarks (5.0f).empty());

    NeedleMeter needle;
    needle.setRange (0.0f, 18.0f);
    needle.setBounds (0, 0, 200, 120);
    // The 18 units share 90 degrees, so each is worth 5: 45 + 9 x 5 = 90. By that rule 40 would
    // give 245 and -3 would give 30, but both are held at the ends of the travel.
    EXPECT_FLOAT_EQ (needle.angleOf (0.0f), 45.0f);
    EXPECT_FLOAT_EQ (needle.angleOf (9.0f), 90.0f);
    EXPECT_FLOAT_EQ (needle.angleOf (40.0f), 135.0f); // at most 90 degrees of travel
    EXPECT_FLOAT_EQ (needle.angleOf (-3.0f), 45.0f);

    // Straight up at mid scale; the minimum to the right, or to the left mirrored.
    const auto pivot = needle.getPivot();
    // The second argument is a fraction of the radius, so 1 is the far end. y grows downward,
    // which is why straight up means pivot.y minus the radius.
    EXPECT_NEAR (needle.pointAt (9.0f, 1.0f).x, pivot.x, 0.001f);
    EXPECT_NEAR (needle.pointAt (9.0f, 1.0f).y, pivot.y - needle.getRadius(), 0.001f);
    EXPECT_GT (needle.pointAt (0.0f, 1.0f).x, pivot.x);
    needle.mirrorHorizontally = true;
    EXPECT_LT (needle.pointAt (0.0f, 1.0f).x, pivot.x);

    // The labels are drawn, the dots half transparent.
    const auto canvas = paintView (needle);

    for (const auto* label : { "0", "6", "12", "18" })
        EXPECT_TRUE (draws (canvas, label)) << label;

    int dots = 0;

    // Half of 255 is no whole number, so the alpha may come out as 127 or 128 and both are
    // accepted. The three dots are those at 3, 9 and 15.
    for (const auto& fill : canvas->context.fills)
        dots += fill.getColour().getAlpha() == 0x7f || fill.getColour().getAlpha() == 0x80 ? 1 : 0;

    EXPECT_EQ (dots, 3);
}

TEST (MeterViews, DecibelScaleSpacingByPixelsPerDecibel)
{
    struct Case
    {
        float span;
        int height;
        float scale;
        int labelStep, subTicks;
    };

    // Pixels per decibel are height / span, and what is to spare is that less 14 x scale: 480 / 24
    // - 14 = 6, 250 / 5 - 14 = 36. Where a decibel has less than 14 x scale, the label step
    // doubles from 3 to 6.
    const Case cases[] = {
        { 24.0f, 480, 1.0f, 3, 0 }, // 20 px a decibel: 6 to spare, too few for sub-ticks
        { 24.0f, 240, 1.0f, 6, 0 }, // 10 px: every second label
        { 24.0f, 480, 1.5f, 6, 0 }, // 20 px is below 14 x 1.5
        { 5.0f, 250, 1.0f, 1, 4 }, // odd span, 50 px: 36 to spare
        { 10.0f, 300, 1.0f, 2, 2 }, // even span, 30 px: 16 to spare
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.span) + " " + juce::String (c.height) + " " + juce::String (c.scale));
        DecibelScale scale;
        scale.setScale (c.scale);
        // The range ends at 0, so the span alone sets the pixels per decibel.
        scale.setRange (-c.span, 0.0f);
        scale.setBounds (0, 0, 60, c.height);
        EXPECT_EQ (scale.getLabelStep(), c.labelStep);
        EXPECT_EQ (scale.getSubTicksPerDecibel(), c.subTicks);
    }

    // Labels from the maximum down; the bottom one only while its baseline stays inside.
    DecibelScale scale;
    scale.setRange (-24.0f, 0.0f);
    scale.setBounds (0, 0, 60, 480);
    const auto canvas = paintView (scale);

    // The size and range are those of the first case, so the step is 3 and -21 is the last label
    // above the bottom value.
    for (const auto* label : { "0", "-3", "-12", "-21" })
        EXPECT_TRUE (draws (canvas, label)) << label;

    EXPECT_FALSE (draws (canvas, "-24")) << "its baseline lies below the bottom edge";
}

TEST (MeterViews, GainReductionBarsReachDownByTheReduction)
{
    GRMeter meter;
    meter.setBounds (0, 0, 42, 260);
    // The two tens are the space above and below the bars: 260 - 10 - 10 = 240 px for 24 dB.
    meter.setLayoutValues (0.0f, 10.0f, 0.0f, 10.0f);
    meter.setRange (-24.0f, 0.0f); // 10 px a decibel

    // A reduction is given as a positive level. The bar hangs from the top at y = 10 and grows by
    // 10 px a decibel, so 6 dB make 60 px; 30 dB would make 300 and are cut to 240.
    meter.setLevel (0, 6.0f);
    EXPECT_EQ (meter.getBar (0), Area (0.0f, 10.0f, 42.0f, 60.0f));

    meter.setLevel (0, 30.0f); // beyond the range: cut at the bottom
    EXPECT_EQ (meter.getBar (0), Area (0.0f, 10.0f, 42.0f, 240.0f));

    meter.setLevel (0, -2.0f); // a gain: no bar
    EXPECT_TRUE (meter.getBar (0).isEmpty());

    // Dual: two columns 2 px apart.
    meter.dual = true;
    meter.setLevel (0, 3.0f);
    meter.setLevel (1, 5.0f);
    // Each column is (42 - 2) / 2 = 20 px wide, so the second starts at 20 + 2 = 22.
    EXPECT_EQ (meter.getBar (0), Area (0.0f, 10.0f, 20.0f, 30.0f));
    EXPECT_EQ (meter.getBar (1), Area (22.0f, 10.0f, 20.0f, 50.0f));

    // The bar dimmed, the marker at its end in the full colour.
    meter.barColour = juce::Colours::orange;
    const auto canvas = paintView (meter);
    const auto& fills = canvas->context.fills;
    // One fill comes first, then the bar and marker of the first column, which leaves two for the
    // second. The indices below rely on this order.
    ASSERT_EQ (fills.size(), 5u);
    EXPECT_EQ (fills[1].getColour(), juce::Colours::orange.withMultipliedBrightness (0.3f));
    // The 3 dB bar ends at 10 + 30 = 40, and the 4 px marker lies inside it, from 36 to 40.
    EXPECT_EQ (fills[2].getBounds(), Area (0.0f, 36.0f, 20.0f, 4.0f));
    EXPECT_EQ (fills[2].getColour(), juce::Colours::orange);
}

TEST (MeterViews, LevelDistributionDrawsSharesAboveOnePercent)
{
    LevelDistributionMeter meter;
    meter.setBounds (0, 0, 100, 200);
    meter.setRange (-20.0f, 0.0f); // 10 px a decibel

    // Shares are filed by whole decibel. A NaN share, or a decibel outside the table, must leave
    // nothing to draw.
    meter.setShare (-10, 0.5f);
    meter.setShare (-5, 0.01f);
    meter.setShare (-6, std::numeric_limits<float>::quiet_NaN());
    meter.setShare (-71, 1.0f); // outside the table
    meter.setShare (-3, 3.0f); // limited to 1

    // -10 dB lies 100 px down, and the 8 px bar is centred on it, from 96 to 104. Half of the 100
    // px width is 50, centred from 25.
    EXPECT_EQ (meter.getBar (-10), Area (25.0f, 96.0f, 50.0f, 8.0f));
    // A share of exactly one percent is not enough for a bar.
    EXPECT_TRUE (meter.getBar (-5).isEmpty());
    EXPECT_TRUE (meter.getBar (-6).isEmpty());
    EXPECT_EQ (meter.getShare (-71), 0.0f);
    EXPECT_EQ (meter.getBar (-3).getWidth(), 100.0f);
    // Just the bars at -10 and -3 are painted; empty ones add no fill, and neither does a
    // background.
    EXPECT_EQ (paintView (meter)->context.fills.size(), 2u);
}

TEST (MeterViews, LoudnessScaleLabelSets)
{
    // The steps are uneven, as from -12 to -16, so a set cannot be computed from its ends. The
    // flag chooses another set for the same mode, here one that reaches above 0.
    EXPECT_EQ (LoudnessScale::getLabels (0, false), juce::Array<int> ({ 0, -3, -6, -9, -12, -16, -18, -21, -24, -27, -30 }));
    EXPECT_EQ (LoudnessScale::getLabels (0, true), juce::Array<int> ({ 9, 6, 3, 0, -3, -6, -9, -12, -15, -18 }));
    EXPECT_EQ (LoudnessScale::getLabels (4, true).getFirst(), 24);
    EXPECT_EQ (LoudnessScale::getLabels (9, false), LoudnessScale::getLabels (0, false)) << "an unknown mode is mode 0";

    const auto mode5 = LoudnessScale::getLabels (5, false);
    // The 1000 follows -40, the lowest real label, so the last entry must not be taken for the
    // bottom of the scale.
    EXPECT_EQ (mode5.size(), 15);
    EXPECT_EQ (mode5[13], -40);
    EXPECT_EQ (mode5.getLast(), 1000);

    // Only labels inside the range are drawn: never the 1000 that ends a set.
    LoudnessScale scale;
    scale.mode = 5;
    scale.setRange (-60.0f, 0.0f);
    scale.setBounds (0, 0, 50, 300);
    const auto canvas = paintView (scale);
    // Both labels lie within -60 .. 0, while 1000 is above the maximum and is left out.
    EXPECT_TRUE (draws (canvas, "-14"));
    EXPECT_TRUE (draws (canvas, "-40"));
    EXPECT_FALSE (draws (canvas, "1000"));
}

TEST (MeterViews, LoudnessCaptionsOnlyWhereTheyFit)
{
    LoudnessMeter meter;
    meter.setBounds (0, 0, 60, 240);
    // Level 2 is where the range bar starts, and level 3 is its length. The negative -8 counts as
    // 8, so the bar runs from -23 up to -15.
    meter.setLevel (2, -23.0f);
    meter.setLevel (3, -8.0f); // the range runs up by its magnitude

    meter.setLayoutValues (0.0f, 10.0f, 0.0f, 26.0f);
    // The last layout value is the space below the bars: 26 px hold the captions, the 4 px set
    // further down do not.
    auto canvas = paintView (meter);
    EXPECT_TRUE (draws (canvas, "LU"));
    EXPECT_TRUE (draws (canvas, "LRA"));

    // The range bar from -23 to -15 dB on -40 .. 0 (5.1 px a decibel).
    const auto column = meter.getRangeColumn();
    EXPECT_EQ (column, juce::Range<float> (23.0f, 35.0f));
    bool rangeBar = false;

    // 240 - 10 - 26 = 204 px for 40 dB gives 5.1 px a decibel, so 8 dB are 40.8 px. The height is
    // compared with a tolerance because it comes from float arithmetic; the left edge tells this
    // bar from the other fills.
    for (const auto& fill : canvas->context.fills)
        rangeBar = rangeBar || (fill.getBounds().getX() == 23.0f && std::abs (fill.getBounds().getHeight() - 8.0f * 204.0f / 40.0f) < 0.01f);

    EXPECT_TRUE (rangeBar);

    meter.setLayoutValues (0.0f, 10.0f, 0.0f, 4.0f);
    // Painted into a new canvas, as the earlier one still holds the captions it recorded.
    canvas = paintView (meter);
    EXPECT_FALSE (draws (canvas, "LU"));
    EXPECT_FALSE (draws (canvas, "LRA"));
}

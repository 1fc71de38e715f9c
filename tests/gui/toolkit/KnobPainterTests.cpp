/*
 * Checks how the look paints and lays out sliders at three scales, mostly by comparing results
 * with numbers worked out here from the scale. Knobs are painted into a software image where
 * colours on the ring are sampled by angle, or into a recording canvas where the glyphs and fills
 * are examined. The fixture's slider serves the knob painting tests, while tests that need other
 * slider styles make their own probe with the same look. Sizes derived from the scale are cut to
 * whole pixels, so the expected values must be cut the same way.
 */
#include <gtest/gtest.h>

#include "common/RecordingGraphicsContext.h"
#include "gui/toolkit/fonts/FontRegistry.h"
#include "gui/toolkit/looks/LookAndFeelCustom.h"

#include <cmath>

namespace
{
class KnobPainter : public ::testing::TestWithParam<float>
{
protected:
    KnobPainter()
    {
        look.scale = GetParam();
        slider.setLookAndFeel (&look);
        slider.setRange (0.0, 1.0);
        slider.setSize (200, 200);
    }

    float s() const { return GetParam(); }

    // Declared before the slider so that it is destroyed after it: the slider still refers to this
    // look when its own destructor runs.
    LookAndFeelCustom look;
    juce::Slider slider { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox };
};

// A stretch of the ring. The knob turns from -140 to 140 degrees, so a value v from 0 to 1 sits at
// -140 + 280 * v; 0.75 gives 70.
struct Span
{
    float from, to; // degrees clockwise from 12 o'clock, from <= to

    // Both ends are excluded, and a margin above zero shrinks the span from each side. nearEdge
    // includes its limits and looks at both sides of each end.
    bool holds (float angle, float margin) const { return angle > from + margin && angle < to - margin; }
    bool nearEdge (float angle, float margin) const { return std::abs (angle - from) <= margin || std::abs (angle - to) <= margin; }
};

/** The colour in the middle of the knob's ring at an angle, for a 200 px knob at the origin. */
juce::Colour ringColourAt (const juce::Image& image, float scale, float degrees)
{
    // The gap around the ring is cut to whole pixels before use: 4, 5 and 6 px at the scales 1,
    // 1.25 and 1.5, which gives outer radii of 96, 95 and 94.
    const auto gap = (float) (int) (4.5f * scale);
    const auto radius = (200.0f - 2.0f * gap) * 0.5f;
    // The ring reaches from 0.87 of the radius to the full radius, so the sample is taken halfway,
    // far from both blended edges. At scale 1 that is 89.76 px from the centre.
    const auto middle = radius * (1.0f + 0.87f) * 0.5f;
    const auto radians = juce::degreesToRadians (degrees);
    // Angle 0 points up and y grows downwards, hence sine for x and a subtracted cosine for y. At
    // scale 1, angle 0 reads pixel (100, 10).
    return image.getPixelAt ((int) std::floor (100.0f + middle * std::sin (radians)),
                             (int) std::floor (100.0f - middle * std::cos (radians)));
}
} // namespace

INSTANTIATE_TEST_SUITE_P (Scales, KnobPainter, ::testing::Values (1.0f, 1.25f, 1.5f));

TEST_P (KnobPainter, ValueArcAndPointerCoverTheirSpansOnTheRing)
{
    struct Case
    {
        int mode;
        double value;
        bool hasArc;
        Span arc, pointer;
    };

    // The pointer covers 4 degrees on each side of the value's angle, cut off at the ends of the
    // turn. The arc runs to that angle from the left end in mode 0, from the right end in mode 1
    // and from the middle in mode 2; mode 7 has none. An arc of no length counts as absent, as
    // with mode 1 at value 1.
    const Case cases[] = {
        { 0, 0.0, false, {}, { -140, -136 } },
        { 0, 0.5, true, { -140, 0 }, { -4, 4 } },
        { 0, 1.0, true, { -140, 140 }, { 136, 140 } },
        { 1, 1.0, false, {}, { 136, 140 } },
        { 1, 0.0, true, { -140, 140 }, { -140, -136 } },
        { 1, 0.75, true, { 70, 140 }, { 66, 74 } },
        { 2, 0.5, false, {}, { -4, 4 } },
        { 2, 0.25, true, { -70, 0 }, { -74, -66 } },
        { 2, 0.75, true, { 0, 70 }, { 66, 74 } },
        { 7, 0.25, false, {}, { -74, -66 } },
    };

    const auto pointerColour = slider.findColour (juce::Slider::rotarySliderFillColourId);
    const auto arcColour = pointerColour.withBrightness (0.38f).withMultipliedSaturation (0.48f);
    const auto trackColour = slider.findColour (juce::Slider::trackColourId);

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("mode " + juce::String (c.mode) + " value " + juce::String (c.value));
        slider.setValue (c.value, juce::dontSendNotification);

        // A new cleared image for each case, so no pointer or arc of the case before can be
        // sampled.
        juce::Image image (juce::Image::ARGB, 200, 200, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        look.drawKnob (g, 0, 0, 200, 200, slider, c.mode);

        for (float angle = -138.0f; angle <= 138.0f; angle += 2.0f)
        {
            // Pixels at an edge blend two colours and would match neither. At scale 1, 1.5 degrees
            // is about 2.4 px along the middle of the ring.
            if (c.pointer.nearEdge (angle, 1.5f) || (c.hasArc && c.arc.nearEdge (angle, 1.5f)))
                continue;

            // The pointer is asked first because it lies over the arc: in mode 0 at 0.5 both cover
            // -4 to 0 degrees, and the pointer's colour must show.
            const auto expected = c.pointer.holds (angle, 0.0f)           ? pointerColour
                                  : c.hasArc && c.arc.holds (angle, 0.0f) ? arcColour
                                                                          : trackColour;
            EXPECT_EQ (ringColourAt (image, s(), angle), expected) << "at " << angle << " degrees";
        }
    }
}

TEST_P (KnobPainter, ValuesOutsideTheRangeAreLimitedAndPaintAtOnce)
{
    // JUCE's arc builder steps through the angle: an unlimited value of 1e7 would take hours.
    slider.setRange (0.0, 1.0e7);
    // This value is within the slider's own range but far above 1, where the knob's turn ends. The
    // painter has to limit it, which puts the pointer at 136 to 140 degrees, where the sample at
    // 138 finds it.
    slider.setValue (1.0e7, juce::dontSendNotification);

    juce::Image image (juce::Image::ARGB, 200, 200, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    look.drawKnob (g, 0, 0, 200, 200, slider, LookAndFeelCustom::arcFromLeft);

    EXPECT_EQ (ringColourAt (image, s(), 138.0f), slider.findColour (juce::Slider::rotarySliderFillColourId));
}

TEST_P (KnobPainter, CaptionSitsAboveTheCentreByAnOffsetScaledTwice)
{
    struct Expected
    {
        float scale;
        int oneLine, twoLines;
    };

    // Baseline offsets from the box's centre at y = 100; for two lines it is the baseline of the
    // first. They grow faster than the scale: at 1.5 one line moves up 15 px, where scaling 6 once
    // would give 9.
    const Expected table[] = { { 1.0f, -6, -30 }, { 1.25f, -10, -48 }, { 1.5f, -15, -69 } };
    // The result is dereferenced at once, so each scale the suite is run with must have a row in
    // the table.
    const auto& e = *std::find_if (std::begin (table), std::end (table), [this] (auto& row)
                                   { return row.scale == s(); });

    for (const auto& [name, offset] : { std::pair<const char*, int> { "Gain", e.oneLine }, { "Wear\nlevel", e.twoLines } })
    {
        SCOPED_TRACE (name);
        slider.setName (name);
        RecordingCanvas canvas (200, 200);
        look.drawKnob (canvas.g, 0, 0, 200, 200, slider, LookAndFeelCustom::arcFromLeft);

        const auto text = canvas.context.findText (name);
        ASSERT_FALSE (text.empty());
        EXPECT_FLOAT_EQ (text.front().origin.y, (float) (100 + offset));
        EXPECT_FLOAT_EQ (text.front().font.getHeight(), 17.0f * s());
        EXPECT_EQ (text.front().font.getTypefacePtr().get(), FontRegistry::getBoldTypeface().get());
        EXPECT_EQ (text.front().colour, slider.findColour (juce::Slider::thumbColourId));

        // Measures from the first glyph's origin to the end of the last glyph, whose own width has
        // to be added. With two lines this takes the left end of the first and the right end of
        // the last.
        const auto width = text.back().origin.x + text.back().font.getStringWidthFloat (juce::String (name).getLastCharacters (1)) - text.front().origin.x;
        EXPECT_NEAR (text.front().origin.x + width * 0.5f, 100.0f, 1.0f);
    }
}

TEST_P (KnobPainter, TinyBoxesDrawWithoutFailing)
{
    // Boxes smaller than the gaps around the ring: 9 px less two gaps of 6 at scale 1.5 is below
    // zero. Such a size must not turn into a shape wider than the canvas.
    for (const auto size : { 0, 3, 9 })
    {
        RecordingCanvas canvas (20, 20);
        look.drawKnob (canvas.g, 0, 0, size, size, slider, LookAndFeelCustom::arcFromLeft);

        for (const auto& fill : canvas.context.fills)
            EXPECT_FALSE (fill.getBounds().getWidth() > 20.0f);
    }
}

TEST_P (KnobPainter, ThumbRadiusTextBoxAndLayout)
{
    const auto thumb = (int) (8.5f * s());
    EXPECT_EQ (look.getSliderThumbRadius (slider), thumb);

    struct Case
    {
        const char* what;
        juce::Slider::SliderStyle style;
        juce::Slider::TextEntryBoxPosition position;
        int width, height;
        juce::Rectangle<int> box, bounds;
    };

    // The box width is cut to 64, 80 or 96 px at the three scales. A box beside or below the
    // slider starts at 0.59 of the height it leaves free: with 150 px and a 20 px box, 0.59 * 130
    // gives y = 76. A box below a knob takes no room from it, while one above moves it down by 20.
    // In the narrow fader, 10 px can't hold two thumb radii, so the width stops at 0.
    const auto bw = (int) (64.5f * s());
    const Case cases[] = {
        { "knob, box below", juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow, 200, 150, { (200 - bw) / 2, (int) (0.59f * 130), bw, 20 }, { 0, 0, 200, 150 } },
        { "knob, box above", juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxAbove, 200, 150, { (200 - bw) / 2, 0, bw, 20 }, { 0, 20, 200, 130 } },
        { "knob, box left", juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxLeft, 200, 60, { 0, (int) (0.59f * 40), bw, 20 }, { bw, 0, 200 - bw, 60 } },
        { "fader, box right", juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight, 200, 30, { 200 - bw, (int) (0.59f * 10), bw, 20 }, { thumb, 0, 200 - bw - 2 * thumb, 30 } },
        { "vertical fader", juce::Slider::LinearVertical, juce::Slider::NoTextBox, 30, 200, {}, { 0, thumb, 30, 200 - 2 * thumb } },
        { "bar", juce::Slider::LinearBar, juce::Slider::TextBoxLeft, 120, 24, { 0, 0, 120, 24 }, { 1, 1, 118, 22 } },
        { "narrow fader", juce::Slider::LinearHorizontal, juce::Slider::NoTextBox, 10, 20, {}, { thumb, 0, 0, 20 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::Slider probe (c.style, c.position);
        probe.setLookAndFeel (&look);
        // The 100 px width asked for here is not what the layout returns: outside the bar style
        // the box is as wide as the look makes it, while the height of 20 is kept.
        probe.setTextBoxStyle (c.position, false, 100, 20);
        probe.setSize (c.width, c.height);

        const auto layout = look.getSliderLayout (probe);
        EXPECT_EQ (layout.textBoxBounds, c.box);
        EXPECT_EQ (layout.sliderBounds, c.bounds);
    }
}

TEST_P (KnobPainter, ValueBoxColoursDependOnTheBarStyle)
{
    struct Case
    {
        juce::Slider::SliderStyle style;
        juce::uint32 labelBackground;
        juce::uint8 editorAlpha;
    };

    const Case cases[] = {
        { juce::Slider::LinearBar, 0x00000000, 179 },
        { juce::Slider::LinearBarVertical, 0xff222222, 255 },
        { juce::Slider::RotaryHorizontalVerticalDrag, 0xff222222, 255 },
    };

    for (const auto& c : cases)
    {
        juce::Slider probe (c.style, juce::Slider::TextBoxBelow);
        probe.setLookAndFeel (&look);
        // The look hands over a new label that the caller owns, so it is held here to be deleted
        // after each case.
        const std::unique_ptr<juce::Label> label (look.createSliderTextBox (probe));

        EXPECT_EQ (label->findColour (juce::Label::backgroundColourId).getARGB(), c.labelBackground);
        EXPECT_EQ (label->findColour (juce::TextEditor::backgroundColourId).getAlpha(), c.editorAlpha);
        EXPECT_EQ (label->findColour (juce::Label::backgroundWhenEditingColourId).getARGB(), 0xff222222u);
        EXPECT_EQ (label->getWidth(), (int) (64.5f * s()));
        EXPECT_EQ (label->getHeight(), (int) (20.5f * s()));
        EXPECT_FLOAT_EQ (label->getFont().getHeight(), 15.0f * s());
        EXPECT_EQ (label->getJustificationType(), juce::Justification::centred);
    }
}

TEST_P (KnobPainter, BarsAreLeftUnpaintedOtherFadersDrawTrackAndThumb)
{
    for (const auto style : { juce::Slider::LinearBar, juce::Slider::LinearBarVertical, juce::Slider::LinearHorizontal })
    {
        juce::Slider fader (style, juce::Slider::NoTextBox);
        fader.setLookAndFeel (&look);
        fader.setSize (200, 30);

        RecordingCanvas canvas (200, 30);
        // The position 100 is halfway between the limits 0 and 200, so the thumb lies well inside
        // the area.
        look.drawLinearSlider (canvas.g, 0, 0, 200, 30, 100.0f, 0.0f, 200.0f, style, fader);

        // For the fader only a lower bound is set, as the number of fills that make up the track
        // and thumb is not the point. For both bars a single fill is a failure.
        if (style == juce::Slider::LinearHorizontal)
            EXPECT_GE (canvas.context.fills.size(), 3u);
        else
            EXPECT_TRUE (canvas.context.fills.empty());
    }
}

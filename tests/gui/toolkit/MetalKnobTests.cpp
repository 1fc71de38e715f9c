/*
 * Tests the metal knob painter by recovering its geometry from the recorded fills. Each case
 * paints a knob from a slider into its own canvas, picks a part by the colour its fill starts
 * with, and measures angles around the centre of the first shadow. The cases cover the details
 * that depend on size, the turn with the slider's value, the placing inside the given area and the
 * two clipped textures.
 */
#include <gtest/gtest.h>

#include "BinaryData.h"
#include "PathAngles.h"
#include "common/RecordingGraphicsContext.h"
#include "gui/toolkit/looks/MetalKnob.h"

#include <cmath>

namespace
{
using Fill = RecordingGraphicsContext::Fill;

/** A knob painted into its own canvas, with its fills found by the colours they start with. */
struct PaintedKnob
{
    // The canvas grows by the offset, so a knob placed at (x, y) still fits on it. Painting
    // happens here, and the methods below only read what was recorded.
    PaintedKnob (int width, int height, int maximumDiameter, double value, float scale, int x = 0, int y = 0)
        : canvas (width + x, height + y)
    {
        // The range must be set before the value, because the slider holds a new value within its
        // current range: -3 becomes 0 here.
        slider.setRange (0.0, 1.0);
        slider.setValue (value, juce::dontSendNotification);
        drawMetalKnob (canvas.g, x, y, width, height, maximumDiameter, slider, scale);
    }

    // Returns the first match in painting order, or null when there is none. The pointer refers to
    // the canvas's own list, so it is valid only while this knob lives and nothing more is painted
    // on its canvas.
    const Fill* firstFillStartingWith (juce::uint32 argb) const
    {
        for (const auto& fill : canvas.context.fills)
        {
            const auto colour = fill.fill.isGradient() ? fill.fill.gradient->getColour (0) : fill.fill.colour;

            // Restricted to path fills, since callers go on to measure the fill's shape.
            if (colour.getARGB() == argb && fill.kind == Fill::path)
                return &fill;
        }

        return nullptr;
    }

    // Keeps the painting order, which the texture test uses to tell the cap's picture from the
    // grain. The pointers refer to this knob's canvas.
    std::vector<const Fill*> images() const
    {
        std::vector<const Fill*> result;

        for (const auto& fill : canvas.context.fills)
            if (fill.kind == Fill::image)
                result.push_back (&fill);

        return result;
    }

    /** The knob's circle, from its first, outermost shadow: (ox - s, oy - s, m + 2s). */
    juce::Rectangle<float> shadow() const { return canvas.context.fills.at (0).getBounds(); }

    juce::Slider slider { juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox };
    RecordingCanvas canvas;
};

// Counts starts and line ends but not closing elements, so a closed polygon drawn with n - 1 lines
// after its start counts as n. Curves are not counted.
int countVertices (const juce::Path& path)
{
    int count = 0;
    juce::Path::Iterator it (path);

    while (it.next())
        if (it.elementType == juce::Path::Iterator::lineTo || it.elementType == juce::Path::Iterator::startNewSubPath)
            ++count;

    return count;
}
} // namespace

TEST (MetalKnob, SizeClassesSetRidgesCapPointsAndPointerWidth)
{
    struct Case
    {
        int width;
        float scale;
        int ridges, capPoints;
        float pointerHalfWidth;
    };

    // The class depends on the width divided by the scale, so 135 px at 1.5 equals 90 px at 1, and
    // 100 px at 1.5 is 66.7 and still in the smallest class. Ridges rise with the size, but cap
    // points go 13, 17, 21 and back to 17.
    const Case cases[] = {
        { 60, 1.0f, 43, 13, 0.042f },
        { 60, 1.5f, 43, 13, 0.042f }, // 40 nominal
        { 100, 1.5f, 43, 13, 0.042f },
        { 70, 1.0f, 63, 17, 0.028f },
        { 80, 1.0f, 71, 21, 0.028f },
        { 90, 1.0f, 83, 17, 0.028f },
        { 135, 1.5f, 83, 17, 0.028f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " px at " + juce::String (c.scale));
        // A value of 0.5 is the middle of the scale, where the pointer is not turned.
        const PaintedKnob knob (c.width, c.width, 0, 0.5, c.scale);
        const auto centre = knob.shadow().getCentre();

        const auto* ridges = knob.firstFillStartingWith (0x84000000);
        ASSERT_NE (ridges, nullptr);
        EXPECT_EQ ((int) PathAngles::subPaths (ridges->shape, centre).size(), c.ridges);

        const auto* cap = knob.firstFillStartingWith (0xff101010);
        ASSERT_NE (cap, nullptr);
        // The cap's outline has two vertices for each of its points, so 13 points make 26.
        EXPECT_EQ (countVertices (cap->shape), 2 * c.capPoints);

        const auto* pointer = knob.firstFillStartingWith (0xffffffff);
        ASSERT_NE (pointer, nullptr);
        const auto extent = PathAngles::extent (pointer->shape, centre);
        EXPECT_NEAR (extent.to - extent.from, 2.0f * c.pointerHalfWidth, 1.0e-4);
    }
}

TEST (MetalKnob, PointerAndRidgesTurnWithTheValue)
{
    struct Case
    {
        double value;
        float degrees;
    };

    // The scale covers 264 degrees from -132 to 132, so 0.25 lies at -132 + 66 = -66.
    const Case cases[] = {
        { 0.0, -132.0f },
        { 1.0, 132.0f },
        { 0.25, -66.0f },
        { -3.0, -132.0f }, // outside the range: held at the ends
        { std::nan (""), -132.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        const PaintedKnob knob (60, 60, 0, c.value, 1.0f);
        const auto centre = knob.shadow().getCentre();
        const auto u = juce::degreesToRadians (c.degrees);

        // Angles are taken relative to the expected direction u, so the middle of the pointer must
        // come out as zero.
        const auto pointer = PathAngles::extent (knob.firstFillStartingWith (0xffffffff)->shape, centre, u);
        EXPECT_NEAR ((pointer.from + pointer.to) * 0.5f, 0.0f, 1.0e-4);

        // The first ridge starts a quarter of a pitch past the pointer, whatever the value.
        const auto pitch = juce::MathConstants<float>::twoPi / 43.0f;
        const auto ridges = PathAngles::subPaths (knob.firstFillStartingWith (0x84000000)->shape, centre, u);
        ASSERT_FALSE (ridges.empty());
        // With 43 ridges the pitch is about 8.37 degrees, so the first ridge runs from about 2.0
        // to 5.0 degrees past the pointer.
        EXPECT_NEAR (ridges[0].from, 0.24f * pitch, 1.0e-4);
        EXPECT_NEAR (ridges[0].to, 0.6f * pitch, 1.0e-4);
    }

    // An empty range gives the start of the scale.
    PaintedKnob empty (60, 60, 0, 0.0, 1.0f);
    empty.slider.setRange (0.5, 0.5);
    // A fresh canvas is needed because the knob's own already holds the fills from its
    // construction. The check is that a range of zero length still gets painted.
    RecordingCanvas canvas (60, 60);
    drawMetalKnob (canvas.g, 0, 0, 60, 60, 0, empty.slider, 1.0f);
    EXPECT_FALSE (canvas.context.fills.empty());
}

TEST (MetalKnob, SitsCentredInTheTopSquareNoLargerThanItsMaximum)
{
    struct Case
    {
        // A maximum of 0 means no limit; otherwise the square's side is the smallest of width,
        // height and maximum.
        int x, y, width, height, maximum;
        float scale;
        float left, top, size; // the knob's square: (x0, y, size) before its inset
    };

    const Case cases[] = {
        { 0, 0, 60, 60, 0, 1.0f, 0, 0, 60 },
        { 0, 0, 120, 60, 0, 1.0f, 30, 0, 60 },
        { 0, 0, 100, 100, 51, 1.0f, 25, 0, 51 }, // (100 - 51) / 2 = 24.5, rounded to 25
        { 10, 5, 100, 100, 75, 1.5f, 23, 5, 75 }, // 12.5 rounds to 13
        { 0, 0, 60, 80, 70, 1.0f, 0, 0, 60 }, // a larger maximum changes nothing
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + ", maximum " + juce::String (c.maximum));
        const PaintedKnob knob (c.width, c.height, c.maximum, 0.5, c.scale, c.x, c.y);

        const auto s = c.scale;
        const auto inset = c.size / 13.2f;
        const auto m = c.size - 2.0f * s - 2.0f * inset;
        // The knob's circle starts at s + inset and the shadow reaches s further out, which leaves
        // the inset alone. For 60 px at scale 1 that is 4.55, with a shadow 50.9 px wide.
        const juce::Rectangle<float> expected (c.left + inset, c.top + inset, m + 2.0f * s, m + 2.0f * s);
        const auto shadow = knob.shadow();

        EXPECT_NEAR (shadow.getX(), expected.getX(), 1.0e-3);
        EXPECT_NEAR (shadow.getY(), expected.getY(), 1.0e-3);
        EXPECT_NEAR (shadow.getWidth(), expected.getWidth(), 1.0e-3);
        EXPECT_NEAR (shadow.getCentreX(), c.left + c.size * 0.5f, 1.0e-3);
    }
}

TEST (MetalKnob, BothTexturesShowClippedToTheCapAndTheKnob)
{
    const auto highlight = juce::ImageCache::getFromMemory (BinaryData::Knob_Metallic_Highlight_png, BinaryData::Knob_Metallic_Highlight_pngSize);
    const auto noise = juce::ImageCache::getFromMemory (BinaryData::Knob_Noise_png, BinaryData::Knob_Noise_pngSize);

    const auto expectNear = [] (juce::Rectangle<float> actual, juce::Rectangle<float> expected)
    {
        EXPECT_NEAR (actual.getX(), expected.getX(), 0.01f);
        EXPECT_NEAR (actual.getY(), expected.getY(), 0.01f);
        EXPECT_NEAR (actual.getRight(), expected.getRight(), 0.01f);
        EXPECT_NEAR (actual.getBottom(), expected.getBottom(), 0.01f);
    };

    // At the middle of the scale the grain is not turned, so it covers the corner of the box.
    for (const auto scale : { 1.0f, 1.5f })
    {
        SCOPED_TRACE (scale);
        const PaintedKnob knob (90, 90, 0, 0.5, scale);
        const auto images = knob.images();
        ASSERT_EQ (images.size(), 2u);

        const auto s = scale;
        const auto inset = 90.0f / 13.2f;
        const auto m = 90.0f - 2.0f * s - 2.0f * inset;
        const auto ox = s + inset;
        // At scale 1 the nominal size is 90 and the second factor applies; at 1.5 it is 60, below
        // 67, and the first does. The centre disc v is then about 38.75 or 34.12 px.
        const auto k2 = (90.0f / scale < 67.0f ? 0.26746574f : 0.23944552f) * m;
        const auto v = m - 2.0f * k2;

        // The cap texture: the middle v x v of the highlight, drawn a little larger than the
        // centre disc and clipped to it.
        const auto& cap = *images[0];
        // The cut-out starts at (200 - v) / 2, truncated to 80 at scale 1 and 82 at 1.5.
        const auto corner = (int) ((200.0f - v) * 0.5f);
        ASSERT_EQ (cap.picture.getWidth(), (int) v);
        EXPECT_EQ (cap.picture.getPixelAt (3, 5), highlight.getPixelAt (corner + 3, corner + 5));
        // The picture is placed on whole pixels, at 22 with a width of 44 at scale 1, while the
        // clip checked below keeps its fractions.
        EXPECT_NEAR (cap.getBounds().getX(), (float) (int) (ox + k2 - 3.0f * s), 1.0e-3);
        EXPECT_NEAR (cap.getBounds().getWidth(), (float) (int) (v + 6.0f * s), 1.0e-3);
        EXPECT_FLOAT_EQ (cap.fill.getOpacity(), 1.0f);
        expectNear (cap.clipShape.getBounds(), { ox + k2, ox + k2, v, v });

        // The grain: the top-left 10 s + m pixels, faint, clipped to the knob.
        const auto& grain = *images[1];
        // Truncated to 84 px at scale 1 and 88 px at 1.5.
        ASSERT_EQ (grain.picture.getWidth(), (int) (10.0f * s + m));
        EXPECT_EQ (grain.picture.getPixelAt (7, 2), noise.getPixelAt (7, 2));
        EXPECT_EQ (grain.getBounds().getTopLeft(), juce::Point<float>());
        // Opacity is kept in 8 bits, so 0.14 is met only to within one step.
        EXPECT_NEAR (grain.fill.getOpacity(), 0.14f, 1.0f / 255.0f);
        expectNear (grain.clipShape.getBounds(), { ox, ox, m, m });
        // The grain's box starts at (0, 0) and covers this pixel, so a transparent result shows
        // that the clip to the knob took effect.
        EXPECT_EQ (knob.canvas.image.getPixelAt (1, 1).getAlpha(), 0);
    }
}

/*
 * Checks what a CutterIllustration paints, repaints and keeps in its trace image, without opening
 * a window. Cutter positions go in as metres of width and excursion; the frame is then painted
 * into a recording canvas, and the fills are sorted into parts by their exact colour. Movement is
 * measured by comparing a frame at rest with a later one from the same cutter, so the rest frame
 * has to be painted first. Repaint tests use a recorder installed on the component instead, and
 * trace tests count the pixels of the cutter's image.
 */
#include <gtest/gtest.h>

#include "common/MouseEvents.h"
#include "common/RecordingGraphicsContext.h"
#include "common/RepaintRecorder.h"
#include "gui/inspection/illustrations/CutterIllustration.h"

#include <vector>

namespace
{
struct Parts
{
    std::vector<juce::Rectangle<float>> grey; // the clamp and the two coils, in that order
    std::vector<juce::Rectangle<float>> holder; // the stylus holder and shank
    juce::Rectangle<float> tip;
};

// Paints one frame and sorts its fills by exact ARGB value, ignoring all other colours. Grey and
// holder fills are appended in paint order, which is what gives their indices a meaning, while a
// later fill in the tip colour replaces an earlier one. If nothing has that colour, the tip stays
// an empty rectangle. Painting can also add to the cutter's trace.
Parts paintParts (CutterIllustration& cutter)
{
    RecordingCanvas canvas (cutter.getWidth(), cutter.getHeight());
    cutter.paint (canvas.g);

    Parts parts;

    for (const auto& fill : canvas.context.fills)
    {
        if (fill.kind == RecordingGraphicsContext::Fill::image)
            continue;

        const auto argb = fill.getColour().getARGB();

        if (argb == 0xffbbbbbb)
            parts.grey.push_back (fill.getBounds());
        else if (argb == 0xffc0c0c0)
            parts.holder.push_back (fill.getBounds());
        else if (argb == 0xffeeeeee)
            parts.tip = fill.getBounds();
    }

    return parts;
}

// The comparison includes alpha and has no tolerance, so a pixel blended at the edge of a shape
// isn't counted.
int countPixels (const juce::Image& image, juce::Colour colour)
{
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) == colour)
                ++count;

    return count;
}

// Takes the moved bounds first and the rest bounds second, so positive offsets mean right and
// down. The unchanged width shows that the part slid and wasn't stretched; 0.01 px absorbs float
// rounding.
void expectShifted (juce::Rectangle<float> moved, juce::Rectangle<float> rest, float dx, float dy)
{
    EXPECT_NEAR (moved.getX() - rest.getX(), dx, 0.01f);
    EXPECT_NEAR (moved.getY() - rest.getY(), dy, 0.01f);
    EXPECT_NEAR (moved.getWidth(), rest.getWidth(), 0.01f);
}
} // namespace

TEST (CutterIllustration, TheStylusFollowsExcursionSidewaysAndWidthDownwards)
{
    struct Case
    {
        float scale;
        double width, excursion;
        float f, c; // pixels: 140 000 s x excursion, 70 000 s x width
    };

    const Case cases[] = {
        { 1.0f, 0.0, 50.0e-6, 7.0f, 0.0f },
        { 1.0f, 60.0e-6, 0.0, 0.0f, 4.2f },
        { 1.0f, 60.0e-6, -50.0e-6, -7.0f, 4.2f },
        { 1.5f, 60.0e-6, 50.0e-6, 10.5f, 6.3f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width * 1.0e6) + " um wide, " + juce::String (c.excursion * 1.0e6) + " um out, scale " + juce::String (c.scale));
        CutterIllustration cutter;
        cutter.setScale (c.scale);
        cutter.setSize ((int) (382 * c.scale), (int) (216 * c.scale));

        const auto rest = paintParts (cutter);
        cutter.setCutterPosition (c.width, c.excursion);
        const auto moved = paintParts (cutter);

        // The grey parts are told apart by index alone, so any count but three ends the test
        // before one is read.
        ASSERT_EQ (rest.grey.size(), 3u);
        ASSERT_EQ (moved.grey.size(), 3u);
        ASSERT_EQ (moved.holder.size(), 2u);

        expectShifted (moved.grey[0], rest.grey[0], 0.0f, 0.0f); // the clamp stays
        // The two coils move along opposite diagonals for excursion but both go down with width.
        // With f = -7 and c = 4.2 the left one shifts by (-2.8, -2.8) and the right one by (-11.2,
        // 11.2).
        expectShifted (moved.grey[1], rest.grey[1], c.f + c.c, c.f + c.c); // the left coil
        expectShifted (moved.grey[2], rest.grey[2], c.f - c.c, -c.f + c.c); // the right coil

        for (size_t i = 0; i < 2; ++i)
            expectShifted (moved.holder[i], rest.holder[i], c.f, c.c);

        expectShifted (moved.tip, rest.tip, c.f, c.c);
    }

    // At rest the tip's point is at (194, 186) and the holder at (173, 138, 42, 28).
    CutterIllustration cutter;
    cutter.setSize (382, 216);
    const auto rest = paintParts (cutter);
    // The point is the middle of the bottom edge: 173 + 42 / 2 = 194 and 165 + 21 = 186. The tip
    // begins one pixel above the holder's bottom edge, 138 + 28 = 166.
    EXPECT_EQ (rest.tip, juce::Rectangle<float> (173.0f, 165.0f, 42.0f, 21.0f));
    EXPECT_EQ (rest.holder[0], juce::Rectangle<float> (173.0f, 138.0f, 42.0f, 28.0f));
}

TEST (CutterIllustration, OnlyAChangeRepaintsAndThenOnlyTheMovingParts)
{
    CutterIllustration cutter;
    cutter.setScale (1.25f);
    cutter.setSize (478, 270);
    // JUCE drops the repaints of an invisible component, so without this the recorder would stay
    // empty.
    cutter.setVisible (true);
    auto& recorder = RepaintRecorder::installOn (cutter);

    // A new cutter already stands at zero width and excursion, so this is no change.
    cutter.setCutterPosition (0.0, 0.0);
    EXPECT_TRUE (recorder.areas.empty());

    cutter.setCutterPosition (60.0e-6, 0.0);
    // Repeating the same position asks for nothing, which is why three calls leave two areas.
    cutter.setCutterPosition (60.0e-6, 0.0);
    cutter.setCutterPosition (60.0e-6, 10.0e-6);

    // (90, 36, 210, 188) x 1.25, each cut to a whole pixel; the bottom 10 px lie outside.
    const std::vector<juce::Rectangle<int>> areas (2, { 112, 45, 262, 225 });
    EXPECT_EQ (recorder.areas, areas);
    EXPECT_EQ (recorder.wholeRepaints, 0);
}

TEST (CutterIllustration, TheTraceBuildsUpAndOnlyAPressOnTheLowerHalfClearsIt)
{
    const juce::Colour traceColour (0xff292929);

    CutterIllustration cutter;
    cutter.setSize (382, 250); // taller than the page makes it, so that the whole trace shows
    cutter.setVisible (true);
    ASSERT_EQ (cutter.getTraceImage().getWidth(), 100);
    ASSERT_EQ (cutter.getTraceImage().getHeight(), 60);
    EXPECT_EQ (cutter.getTraceArea(), juce::Rectangle<float> (144.0f, 187.0f, 100.0f, 60.0f));

    // 60 um of width pushes the tip 4.2 px into the lacquer, below the image's top.
    cutter.setCutterPosition (60.0e-6, -100.0e-6);
    // The returned parts are dropped; the call is here because the trace is read only after a
    // frame has been painted.
    paintParts (cutter);
    const auto afterOne = countPixels (cutter.getTraceImage(), traceColour);
    EXPECT_GT (afterOne, 0);

    // At 140 000 px per metre the tip's point goes from 194 - 14 = 180 to 194 + 14 = 208, so the
    // second mark covers new pixels.
    cutter.setCutterPosition (60.0e-6, 100.0e-6);
    paintParts (cutter);
    const auto afterTwo = countPixels (cutter.getTraceImage(), traceColour);
    EXPECT_GT (afterTwo, afterOne) << "the earlier place stays";

    // Installed only now, so that the repaints of the position changes above aren't among the
    // recorded areas.
    auto& recorder = RepaintRecorder::installOn (cutter);

    // The upper half, and the middle row itself, keep the trace.
    for (const auto y : { 10.0f, 125.0f })
        cutter.mouseDown (MouseEvents::make (cutter, { 190.0f, y }));

    EXPECT_EQ (countPixels (cutter.getTraceImage(), traceColour), afterTwo);
    EXPECT_TRUE (recorder.areas.empty());

    // Half of the height of 250 is 125, so 126 is the first whole row that clears.
    cutter.mouseDown (MouseEvents::make (cutter, { 190.0f, 126.0f }));
    EXPECT_EQ (countPixels (cutter.getTraceImage(), juce::Colour()), 100 * 60);
    EXPECT_EQ (recorder.areas, (std::vector<juce::Rectangle<int>> { { 144, 186, 100, 60 } }));

    // A new layout starts a new, empty trace at the new scale.
    cutter.setCutterPosition (60.0e-6, 0.0);
    paintParts (cutter);
    cutter.setScale (1.5f);
    // The image has its new size straight after setScale, before any paint: 100 x 1.5 by 60 x 1.5.
    EXPECT_EQ (cutter.getTraceImage().getWidth(), 150);
    EXPECT_EQ (cutter.getTraceImage().getHeight(), 90);
    EXPECT_EQ (countPixels (cutter.getTraceImage(), traceColour), 0);
}

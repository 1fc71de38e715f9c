/*
 * Checks the layout values, the painted top edge and the closing rule that WindowOverlay gives to
 * the pages built on it. TestPage makes the inherited members public and is 400 by 150, smaller
 * than the window at each scale tested, which tells values that follow the scale from those that
 * follow the component. Painting is read back as a list of fills in drawing order, closing as the
 * change message that an OverlayListener collects.
 */
#include <gtest/gtest.h>

#include "common/RecordingGraphicsContext.h"
#include "gui/shell/overlays/WindowOverlay.h"
#include "overlays/OverlayListener.h"

namespace
{
/** A page as the dialogs show it, with its layout values in view. */
struct TestPage : WindowOverlay
{
    TestPage()
        : WindowOverlay ("Rename")
    {
        setSize (400, 150);
    }

    using WindowOverlay::buttonLook;
    using WindowOverlay::contentHeight;
    using WindowOverlay::contentLeft;
    using WindowOverlay::contentTop;
    using WindowOverlay::contentWidth;
    using WindowOverlay::frameWidth;
    using WindowOverlay::margin;
    using WindowOverlay::overlayLook;
    using WindowOverlay::symbolLook;
    using WindowOverlay::windowBounds;
    using WindowOverlay::windowHeight;
    using WindowOverlay::windowWidth;
};
} // namespace

TEST (WindowOverlay, LayoutValuesAndLookScalesFollowTheScale)
{
    struct Case
    {
        float scale;
        int width, height, frame, margin;
    };

    // Values are rounded before they are used further: at 1.25 the margin of 14 becomes 17.5 and
    // then 18, so the content is 525 - 2 * 18 = 489 wide, not 490.
    const Case cases[] = { { 1.0f, 420, 200, 2, 14 }, { 1.25f, 525, 250, 3, 18 }, { 1.5f, 630, 300, 3, 21 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        TestPage page;
        page.setScale (c.scale);
        page.resized(); // at 1.0 the base lays nothing out

        EXPECT_EQ (page.windowWidth, c.width);
        EXPECT_EQ (page.windowHeight, c.height);
        EXPECT_EQ (page.frameWidth, c.frame);
        // The frame is added to the width only.
        EXPECT_EQ (page.windowBounds, juce::Rectangle<int> (0, 0, c.width + c.frame, c.height));
        EXPECT_EQ (page.margin, c.margin);
        EXPECT_EQ (page.contentLeft, c.margin);
        // The content starts at the very top, although its height leaves out two margins.
        EXPECT_EQ (page.contentTop, 0);
        EXPECT_EQ (page.contentWidth, c.width - 2 * c.margin);
        EXPECT_EQ (page.contentHeight, c.height - 2 * c.margin);

        // The button and symbol looks follow; the pages scale their overlay look themselves.
        EXPECT_EQ (page.buttonLook.scale, c.scale);
        EXPECT_EQ (page.symbolLook.scale, c.scale);
        EXPECT_EQ (page.overlayLook.scale, 1.0f);
        EXPECT_EQ (page.getWidth(), 400); // the page keeps its own size
    }
}

TEST (WindowOverlay, ShadedTopEdge)
{
    struct Case
    {
        float scale;
        float x0;
        std::vector<juce::uint32> lines;
    };

    // Above 1.0 there is a fifth line and the lines start one pixel further in; both larger scales
    // share the same colours.
    const Case cases[] = {
        { 1.0f, 0.0f, { 0x99000000, 0x55000000, 0x22000000, 0x11000000 } },
        { 1.25f, 1.0f, { 0x99000000, 0x50000000, 0x20000000, 0x10000000, 0x09000000 } },
        { 1.5f, 1.0f, { 0x99000000, 0x50000000, 0x20000000, 0x10000000, 0x09000000 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        TestPage page;
        page.setScale (c.scale);

        RecordingCanvas canvas (400, 150);
        page.paint (canvas.g);

        // The window fills the page; then the shading lines and a white line over the first.
        const auto& fills = canvas.context.fills;
        ASSERT_EQ (fills.size(), 1 + c.lines.size() + 1);
        EXPECT_EQ (fills[0].getColour().getARGB(), 0xffeeeeeeu);
        EXPECT_TRUE (fills[0].getBounds().contains (juce::Rectangle<float> (0.0f, 0.0f, 400.0f, 150.0f)));

        for (size_t i = 0; i < c.lines.size(); ++i)
        {
            const auto& line = fills[1 + i];
            EXPECT_EQ (line.kind, RecordingGraphicsContext::Fill::line);
            EXPECT_EQ (line.getColour().getARGB(), c.lines[i]) << i;
            // A line has no height and runs through the middle of pixel row i. It ends at 399.5
            // wherever it starts, so from x 1 it is 398.5 long.
            EXPECT_EQ (line.getBounds(), juce::Rectangle<float> (c.x0, 0.5f + (float) i, 399.5f - c.x0, 0.0f));
        }

        EXPECT_EQ (fills.back().getColour().getARGB(), 0xeeffffffu);
        EXPECT_EQ (fills.back().getBounds(), juce::Rectangle<float> (0.0f, 0.5f, 400.0f, 0.0f));
        // After painting, windowBounds is the page's own area; the layout test, which does not
        // paint, finds the scaled window size there.
        EXPECT_EQ (page.windowBounds, page.getLocalBounds());
    }
}

TEST (WindowOverlay, APressOnThePageNeverClosesIt)
{
    TestPage page;
    OverlayListener listener (page);

    for (const auto point : { juce::Point<float> (0, 0), juce::Point<float> (200, 75), juce::Point<float> (400, 150), juce::Point<float> (399, 0) })
        page.mouseDown (mouseEventOn (page, point, point));

    // Read before the press outside, because pending change messages merge into one and a wrong
    // one would go unnoticed.
    EXPECT_TRUE (listener.received().isEmpty());

    // Only a press outside the window asks to close: the window covers the page, so only
    // one outside the component itself can.
    const juce::Point<float> outside (-1, 20);
    page.mouseDown (mouseEventOn (page, outside, outside));
    EXPECT_EQ (listener.received(), juce::StringArray ("change"));
}

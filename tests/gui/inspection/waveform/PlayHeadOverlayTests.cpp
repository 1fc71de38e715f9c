/*
 * Checks the play head cursor that lies over the waveform: how seconds become pixels and mouse
 * positions become seconds, what is repainted and drawn, and how listeners are told. The play head
 * and the cursor bounds change within the call, while notifications wait in the message queue, so
 * the tests dispatch messages before they read the recorded moves. A notification carries the
 * reason of its own event but the play head as it stands on delivery. Mouse events, repaints and
 * drawing go through helpers, so no window is needed.
 */
#include <gtest/gtest.h>

#include "common/MessageLoop.h"
#include "common/MouseEvents.h"
#include "common/RecordingGraphicsContext.h"
#include "common/RepaintRecorder.h"
#include "gui/inspection/waveform/PlayHeadOverlay.h"
#include "gui/toolkit/colours/Palette.h"

#include <limits>
#include <memory>
#include <vector>

namespace
{
// Keeps the calls in order of arrival. The reason is the number given to setPlayhead, or the
// overlay's own for the mouse: 1 for a press, 2 for a drag.
struct Moves : PlayHeadOverlay::Listener
{
    void playHeadMoved (double seconds, int reason) override { calls.push_back ({ seconds, reason }); }

    std::vector<std::pair<double, int>> calls;
};

/** A 200 x 40 overlay over 10 s, whole length in view. */
struct OverlayFixture : ::testing::Test
{
    OverlayFixture()
    {
        overlay.setBounds (0, 0, 200, 40);
        overlay.setLength (10.0);
        overlay.addListener (&moves);
    }

    // Runs while overlay and moves still exist, so calls left in the queue are delivered here and
    // not during the next test.
    ~OverlayFixture() override { dispatchPendingMessages(); }

    /** The cursor's left edge for a play head (width 200, scale 1: 199 px over the length). */
    static float cursorX (double seconds, double zoom = 1.0, double viewStart = 0.0)
    {
        // The band starts 1 px before the position. For 4 s in full view that is 4 / 10 x 199 - 1
        // = 78.6; for 5.5 s at zoom 2 from 3 s it is 2.5 / 10 x 2 x 199 - 1 = 98.5.
        return (float) ((seconds - viewStart) / 10.0 * zoom * 199.0) - 1.0f;
    }

    PlayHeadOverlay overlay;
    Moves moves;
};
} // namespace

TEST_F (OverlayFixture, ThePlayHeadStaysWithinTheLength)
{
    struct Case
    {
        double requested, expected;
    };

    // Not a number needs its own case: comparisons with it are false, so a clamp made of
    // comparisons alone could let it through. It must end at 0.
    const Case cases[] = { { -3.0, 0.0 }, { 4.0, 4.0 }, { 15.0, 10.0 }, { 10.0, 10.0 }, { std::numeric_limits<double>::quiet_NaN(), 0.0 } };

    for (const auto& c : cases)
    {
        overlay.setPlayhead (c.requested, false, 0);
        EXPECT_EQ (overlay.getPlayhead(), c.expected) << c.requested;
        EXPECT_FLOAT_EQ (overlay.getCursorBounds().getX(), cursorX (c.expected)) << c.requested;
        EXPECT_EQ (overlay.getCursorBounds().getWidth(), 3.0f);
        EXPECT_EQ (overlay.getCursorBounds().getHeight(), 40.0f);
    }

    dispatchPendingMessages();
    EXPECT_TRUE (moves.calls.empty()) << "no notification was asked for";
}

TEST_F (OverlayFixture, APressPlacesThePlayHeadInTheVisibleWindow)
{
    struct Case
    {
        double zoom, viewStart;
        float mouseX;
        double expected;
    };

    // A press gives view start + x / 200 x 10 / zoom. For the third case that is 3 + 0.5 x 5 =
    // 5.5. The fourth gives 8 + 10 = 18, cut to 10, and the last -4 + 1 = -3, raised to 0. The
    // press divides by the full width of 200, while the cursor is drawn over 199.
    const Case cases[] = {
        { 1.0, 0.0, 0.0f, 0.0 },
        { 2.0, 3.0, 0.0f, 3.0 }, // the left edge is the view's start
        { 2.0, 3.0, 100.0f, 5.5 },
        { 1.0, 8.0, 200.0f, 10.0 }, // clamped at the length
        { 1.0, -4.0, 20.0f, 0.0 }, // clamped at 0
    };

    for (const auto& c : cases)
    {
        overlay.setView (c.zoom, c.viewStart);
        overlay.mouseDown (MouseEvents::make (overlay, { c.mouseX, 20.0f }));
        EXPECT_DOUBLE_EQ (overlay.getPlayhead(), c.expected) << c.mouseX;
        EXPECT_FLOAT_EQ (overlay.getCursorBounds().getX(), cursorX (c.expected, c.zoom, c.viewStart));
    }

    dispatchPendingMessages();
    // Calls do not fold: each press has its own, though none was dispatched in between.
    ASSERT_EQ (moves.calls.size(), std::size (cases));

    // Only the reason is compared, because every call was delivered after the last press and so
    // holds that press's position.
    for (const auto& [seconds, reason] : moves.calls)
        EXPECT_EQ (reason, PlayHeadOverlay::pressed);
}

TEST_F (OverlayFixture, WithNothingLoadedItDrawsNothingAndAPressGivesZero)
{
    // No length is set, so any request is cut to 0, and the position on screen must be found
    // without dividing by the length.
    PlayHeadOverlay empty;
    empty.setBounds (0, 0, 200, 40);
    empty.addListener (&moves);
    empty.setPlayhead (3.0, true, 6);

    EXPECT_EQ (empty.getPlayhead(), 0.0);
    EXPECT_EQ (empty.getCursorBounds().getX(), -1.0f) << "x is 0, not 0 / 0";

    empty.mouseDown (MouseEvents::make (empty, { 150.0f, 20.0f }));
    EXPECT_EQ (empty.getPlayhead(), 0.0);

    RecordingCanvas canvas (200, 40);
    empty.paint (canvas.g);
    EXPECT_TRUE (canvas.context.fills.empty());

    dispatchPendingMessages();
    // Both events are still reported, each with its own reason, although the play head stayed at
    // 0.
    EXPECT_EQ (moves.calls, (std::vector<std::pair<double, int>> { { 0.0, 6 }, { 0.0, PlayHeadOverlay::pressed } }));
}

TEST_F (OverlayFixture, EachDragEventPostsOneCallThatReadsThePlayHeadOnDelivery)
{
    overlay.mouseDown (MouseEvents::make (overlay, { 20.0f, 20.0f }));

    // 40, 60 and 80 of 200 px are 2, 3 and 4 s of the 10 s in view, so the last drag leaves the
    // play head at 4.0.
    for (const auto x : { 40.0f, 60.0f, 80.0f })
        overlay.mouseDrag (MouseEvents::make (overlay, { x, 20.0f }, {}, true));

    EXPECT_TRUE (moves.calls.empty()) << "notifications go through the message queue";
    dispatchPendingMessages();

    // Four events, four calls, each with the play head as it stood when the calls ran.
    const std::vector<std::pair<double, int>> expected { { 4.0, 1 }, { 4.0, 2 }, { 4.0, 2 }, { 4.0, 2 } };
    EXPECT_EQ (moves.calls, expected);

    // A later setter with notify reports its own reason.
    moves.calls.clear();
    overlay.setPlayhead (7.0, true, 5);
    dispatchPendingMessages();
    EXPECT_EQ (moves.calls, (std::vector<std::pair<double, int>> { { 7.0, 5 } }));
}

TEST_F (OverlayFixture, ACallPostedByAnOverlayThatIsGoneIsDropped)
{
    {
        // Two calls are still waiting when the block ends and the overlay is destroyed. Their
        // delivery must notice this before it touches the overlay, or it would read freed memory.
        auto doomed = std::make_unique<PlayHeadOverlay>();
        doomed->setBounds (0, 0, 200, 40);
        doomed->setLength (10.0);
        doomed->addListener (&moves);
        doomed->setPlayhead (2.0, true, 4);
        doomed->mouseDown (MouseEvents::make (*doomed, { 10.0f, 10.0f }));
    }

    dispatchPendingMessages();
    EXPECT_TRUE (moves.calls.empty());
}

TEST_F (OverlayFixture, AMoveRepaintsOnlyTheOldAndTheNewCursorBands)
{
    overlay.setVisible (true);
    overlay.setPlayhead (2.0, false, 0);
    // Installed after the first move, so that only the areas of the second are recorded.
    auto& recorder = RepaintRecorder::installOn (overlay);

    overlay.setPlayhead (4.0, false, 0);

    // Left 2/10 x 199 - 1 = 38.8 .. 41.8 -> 39..42; 4/10 x 199 - 1 = 78.6 .. 81.6 -> 79..82.
    const std::vector<juce::Rectangle<int>> bands { { 39, 0, 3, 40 }, { 79, 0, 3, 40 } };
    // The comparison is ordered: the old band, which wipes the cursor, comes before the new one.
    EXPECT_EQ (recorder.areas, bands);
    EXPECT_EQ (recorder.wholeRepaints, 0);

    // A new view repaints everything: the cursor moves relative to the waveform.
    recorder.clear();
    overlay.setView (2.0, 1.0);
    // A full repaint may be recorded as a whole repaint or as an area equal to the local bounds,
    // so both are added up and must make exactly one.
    EXPECT_EQ (recorder.wholeRepaints + (int) std::count (recorder.areas.begin(), recorder.areas.end(), overlay.getLocalBounds()), 1);

    // A new scale makes the next move repaint the whole overlay.
    overlay.setScale (1.5f);
    // Cleared after setScale, so that any repaint it causes itself does not count for the move.
    recorder.clear();
    overlay.setPlayhead (6.0, false, 0);
    ASSERT_FALSE (recorder.areas.empty());
    EXPECT_EQ (recorder.areas.front(), overlay.getLocalBounds());
}

TEST_F (OverlayFixture, TheCursorIsAShadedBandWithAnOrangeLine)
{
    overlay.setPlayhead (4.0, false, 0); // x = 78.6

    RecordingCanvas canvas (200, 40);
    overlay.paint (canvas.g);

    ASSERT_EQ (canvas.context.fills.size(), 2u);
    // The band is translucent black and must be filled before the line; the other way round it
    // would darken the orange.
    EXPECT_EQ (canvas.context.fills[0].getColour(), juce::Colour (0x30000000));
    EXPECT_EQ (canvas.context.fills[0].getBounds(), juce::Rectangle<float> (79.0f, 0.0f, 3.0f, 40.0f));
    EXPECT_EQ (canvas.context.fills[1].getColour(), juce::Colour (Palette::orange));
    // 78.6 + 0.8 .. 81.6 - 0.8, rounded: 79 .. 81.
    EXPECT_EQ (canvas.context.fills[1].getBounds(), juce::Rectangle<float> (79.0f, 0.0f, 2.0f, 40.0f));
}

TEST_F (OverlayFixture, TheWheelGoesToTheZoomSlider)
{
    juce::Slider zoomSlider;
    zoomSlider.setRange (1.0, 100.0);
    // A value inside the range, so that a notch in either direction can change it.
    zoomSlider.setValue (10.0);

    // With no slider set, the wheel event must pass without effect.
    overlay.mouseWheelMove (MouseEvents::make (overlay, { 50.0f, 20.0f }), MouseEvents::wheel (MouseEvents::notchDeltaY));
    EXPECT_EQ (zoomSlider.getValue(), 10.0);

    overlay.setZoomSlider (&zoomSlider);
    overlay.mouseWheelMove (MouseEvents::make (overlay, { 50.0f, 20.0f }), MouseEvents::wheel (MouseEvents::notchDeltaY));
    // Only a change is asked for; how far a notch moves the value is up to the slider.
    EXPECT_NE (zoomSlider.getValue(), 10.0);
}

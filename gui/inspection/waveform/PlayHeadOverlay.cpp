/*
 * Keeps a play head time within a length, maps it to a cursor rectangle for the current zoom and
 * view start, and draws that cursor. Mouse presses and drags run the mapping backwards to set the
 * time. Changes reach the listeners through a message posted to the message thread, not from
 * inside the call that made them.
 */
#include "gui/inspection/waveform/PlayHeadOverlay.h"

#include "gui/toolkit/colours/Palette.h"
#include "gui/toolkit/meters/ListenerCalls.h"

#include <cmath>

namespace
{
constexpr juce::uint32 cursorShadeColour = 0x30000000;
constexpr float cursorWidth = 3.0f;
constexpr float cursorInset = 0.8f;

/** The rectangle with each edge rounded to the nearest pixel. */
juce::Rectangle<int> withRoundedEdges (juce::Rectangle<float> r)
{
    return juce::Rectangle<int>::leftTopRightBottom (juce::roundToInt (r.getX()),
                                                     juce::roundToInt (r.getY()),
                                                     juce::roundToInt (r.getRight()),
                                                     juce::roundToInt (r.getBottom()));
}
} // namespace

PlayHeadOverlay::PlayHeadOverlay()
{
    setInterceptsMouseClicks (true, false);
}

PlayHeadOverlay::~PlayHeadOverlay() = default;

void PlayHeadOverlay::setPlayhead (double seconds, bool notify, int reason)
{
    // A time that is not finite becomes 0, and a negative length counts as 0 so that the limits
    // stay in order. The length has to be set first: setLength does not limit the play head again.
    playhead = juce::jlimit (0.0, juce::jmax (0.0, length), std::isfinite (seconds) ? seconds : 0.0);
    updateCursor();

    if (notify)
        postNotification (reason);
}

void PlayHeadOverlay::setLength (double seconds)
{
    if (seconds == length)
        return;

    length = seconds;
    updateCursor();
}

void PlayHeadOverlay::setView (double newZoom, double newViewStart)
{
    zoom = newZoom;
    viewStart = newViewStart;
    updateCursor();
    // The view change affects the whole overlay, not just the two cursor strips that updateCursor
    // marks.
    repaint();
}

void PlayHeadOverlay::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

void PlayHeadOverlay::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

juce::Rectangle<float> PlayHeadOverlay::computeCursor() const
{
    // With nothing loaded every time is 0, and so is the cursor (no 0/0).
    const auto x = length > 0.0 ? (float) ((playhead - viewStart) / length * zoom * ((double) getWidth() - (double) scale))
                                : 0.0f;
    // With length 10, view start 2, zoom 2, scale 1 and width 401, a play head of 4 gives x = 160,
    // so the cursor covers 159 to 162.
    return { x - 1.0f, 0.0f, cursorWidth, (float) getHeight() };
}

void PlayHeadOverlay::updateCursor()
{
    cursor = computeCursor();
    // The old strip is repainted to erase the cursor there, the new one to draw it.
    repaint (withRoundedEdges (previousCursor));
    repaint (withRoundedEdges (cursor));
    previousCursor = cursor;
}

void PlayHeadOverlay::placeAtMouse (const juce::MouseEvent& event, int reason)
{
    // In a width of 400 with length 10, zoom 2 and view start 2, a press at 160 gives 4 seconds. A
    // zero width or zoom can yield a result that is not finite, which the next line turns into 0.
    const auto t = (double) event.position.x / (double) getWidth() * length / zoom + viewStart;
    playhead = juce::jlimit (0.0, juce::jmax (0.0, length), std::isfinite (t) ? t : 0.0);
    updateCursor();
    postNotification (reason);
}

void PlayHeadOverlay::postNotification (int reason)
{
    // Delivered later, with the play head of that moment, and only to an overlay still there.
    ++pendingNotifications;
    juce::MessageManager::callAsync ([overlay = juce::Component::SafePointer<PlayHeadOverlay> (this), reason]
                                     {
                                         if (auto* o = overlay.getComponent())
                                         {
                                             // Counted down before the listeners run, so they no
                                             // longer find this message among the pending ones.
                                             // Several queued messages each keep their own reason
                                             // but report the same, latest play head.
                                             --o->pendingNotifications;
                                             ListenerCalls::callBackwards (*o, o->listeners, [o, reason] (Listener& l)
                                                                           { l.playHeadMoved (o->playhead, reason); });
                                         } });
}

//==============================================================================
void PlayHeadOverlay::mouseDown (const juce::MouseEvent& event)
{
    placeAtMouse (event, pressed);
}

void PlayHeadOverlay::mouseDrag (const juce::MouseEvent& event)
{
    placeAtMouse (event, dragged);
}

void PlayHeadOverlay::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // Without a slider the wheel does nothing here.
    if (zoomSlider != nullptr)
        zoomSlider->mouseWheelMove (event, wheel);
}

void PlayHeadOverlay::paint (juce::Graphics& g)
{
    if (length == 0.0)
        return;

    g.setColour (juce::Colour (cursorShadeColour));
    g.fillRect (withRoundedEdges (cursor));

    const auto line = cursor.reduced (cursorInset, 0.0f);
    g.setColour (juce::Colour (Palette::orange));
    g.fillRect (withRoundedEdges (line.withWidth (juce::jmax (0.0f, line.getWidth()))));
}

void PlayHeadOverlay::resized()
{
    ScalableComp::resized();
    // The cursor's place and height depend on the size, so it is worked out again; previousCursor
    // stays as it is for the next update.
    cursor = computeCursor();
}

void PlayHeadOverlay::setScale (float newScale)
{
    // The next update repaints the whole overlay.
    previousCursor = getLocalBounds().toFloat();
    ScalableComp::setScale (newScale);
}

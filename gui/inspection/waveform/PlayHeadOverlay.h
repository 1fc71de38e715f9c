#pragma once

#include "gui/toolkit/components/ScalableComp.h"

/** The transparent layer over the waveform view that draws the play-head cursor and lets the
    user place the play head by pressing or dragging.

    Times are seconds from the start of the waveform: the play head stays within 0..length.
    The cursor follows the same zoom (how many times the visible window is shorter than the
    whole length) and scroll (the time at the left edge) as the waveform underneath. Every
    change of the play head repaints only the old and the new 3-pixel cursor band.

    Listeners hear of a moved play head later, through the message queue, with the play head
    as it is when the call is delivered; a call whose overlay has gone is dropped.
    Message thread only.
*/
class PlayHeadOverlay : public ScalableComp
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** Reasons: 1 a press, 2 a drag, otherwise the code given to setPlayhead. */
        virtual void playHeadMoved (double seconds, int reason) = 0;
    };

    enum Reason
    {
        pressed = 1,
        dragged = 2
    };

    PlayHeadOverlay();
    ~PlayHeadOverlay() override;

    /** Clamps the time into 0..length and moves the cursor; with notify, posts a notification. */
    void setPlayhead (double seconds, bool notify, int reason);

    /** The whole length in seconds; moves the cursor when it changed. */
    void setLength (double seconds);

    /** The waveform's zoom and left-edge time; repaints the whole overlay. */
    void setView (double newZoom, double newViewStart);

    /** The waveform's zoom slider, which takes the wheel over the overlay; not owned. */
    void setZoomSlider (juce::Slider* slider) noexcept { zoomSlider = slider; }

    double getPlayhead() const noexcept { return playhead; }

    /** True while a move is posted and not yet delivered to the listeners. */
    bool isNotificationPending() const noexcept { return pendingNotifications > 0; }
    double getLength() const noexcept { return length; }
    double getZoom() const noexcept { return zoom; }
    double getViewStart() const noexcept { return viewStart; }

    /** Where the cursor band is drawn, in the overlay's coordinates. */
    juce::Rectangle<float> getCursorBounds() const noexcept { return cursor; }

    void addListener (Listener*);
    void removeListener (Listener*);

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    using ScalableComp::setScale;
    void setScale (float newScale) override;

private:
    juce::Rectangle<float> computeCursor() const;
    void updateCursor();
    void placeAtMouse (const juce::MouseEvent&, int reason);
    void postNotification (int reason);

    juce::Slider* zoomSlider = nullptr;
    juce::Rectangle<float> previousCursor, cursor;
    double zoom = 1.0;
    double viewStart = 0.0;
    double length = 0.0;
    double playhead = -1.0;
    int pendingNotifications = 0;
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayHeadOverlay)
};

#pragma once

#include "gui/shell/overlays/AbstractOverlay.h"

/** An overlay drawn as a light window with a shaded top edge: the base of every dialog
    page. The title is kept for the page; the dialog's title bar shows it.

    The layout values follow the scale; the pages place their texts and buttons with
    margin, contentLeft and contentTop and take their own size from their own constants.
*/
class WindowOverlay : public AbstractOverlay
{
public:
    explicit WindowOverlay (const juce::String& title);

    /** The title the dialog window shows for the page. */
    const juce::String& getTitle() const noexcept { return title; }

    /** Draws the window over the whole component; the title is not drawn. */
    virtual void paintWindow (juce::Graphics&, const juce::String& title);

    /** The base's scale, then the button and symbol looks follow it. */
    void setScale (float newScale) override;

    /** A press outside the window asks to close; the window covers the whole page. */
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override {}

protected:
    juce::String title;

    int windowWidth = 0, windowHeight = 0, frameWidth = 0;
    juce::Rectangle<int> windowBounds;
    int margin = 0, contentLeft = 0, contentTop = 0, contentWidth = 0, contentHeight = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowOverlay)
};

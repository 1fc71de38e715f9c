#pragma once

#include "gui/shell/overlays/WindowOverlay.h"

/** The base of the pages that ask before the editor acts: a message, an Ok button that sends
    the page's action and then its change message, and a Cancel button that sends only the
    change message. Message thread only.
*/
class ConfirmOverlay : public WindowOverlay
{
public:
    /** Where the two buttons sit: wide puts a 120.5 wide Ok 13.5 above the bottom margin, short
        a 110.5 wide Ok at the margin.
    */
    enum class Buttons
    {
        wide,
        compact
    };

    struct Layout
    {
        float width, height;
        Buttons buttons;
    };

    ConfirmOverlay (const juce::String& title, const juce::String& okText, const juce::String& action, const juce::String& message, Layout);
    ~ConfirmOverlay() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void setScale (float newScale) override;
    void buttonClicked (juce::Button*) override;

    juce::TextButton okButton, cancelButton { "Cancel" };

protected:
    /** The message's first baseline from the page's top. */
    virtual int getMessageBaseline() const;

    juce::String message;

private:
    const juce::String action;
    const Layout layout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfirmOverlay)
};

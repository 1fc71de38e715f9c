#pragma once

#include "gui/toolkit/components/ScalableComp.h"
#include "gui/toolkit/looks/custom/LookAndFeelCustomSymbol.h"
#include "gui/toolkit/looks/custom/LookAndFeelLargeLabel.h"

/** A titled pop-up panel of the lathe page for settings that do not fit on it: a raised
    frame with an icon glyph and a title at its top left and a close button at its top right.
    The controls inside belong to the editor, which lays them out.

    Each panel has an opener, the toggle button that shows it; at most one panel of a group
    shows at a time, and closing a panel releases its opener. Message thread only.
*/
class ModelConfigPanel : public ScalableComp,
                         private juce::Button::Listener
{
public:
    ModelConfigPanel();
    ~ModelConfigPanel() override;

    /** The glyph label's text: one icon-font character. */
    void setSymbol (const juce::String& symbol);
    void setTitle (const juce::String& title);

    /** The toggle button that opens this panel; set before the panel can show. */
    void setOpenerButton (juce::Button* opener);

    /** After a click on this panel's opener: shows the panel when the opener is on, hides it
        when off; the other panel of the group is hidden and its opener released without
        notification.
    */
    void followOpener (ModelConfigPanel& otherPanel);

    /** Hides the panel and releases its opener without notification, as the close button does. */
    void close();

    using ScalableComp::setScale;
    void setScale (float newScale) override;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Button& getCloseButton() noexcept { return closeButton; }
    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    juce::Label& getSymbolLabel() noexcept { return symbolLabel; }

private:
    void buttonClicked (juce::Button*) override;

    LookAndFeelLargeLabel titleLook;
    LookAndFeelCustomSymbol symbolLook;
    juce::Label titleLabel, symbolLabel;
    juce::TextButton closeButton;
    juce::Component::SafePointer<juce::Button> opener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModelConfigPanel)
};

#pragma once

#include "gui/toolkit/looks/ColourTable.h"
#include "gui/toolkit/looks/ScalableLookAndFeel.h"

/** The style of the editor's toolbar: its buttons, toggles, labels, text fields, combo
    boxes, popup menus and tooltips. Every button body is one three-layer gradient shape
    made from a single base colour, darker while pressed and dimmed when disabled; text
    is drawn over a dark copy of itself.

    Sizes are nominal pixels times scale unless a comment says they are fixed.
*/
class LookAndFeelToolbar : public juce::ScalableLookAndFeel
{
public:
    static constexpr size_t numToolbarColours = 98;

    LookAndFeelToolbar();

    static const ColourTable<numToolbarColours>& getToolbarColours() noexcept;

    /** The regular face at 14 px, the same at every scale. */
    virtual juce::Font getFont();

    /** The button body: outer, middle and inner rounded layers, each a vertical gradient
        in component coordinates (independent of x and y), all made from the base colour.
    */
    void drawToolbarButtonShape (juce::Graphics&, float x, float y, float width, float height, bool pressed, bool enabled, juce::Colour base);

    /** The tooltip text, centred, wrapped by words with balanced line lengths. */
    juce::TextLayout layoutTooltip (const juce::String& text, juce::Colour colour);

    //==============================================================================
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;

    /** A toggle that is on is drawn pressed. */
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void changeToggleButtonWidthToFitText (juce::ToggleButton&) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float, float, float, float, bool, bool, bool, bool) override {}

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuUpDownArrow (juce::Graphics&, int width, int height, bool isScrollUpArrow) override;

    /** Items are 1.5 font heights high whatever height the menu asks for. */
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth, int& idealHeight) override;

    /** Also makes the look's menu colour the box's, so the box's list opens in it. */
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    /** Below right of the mouse, not kept inside the parent area. */
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos, juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

protected:
    /** The text of a button over a shadow 1 px right of and below it, in the button's on or
        off colour (half as opaque when disabled); every colour is then faded by fade.
    */
    void drawButtonTextInFont (juce::Graphics&, juce::Button&, const juce::Font&, juce::Colour shadow, float fade);

    /** The A/B compare toggle: the body shows only the press; "A" and "B" sit side by side,
        the bright one white, the other at half alpha.
    */
    void drawLetterPair (juce::Graphics&, juce::ToggleButton&, bool down, bool aIsBright);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelToolbar)
};

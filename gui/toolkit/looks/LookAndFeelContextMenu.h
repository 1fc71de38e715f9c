#pragma once

#include "gui/toolkit/looks/ColourTable.h"
#include "gui/toolkit/looks/ScalableLookAndFeel.h"

/** The popup menus of the editor shell (its context menu and the preset menu): white,
    black text, a light-grey highlight and faint separators. Widgets inside a component
    that uses it are drawn bare: no button bodies, combo-box bodies, labels or tick boxes.

    Menu item sizes follow scale; the button, toggle and tooltip texts keep fixed sizes.
*/
class LookAndFeelContextMenu : public juce::ScalableLookAndFeel
{
public:
    static constexpr size_t numContextMenuColours = 98;

    LookAndFeelContextMenu();

    static const ColourTable<numContextMenuColours>& getContextMenuColours() noexcept;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    /** The regular face at 14 px, the same at every scale. */
    virtual juce::Font getFont();

    /** The tooltip text, centred, wrapped by words with balanced lines within 200 px. */
    juce::TextLayout layoutTooltip (const juce::String& text, juce::Colour colour);

    //==============================================================================
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void changeToggleButtonWidthToFitText (juce::ToggleButton&) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float, float, float, float, bool, bool, bool, bool) override {}

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area, const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuUpDownArrow (juce::Graphics&, int width, int height, bool isScrollUpArrow) override;

    /** Items are 1.5 font heights high whatever height the menu asks for; separators
        are 50 px wide at every scale.
    */
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth, int& idealHeight) override;

    void drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) override {}
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override {}
    juce::Font getLabelFont (juce::Label&) override;

    /** Always at the origin: the tooltip window places it. */
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos, juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelContextMenu)
};

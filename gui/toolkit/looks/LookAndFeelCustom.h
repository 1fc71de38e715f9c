#pragma once

#include "gui/toolkit/looks/ScalableLookAndFeel.h"

#include <array>
#include <utility>

/** The main widget style of the product editor and the inspection page: dark panels,
    light text, a light-blue accent, bevelled push buttons, flat rounded combo boxes and
    labels, popup menus on white, and the rotary knob painter.

    Sizes are nominal pixels times scale unless a comment says they are fixed. Looks of
    this family are plain members of the components that use them.
*/
class LookAndFeelCustom : public juce::ScalableLookAndFeel
{
public:
    /** The knob's value arc starts at the left end, the right end or the top; any other
        mode draws no value arc.
    */
    enum KnobMode
    {
        arcFromLeft = 0,
        arcFromRight = 1,
        arcFromTop = 2
    };

    using ColourPair = std::pair<int, juce::uint32>; // JUCE colour id, ARGB
    static constexpr int numCustomColours = 98;

    LookAndFeelCustom();

    /** The colour set every look of this family starts from, in the order it is applied. */
    static const std::array<ColourPair, numCustomColours>& getCustomColours() noexcept;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;
    std::unique_ptr<juce::DropShadower> createDropShadowerForComponent (juce::Component&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float, float, float, float, bool, bool, bool, bool) override {}

    void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override {}

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth, int& idealHeight) override;
    void drawMenuBarBackground (juce::Graphics&, int width, int height, bool isMouseOverBar, juce::MenuBarComponent&) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    void drawTabButtonText (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;

    /** Paints the whole knob into the box: track ring over 280 degrees, value arc from the
        mode's origin, glows, pointer, rim and the slider's name as caption. The value is
        the slider's, limited to 0..1 (a non-finite value counts as 0).
    */
    void drawKnob (juce::Graphics&, int x, int y, int width, int height, juce::Slider&, int mode);

    /** The soft highlight disc (optional) and the one-pixel rim of a knob. */
    void drawKnobHighlight (juce::Graphics&, juce::Rectangle<float> area, bool withHighlight);

    /** The bevelled dark panel box over (0, 0, width, height); x and y are not used. */
    void drawBevelBox (juce::Graphics&, int x, int y, int width, int height, bool enabled);

    juce::DropShadowEffect shadowEffect; // kept with JUCE's default shadow; nothing draws with it

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelCustom)
};

#pragma once

#include "gui/toolkit/looks/ColourTable.h"
#include "gui/toolkit/looks/ScalableLookAndFeel.h"

/** The light style of everything shown over the editor: overlay pages, the dialog window
    that frames them, alert windows, check boxes, toggles, text fields, combo boxes,
    sliders and tooltips. Buttons are soft light-grey rounded bodies with a faint shadow,
    text is near-black Open Sans, popup menus are dark grey with white text.

    The editor installs one as JUCE's process-wide default look, so dialog windows and
    alert boxes draw with it. Sizes are nominal pixels times scale unless a comment says
    they are fixed.
*/
class LookAndFeelOverlay : public juce::ScalableLookAndFeel
{
public:
    static constexpr size_t numOverlayColours = 98;

    LookAndFeelOverlay();

    /** The colours every look of the overlay family starts from, in the order applied. */
    static const ColourTable<numOverlayColours>& getOverlayColours() noexcept;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    /** A shadow one to two pixels wide around the component; the caller owns it. */
    std::unique_ptr<juce::DropShadower> createDropShadowerForComponent (juce::Component&) override;

    /** The regular face at 14 x scale. */
    virtual juce::Font getFont();

    /** The button body that buttons, combo boxes and check boxes share: two faint shadows
        (one while pressed), a white rim and a vertical gradient whose end points lie in
        the context's coordinates, not offset by x and y.
    */
    virtual void drawOverlayButtonShape (juce::Graphics&, float x, float y, float width, float height, bool highlighted, bool down, bool enabled);

    /** A popup menu item in the width-and-height form. JUCE's menus call
        drawPopupMenuItem instead, so nothing in JUCE reaches this.
    */
    virtual void drawMenuItem (juce::Graphics&, int width, int height, bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText, const juce::Image* image, const juce::Colour* textColour);

    /** The tooltip text, left-justified, wrapped by words with balanced line lengths. */
    juce::TextLayout layoutTooltip (const juce::String& text, juce::Colour colour);

    //==============================================================================
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void changeToggleButtonWidthToFitText (juce::ToggleButton&) override;

    /** A round radio mark; it fades with the component it is drawn for. */
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked, bool enabled, bool highlighted, bool down) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message, const juce::String& button1, const juce::String& button2, const juce::String& button3, juce::MessageBoxIconType iconType, int numButtons, juce::Component* associatedComponent) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;
    int getAlertBoxWindowFlags() override { return 0; }
    int getAlertWindowButtonHeight() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuUpDownArrow (juce::Graphics&, int width, int height, bool isScrollUpArrow) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth, int& idealHeight) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int width, int height, int titleSpaceX, int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton (int buttonType) override;
    void positionDocumentWindowButtons (juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW, int titleBarH, juce::Button* minimiseButton, juce::Button* maximiseButton, juce::Button* closeButton, bool positionTitleBarButtonsOnLeft) override;

    /** JUCE's own file chooser in this look's text scale: its header, fields, list rows and the
        name field's label all grow with scale. The header is the title in the title bar's
        face over any instructions in the text font, from the left; the label sits centred in
        its frame.
    */
    juce::AttributedString createFileChooserHeaderText (const juce::String& title, const juce::String& instructions) override;
    void layoutFileBrowserComponent (juce::FileBrowserComponent&, juce::DirectoryContentsDisplayComponent*, juce::FilePreviewComponent*, juce::ComboBox* currentPathBox, juce::TextEditor* filenameBox, juce::Button* goUpButton) override;

    /** A row of the chooser's list: the icon, the name, and for a file its size and date in
        columns at the row's end, as wide as their texts can be, every text in the look's text
        font and the row's own text colour. The name takes the room the columns leave and is
        cut short with an ellipsis; on a row too narrow for it the date goes, then the size.
    */
    void drawFileBrowserRow (juce::Graphics&, int width, int height, const juce::File&, const juce::String& filename, juce::Image* icon, const juce::String& fileSizeDescription, const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected, int itemIndex, juce::DirectoryContentsDisplayComponent&) override;

    /** Always at the origin: the tooltip window places it. */
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos, juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

protected:
    /** The family's label: the background when asked for, then unless the label is being
        edited its text in the look's label font, and a one-pixel frame: black, or the
        outline colour while an enabled label is edited.
    */
    void drawFramedLabel (juce::Graphics&, juce::Label&, bool fillBackground, juce::Colour textColour, float minimumHorizontalScale);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelOverlay)
};

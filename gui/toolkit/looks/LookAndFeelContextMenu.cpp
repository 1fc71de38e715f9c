/*
 * Draws the shell's popup menus and sizes their items, and gives the few other widgets inside them
 * plain text without bodies. The constructor loads the colour table, and the drawing methods read
 * colours back with findColour(), so a colour set on a button itself wins over the table. For a
 * menu, getIdealPopupMenuItemSize() is the measuring half and drawPopupMenuItem() the drawing
 * half: both start from getPopupMenuFont() and shrink it by the same 1.3 rule, so a change to one
 * needs the other. Tooltips pair up in the same way through layoutTooltip().
 */
#include "gui/toolkit/looks/LookAndFeelContextMenu.h"

#include "gui/toolkit/fonts/FontRegistry.h"
#include "gui/toolkit/looks/LookDrawing.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <cmath>

using namespace LookDrawing;

namespace
{
namespace table
{
    using namespace juce;

    // clang-format off
constexpr ColourTable<LookAndFeelContextMenu::numContextMenuColours> contextMenuColours { {
    { TextButton::buttonColourId, 0xffffffff }, { TextButton::buttonOnColourId, 0xffffffff }, { TextButton::textColourOnId, 0xffffffff }, { TextButton::textColourOffId, 0xffffffff },
    { ToggleButton::textColourId, 0xffffffff },
    { TextEditor::backgroundColourId, 0xffe0e0e0 }, { TextEditor::textColourId, 0xff000000 }, { TextEditor::highlightColourId, 0xffaaaaaa }, { TextEditor::highlightedTextColourId, 0xff000000 }, { TextEditor::outlineColourId, 0x00000000 }, { TextEditor::focusedOutlineColourId, 0x00000000 }, { TextEditor::shadowColourId, 0x38000000 },
    { CaretComponent::caretColourId, 0xff000000 },
    { Label::backgroundColourId, 0x00000000 }, { Label::textColourId, 0xffffffff }, { Label::outlineColourId, 0x00000000 },
    { ScrollBar::backgroundColourId, 0x00000000 }, { ScrollBar::thumbColourId, 0xffffffff },
    { TreeView::linesColourId, 0x4c000000 }, { TreeView::backgroundColourId, 0x00000000 }, { TreeView::dragAndDropIndicatorColourId, 0x80ff0000 },
    { PopupMenu::backgroundColourId, 0xffffffff }, { PopupMenu::textColourId, 0xff000000 }, { PopupMenu::headerTextColourId, 0xff000000 }, { PopupMenu::highlightedTextColourId, 0xff000000 }, { PopupMenu::highlightedBackgroundColourId, 0xffe0e0e0 },
    { ComboBox::buttonColourId, 0xffbbbbff }, { ComboBox::outlineColourId, 0xb2808080 }, { ComboBox::textColourId, 0xffffffff }, { ComboBox::backgroundColourId, 0xff000000 }, { ComboBox::arrowColourId, 0x99000000 },
    { TextPropertyComponent::backgroundColourId, 0xffffffff }, { TextPropertyComponent::textColourId, 0xff000000 }, { TextPropertyComponent::outlineColourId, 0xb2808080 },
    { ListBox::backgroundColourId, 0xffffffff }, { ListBox::outlineColourId, 0xb2808080 }, { ListBox::textColourId, 0xff000000 },
    { Slider::backgroundColourId, 0x00000000 }, { Slider::thumbColourId, 0xffffffff }, { Slider::trackColourId, 0x7fffffff }, { Slider::rotarySliderFillColourId, 0x7f0000ff }, { Slider::rotarySliderOutlineColourId, 0x66000000 }, { Slider::textBoxTextColourId, 0xff000000 }, { Slider::textBoxBackgroundColourId, 0xffffffff }, { Slider::textBoxHighlightColourId, 0xffaaaaaa }, { Slider::textBoxOutlineColourId, 0xb2808080 },
    { ResizableWindow::backgroundColourId, 0xff777777 },
    { AlertWindow::backgroundColourId, 0xffededed }, { AlertWindow::textColourId, 0xff000000 }, { AlertWindow::outlineColourId, 0xff666666 },
    { ProgressBar::backgroundColourId, 0xffeeeeee }, { ProgressBar::foregroundColourId, 0xffaaaaee },
    { TooltipWindow::backgroundColourId, 0xffffffff }, { TooltipWindow::textColourId, 0xff000000 }, { TooltipWindow::outlineColourId, 0x4c000000 },
    { TabbedComponent::backgroundColourId, 0x00000000 }, { TabbedComponent::outlineColourId, 0xff777777 },
    { TabbedButtonBar::tabOutlineColourId, 0x80000000 }, { TabbedButtonBar::frontOutlineColourId, 0x90000000 },
    { Toolbar::backgroundColourId, 0xfff6f8f9 }, { Toolbar::separatorColourId, 0x4c000000 }, { Toolbar::buttonMouseOverBackgroundColourId, 0x4c0000ff }, { Toolbar::buttonMouseDownBackgroundColourId, 0x800000ff }, { Toolbar::labelTextColourId, 0xff000000 }, { Toolbar::editingModeOutlineColourId, 0xffff0000 },
    { DrawableButton::textColourId, 0xff000000 }, { DrawableButton::textColourOnId, 0xff000000 }, { DrawableButton::backgroundColourId, 0x00000000 }, { DrawableButton::backgroundOnColourId, 0xaabbbbff },
    { HyperlinkButton::textColourId, 0xcc1111ee },
    { GroupComponent::outlineColourId, 0x66000000 }, { GroupComponent::textColourId, 0xff000000 },
    { BubbleComponent::backgroundColourId, 0xeeeeeebb }, { BubbleComponent::outlineColourId, 0x77000000 },
    { DirectoryContentsDisplayComponent::highlightColourId, 0xffaaaaaa }, { DirectoryContentsDisplayComponent::textColourId, 0xff000000 },
    { Label::textWhenEditingColourId, 0xff000000 },
    { 0x1000440, 0x66dddddd }, { 0x1000441, 0x99111111 }, // LassoComponent (a template): fill, outline
    { MidiKeyboardComponent::whiteNoteColourId, 0xffffffff }, { MidiKeyboardComponent::blackNoteColourId, 0xff000000 }, { MidiKeyboardComponent::keySeparatorLineColourId, 0x66000000 }, { MidiKeyboardComponent::mouseOverKeyOverlayColourId, 0x80ffff00 }, { MidiKeyboardComponent::keyDownOverlayColourId, 0xffb6b600 }, { MidiKeyboardComponent::textLabelColourId, 0xff000000 }, { MidiKeyboardComponent::upDownButtonBackgroundColourId, 0xffd3d3d3 }, { MidiKeyboardComponent::upDownButtonArrowColourId, 0xff000000 },
    { CodeEditorComponent::backgroundColourId, 0xffffffff }, { CodeEditorComponent::highlightColourId, 0xffaaaaaa }, { CodeEditorComponent::defaultTextColourId, 0xff000000 }, { CodeEditorComponent::lineNumberBackgroundId, 0x44999999 }, { CodeEditorComponent::lineNumberTextId, 0x44000000 },
    { ColourSelector::backgroundColourId, 0xffe5e5e5 }, { ColourSelector::labelTextColourId, 0xffffffff },
    { KeyMappingEditorComponent::backgroundColourId, 0x00000000 }, { KeyMappingEditorComponent::textColourId, 0xff000000 },
    { FileSearchPathListComponent::backgroundColourId, 0xffffffff },
    { FileChooserDialogBox::titleTextColourId, 0xff000000 },
} };
    // clang-format on
} // namespace table

// Black at alpha 0x55, a third of full opacity; it is drawn under the button and toggle texts.
constexpr juce::uint32 textShadow = 0x55000000;
} // namespace

LookAndFeelContextMenu::LookAndFeelContextMenu()
{
    // The table's length is numContextMenuColours. A further entry without a higher constant does
    // not compile, while a removed entry leaves a zero pair at the end that would be set as colour
    // id 0.
    applyColours (*this, table::contextMenuColours);
}

const ColourTable<LookAndFeelContextMenu::numContextMenuColours>& LookAndFeelContextMenu::getContextMenuColours() noexcept
{
    return table::contextMenuColours;
}

juce::Typeface::Ptr LookAndFeelContextMenu::getTypefaceForFont (const juce::Font&)
{
    // Name and style of the requested font are ignored, so a font asked for as bold still resolves
    // to the regular face here. Bold text has to be made from the bold typeface itself, as the
    // section header does.
    return FontRegistry::getRegularTypeface();
}

juce::Font LookAndFeelContextMenu::getFont()
{
    return regularFont (14.0f);
}

juce::Font LookAndFeelContextMenu::getLabelFont (juce::Label&)
{
    return regularFont (14.0f);
}

//==============================================================================
void LookAndFeelContextMenu::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto width = button.getWidth(), height = button.getHeight();
    const auto font = regularFont (14.0f);
    // The vertical indent is 30 % of the height but at most 4 px. A button 24 px high gives round
    // (7.2) = 7, so 4 applies and the text gets 24 - 8 = 16 px.
    const auto yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
    const auto corner = juce::jmin (width, height) / 2;
    const auto fontIndent = juce::roundToInt (0.6f * font.getHeight());
    // A side joined to a neighbour gets a smaller indent. For a 100 x 24 button corner is 12 and
    // fontIndent round (8.4) = 8: a free side takes min (8, 2 + 12 / 2) = 8, a connected one min
    // (8, 2 + 12 / 4) = 5. With both sides free the text is 84 px wide.
    const auto leftIndent = juce::jmin (fontIndent, 2 + corner / (button.isConnectedOnLeft() ? 4 : 2));
    const auto rightIndent = juce::jmin (fontIndent, 2 + corner / (button.isConnectedOnRight() ? 4 : 2));
    const auto textWidth = width - leftIndent - rightIndent;
    const auto textHeight = height - 2 * yIndent;
    const auto& text = button.getButtonText();

    g.setFont (font);
    // The shadow goes first, one pixel right and down, so that the text painted next covers all
    // but its edge.
    g.setColour (juce::Colour (textShadow));
    g.drawFittedText (text, leftIndent + 1, yIndent + 1, textWidth, textHeight, juce::Justification::centred, 2);

    const auto colour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                                   : juce::TextButton::textColourOffId);
    g.setColour (alphaTimes (colour, button.isEnabled() ? 1.0f : 0.5f));
    g.drawFittedText (text, leftIndent, yIndent, textWidth, textHeight, juce::Justification::centred, 2);
}

void LookAndFeelContextMenu::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto fade = button.isEnabled() ? 1.0f : 0.5f;
    // The text starts at x = 26 and is 28 px narrower than the button, which ends it 2 px before
    // the right edge; its shadow, one pixel further right, ends 1 px before it.
    const auto width = button.getWidth() - 28, height = button.getHeight();
    const auto& text = button.getButtonText();

    // The height only: the typeface stays what the context holds.
    g.setFont (13.0f);

    // Here the shadow fades together with the text, so a disabled toggle does not show a shadow
    // stronger than its caption.
    g.setColour (alphaTimes (juce::Colour (textShadow), fade));
    g.drawFittedText (text, 27, 1, width, height, juce::Justification::centredLeft, 10);

    g.setColour (alphaTimes (button.findColour (juce::ToggleButton::textColourId), fade));
    g.drawFittedText (text, 26, 0, width, height, juce::Justification::centredLeft, 10);
}

void LookAndFeelContextMenu::changeToggleButtonWidthToFitText (juce::ToggleButton& button)
{
    const auto height = button.getHeight();
    // The measuring font is 60 % of the height up to 13 px, which it reaches from a height of 22
    // px.
    const auto font = regularFont (juce::jmin (0.6f * (float) height, 13.0f));
    const auto textWidth = (int) std::ceil (font.getStringWidthFloat (button.getButtonText()));

    // The extra width covers the space left of the text and a margin. Below 24 px it follows the
    // height, 20 px giving 28; at 24 px both branches give 32, so the width does not jump there.
    button.setSize (textWidth + (height < 24 ? height + 8 : 32), height);
}

//==============================================================================
void LookAndFeelContextMenu::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
}

void LookAndFeelContextMenu::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        // Trimming the right side can leave a negative width: an area 5 px wide becomes 1 and then
        // -3. The next line brings it back to 0.
        auto r = area.withTrimmedLeft (4).withTrimmedRight (4);
        r.setWidth (juce::jmax (0, r.getWidth()));
        // Skips to just above the middle. In an area 10 px high 4 rows are removed, the dark line
        // falls on row 4 and the light one on row 5, which together look like a groove.
        r.removeFromTop (juce::jmin (r.getHeight(), r.getHeight() / 2 - 1));

        g.setColour (juce::Colour (0x20000000));
        g.fillRect (r.removeFromTop (juce::jmin (1, r.getHeight())));
        g.setColour (juce::Colour (0x10ffffff));
        g.fillRect (r.removeFromTop (juce::jmin (1, r.getHeight())));
        return;
    }

    // A colour given for the item replaces the look's text colour, but highlighting below replaces
    // both.
    auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);
    auto r = area.reduced (1);
    r.setSize (juce::jmax (0, r.getWidth()), juce::jmax (0, r.getHeight()));

    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        colour = findColour (juce::PopupMenu::highlightedTextColourId);
    }

    g.setColour (colour);

    // This must follow setColour(): the opacity is kept in the alpha of the current colour, so
    // setting a colour afterwards would undo the dimming. Tick, arrow and text all inherit it.
    if (! isActive)
        g.setOpacity (0.3f);

    auto font = getPopupMenuFont();

    // The text may take at most the item height divided by 1.3. At scale 1 the 14 px font fits
    // from about 18.2 px up; a 16 px item shrinks it to about 12.3 px.
    if (font.getHeight() > (float) area.getHeight() / 1.3f)
        font.setHeight ((float) area.getHeight() / 1.3f);

    g.setFont (font);

    const auto inset = (float) scaledInt (4.5f, scale);
    // The icon column is 5/4 as wide as the item is high and is taken off even without icon or
    // tick, so the texts of all items line up. A 21 px item leaves 19 px inside its border and a
    // column of 19 * 5 / 4 = 23 px.
    auto iconArea = r.removeFromLeft (juce::jmin (r.getWidth(), r.getHeight() * 5 / 4)).toFloat().reduced (inset);
    iconArea.setSize (juce::jmax (0.0f, iconArea.getWidth()), juce::jmax (0.0f, iconArea.getHeight()));

    // An icon takes the place of the tick, so a ticked item with an icon shows the icon alone.
    // Small icons keep their size, as the placement allows reduction only.
    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea, true));
    }

    if (hasSubMenu)
    {
        // The arrow is sized from the full menu font, not from the one shrunk for a low item.
        const auto arrowH = 0.6f * getPopupMenuFont().getAscent();
        // Taking the strip off the right also keeps the item's text clear of the arrow. The
        // triangle fills 0.6 of arrowH from the strip's left edge, so the rest stays as a gap.
        const auto x = (float) r.removeFromRight (juce::jmin (r.getWidth(), (int) arrowH)).getX();
        const auto y = (float) (r.getY() + r.getHeight() / 2);

        juce::Path arrow;
        arrow.addTriangle (x, y - arrowH / 2.0f, x, y + arrowH / 2.0f, x + 0.6f * arrowH, y);
        g.fillPath (arrow);
    }

    r.removeFromRight (juce::jmin (r.getWidth(), 3));
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        // The shortcut is set at three quarters of the item's font height, 14 px giving 10.5, and
        // right-aligned in the same rectangle as the text.
        g.setFont (font.withHeight (font.getHeight() * 0.75f).withHorizontalScale (0.95f));
        g.drawText (shortcutKeyText, r.toFloat(), juce::Justification::centredRight, true);
    }
}

void LookAndFeelContextMenu::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& sectionName)
{
    g.setFont (FontRegistry::getBoldFont (14.0f * scale));
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    // The name sits at the bottom of the upper 80 % of the area: in a header 24 px high that is 19
    // px, leaving 5 px free below it.
    g.drawFittedText (sectionName, area.getX() + scaledInt (4.5f, scale), area.getY(), area.getWidth() - scaledInt (8.5f, scale), (int) (0.8f * (float) area.getHeight()), juce::Justification::bottomLeft, 1);
}

juce::Font LookAndFeelContextMenu::getPopupMenuFont()
{
    return regularFont (14.0f * scale);
}

void LookAndFeelContextMenu::drawPopupMenuUpDownArrow (juce::Graphics& g, int width, int height, bool isScrollUpArrow)
{
    // The qualified call runs JUCE's V2 drawing directly, whatever the classes between it and this
    // one override.
    juce::LookAndFeel_V2::drawPopupMenuUpDownArrow (g, width, height, isScrollUpArrow);
}

void LookAndFeelContextMenu::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        // Half the menu's standard item height, 20 giving 10, or 10 px where the menu asks for
        // none.
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }

    auto font = getPopupMenuFont();

    // The limit matches the one in drawPopupMenuItem(), so the width is measured in the font that
    // will be drawn.
    if (standardMenuItemHeight > 0 && font.getHeight() > (float) standardMenuItemHeight / 1.3f)
        font.setHeight ((float) standardMenuItemHeight / 1.3f);

    // At scale 1 the 14 px font gives a height of 21 and adds 42 px to the text's width, which
    // makes room for the icon column and the submenu arrow. A standard height of 13 shrinks the
    // font to 10 px and the item to 15.
    idealHeight = juce::roundToInt (1.5f * font.getHeight());
    idealWidth = (int) std::ceil (font.getStringWidthFloat (text)) + 2 * idealHeight;
}

//==============================================================================
juce::Font LookAndFeelContextMenu::getComboBoxFont (juce::ComboBox& box)
{
    // 85 % of the box height, at most 15 px: a 16 px box gets 13.6, one of 18 px or more gets 15.
    return regularFont (juce::jmin (0.85f * (float) box.getHeight(), 15.0f));
}

juce::Label* LookAndFeelContextMenu::createComboBoxTextBox (juce::ComboBox&)
{
    // The combo box takes ownership of the returned label.
    return std::make_unique<juce::Label>().release();
}

void LookAndFeelContextMenu::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label covers the box but for a 1 px border. No room is kept for an arrow, as
    // drawComboBox() draws none; the font is set again here because it depends on the box height.
    label.setBounds (1, 1, box.getWidth() - 2, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

//==============================================================================
juce::TextLayout LookAndFeelContextMenu::layoutTooltip (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString string;
    string.setJustification (juce::Justification::centred);
    string.append (text, regularFont (14.0f), colour);

    juce::TextLayout layout;
    // getTooltipBounds() and drawTooltip() both come through here. The same font and the same 200
    // px limit give the same line breaks, so the text drawn fits the size measured.
    layout.createLayoutWithBalancedLineLengths (string, 200.0f);
    return layout;
}

juce::Rectangle<int> LookAndFeelContextMenu::getTooltipBounds (const juce::String& tipText, juce::Point<int>, juce::Rectangle<int>)
{
    // The colour has no influence on the size, so any will do for measuring.
    const auto layout = layoutTooltip (tipText, juce::Colours::black);
    // The 6 px are shared by both sides, about 3 px each, because drawTooltip() centres the layout
    // in the whole window. A layout 80.4 px wide gives a window of 86.
    return { 0, 0, (int) (layout.getWidth() + 6.0f), (int) (layout.getHeight() + 6.0f) };
}

void LookAndFeelContextMenu::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (findColour (juce::TooltipWindow::backgroundColourId));
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRect (0, 0, width, height, 1);

    layoutTooltip (text, findColour (juce::TooltipWindow::textColourId)).draw (g, juce::Rectangle<int> (width, height).toFloat());
}

/*
 * Draws controls without a frame: button text, shadowed labels, and combo arrows and slider value
 * boxes by way of LeafDrawing. The constructor lays a fixed colour table over the colours the base
 * class has set, and the drawing methods then look colours up on the component, so a colour set on
 * one control still wins. Button text goes through one shared helper, which lets a subclass change
 * the font and colour while keeping the placement. Labels and value boxes follow the inherited
 * scale; button text here does not.
 */
#include "gui/toolkit/looks/custom/LookAndFeelNakedButton.h"

#include "gui/toolkit/colours/Palette.h"
#include "gui/toolkit/fonts/FontRegistry.h"
#include "gui/toolkit/looks/LookDrawing.h"
#include "gui/toolkit/looks/custom/LeafDrawing.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

using LookDrawing::alphaTimes;
using LookDrawing::scaledInt;

namespace
{
// Pairs of colour id and ARGB value, alpha first: 0x4c000000 is black at 76/255, about 30 %. The
// row count is fixed by numNakedColours in the header, so adding or removing a row means changing
// that constant too.
constexpr ColourTable<LookAndFeelNakedButton::numNakedColours> nakedButtonColours { {
    { juce::TextButton::buttonColourId, 0xffffffff },
    { juce::TextButton::buttonOnColourId, 0xffffffff },
    { juce::TextButton::textColourOnId, 0xffffffff },
    { juce::TextButton::textColourOffId, 0xffffffff },
    { juce::ToggleButton::textColourId, 0xffffffff },
    { juce::TextEditor::backgroundColourId, 0xffe0e0e0 },
    { juce::TextEditor::textColourId, 0xff000000 },
    { juce::TextEditor::highlightColourId, 0xffaaaaaa },
    { juce::TextEditor::highlightedTextColourId, 0xff000000 },
    { juce::TextEditor::outlineColourId, 0x00000000 },
    { juce::TextEditor::focusedOutlineColourId, 0x00000000 },
    { juce::TextEditor::shadowColourId, 0x38000000 },
    { juce::CaretComponent::caretColourId, 0xff000000 },
    { juce::Label::backgroundColourId, 0x00000000 },
    { juce::Label::textColourId, 0xffffffff },
    { juce::Label::outlineColourId, 0x00000000 },
    { juce::ScrollBar::backgroundColourId, 0x00000000 },
    { juce::ScrollBar::thumbColourId, 0xffffffff },
    { juce::TreeView::linesColourId, 0x4c000000 },
    { juce::TreeView::backgroundColourId, 0x00000000 },
    { juce::TreeView::dragAndDropIndicatorColourId, 0x80ff0000 },
    { juce::PopupMenu::backgroundColourId, 0xff151515 },
    { juce::PopupMenu::textColourId, 0xffffffff },
    { juce::PopupMenu::headerTextColourId, 0x66ffffff },
    { juce::PopupMenu::highlightedTextColourId, 0xffffffff },
    { juce::PopupMenu::highlightedBackgroundColourId, 0xff323232 },
    { juce::ComboBox::buttonColourId, 0xffbbbbff },
    { juce::ComboBox::outlineColourId, 0xb2808080 },
    { juce::ComboBox::textColourId, 0xffffffff },
    { juce::ComboBox::backgroundColourId, 0xff000000 },
    { juce::ComboBox::arrowColourId, 0x99000000 },
    { juce::TextPropertyComponent::backgroundColourId, 0xffffffff },
    { juce::TextPropertyComponent::textColourId, 0xff000000 },
    { juce::TextPropertyComponent::outlineColourId, 0xb2808080 },
    { juce::ListBox::backgroundColourId, 0xffffffff },
    { juce::ListBox::outlineColourId, 0xb2808080 },
    { juce::ListBox::textColourId, 0xff000000 },
    { juce::Slider::backgroundColourId, 0x00000000 },
    { juce::Slider::thumbColourId, 0xffffffff },
    { juce::Slider::trackColourId, 0x7fffffff },
    { juce::Slider::rotarySliderFillColourId, 0x7f0000ff },
    { juce::Slider::rotarySliderOutlineColourId, 0x66000000 },
    { juce::Slider::textBoxTextColourId, 0xff000000 },
    { juce::Slider::textBoxBackgroundColourId, 0xffffffff },
    { juce::Slider::textBoxHighlightColourId, 0xffaaaaaa },
    { juce::Slider::textBoxOutlineColourId, 0xb2808080 },
    { juce::ResizableWindow::backgroundColourId, 0xff777777 },
    { juce::AlertWindow::backgroundColourId, 0xffededed },
    { juce::AlertWindow::textColourId, 0xff000000 },
    { juce::AlertWindow::outlineColourId, 0xff666666 },
    { juce::ProgressBar::backgroundColourId, 0xffeeeeee },
    { juce::ProgressBar::foregroundColourId, 0xffaaaaee },
    { juce::TooltipWindow::backgroundColourId, 0xffffffff },
    { juce::TooltipWindow::textColourId, 0xff000000 },
    { juce::TooltipWindow::outlineColourId, 0x4c000000 },
    { juce::TabbedComponent::backgroundColourId, 0x00000000 },
    { juce::TabbedComponent::outlineColourId, 0xff777777 },
    { juce::TabbedButtonBar::tabOutlineColourId, 0x80000000 },
    { juce::TabbedButtonBar::frontOutlineColourId, 0x90000000 },
    { juce::Toolbar::backgroundColourId, 0xfff6f8f9 },
    { juce::Toolbar::separatorColourId, 0x4c000000 },
    { juce::Toolbar::buttonMouseOverBackgroundColourId, 0x4c0000ff },
    { juce::Toolbar::buttonMouseDownBackgroundColourId, 0x800000ff },
    { juce::Toolbar::labelTextColourId, 0xff000000 },
    { juce::Toolbar::editingModeOutlineColourId, 0xffff0000 },
    { juce::DrawableButton::textColourId, 0xff000000 },
    { juce::DrawableButton::textColourOnId, 0xff000000 },
    { juce::DrawableButton::backgroundColourId, 0x00000000 },
    { juce::DrawableButton::backgroundOnColourId, 0xaabbbbff },
    { juce::HyperlinkButton::textColourId, 0xcc1111ee },
    { juce::GroupComponent::outlineColourId, 0x66000000 },
    { juce::GroupComponent::textColourId, 0xff000000 },
    { juce::BubbleComponent::backgroundColourId, 0xeeeeeebb },
    { juce::BubbleComponent::outlineColourId, 0x77000000 },
    { juce::DirectoryContentsDisplayComponent::highlightColourId, 0xffaaaaaa },
    { juce::DirectoryContentsDisplayComponent::textColourId, 0xff000000 },
    { 0x1000440, 0x66dddddd }, // LassoComponent::lassoFillColourId (a template)
    { 0x1000441, 0x99111111 }, // LassoComponent::lassoOutlineColourId
    { juce::MidiKeyboardComponent::whiteNoteColourId, 0xffffffff },
    { juce::MidiKeyboardComponent::blackNoteColourId, 0xff000000 },
    { juce::MidiKeyboardComponent::keySeparatorLineColourId, 0x66000000 },
    { juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId, 0x80ffff00 },
    { juce::MidiKeyboardComponent::keyDownOverlayColourId, 0xffb6b600 },
    { juce::MidiKeyboardComponent::textLabelColourId, 0xff000000 },
    { juce::MidiKeyboardComponent::upDownButtonBackgroundColourId, 0xffd3d3d3 },
    { juce::MidiKeyboardComponent::upDownButtonArrowColourId, 0xff000000 },
    { juce::CodeEditorComponent::backgroundColourId, 0xffffffff },
    { juce::CodeEditorComponent::highlightColourId, 0xffaaaaaa },
    { juce::CodeEditorComponent::defaultTextColourId, 0xff000000 },
    { juce::CodeEditorComponent::lineNumberBackgroundId, 0x44999999 },
    { juce::CodeEditorComponent::lineNumberTextId, 0x44000000 },
    { juce::ColourSelector::backgroundColourId, 0xffe5e5e5 },
    { juce::ColourSelector::labelTextColourId, 0xffffffff },
    { juce::KeyMappingEditorComponent::backgroundColourId, 0x00000000 },
    { juce::KeyMappingEditorComponent::textColourId, 0xff000000 },
    { juce::FileSearchPathListComponent::backgroundColourId, 0xffffffff },
    { juce::FileChooserDialogBox::titleTextColourId, 0xff000000 },
} };
} // namespace

LookAndFeelNakedButton::LookAndFeelNakedButton()
{
    // The base constructor has already run, so where both set an id the value from this table
    // stands. Ids missing from the table keep what the base gave them.
    applyColours (*this, nakedButtonColours);
}

const ColourTable<LookAndFeelNakedButton::numNakedColours>& LookAndFeelNakedButton::getNakedButtonColours() noexcept
{
    // The table has static storage, so the reference stays valid for the whole run and nothing is
    // copied.
    return nakedButtonColours;
}

// Shared by this look and its symbol variant. The caller picks font and colour; this method sets
// the insets, the justification and the limit of two lines. It does not look at the enabled state,
// so a caller that wants disabled text to look different has to pass a different colour.
void LookAndFeelNakedButton::drawNakedButtonText (juce::Graphics& g, juce::TextButton& button, const juce::Font& font, juce::Colour colour)
{
    const auto width = button.getWidth(), height = button.getHeight();
    // The inset is 30 % of the height but at most 4 px, so low buttons keep room for text: a
    // height of 10 gives 3 and leaves 4 px, a height of 20 would give 6, is cut to 4 and leaves 12
    // px.
    const auto y = juce::jmin (4, button.proportionOfHeight (0.3f));

    g.setFont (font);
    g.setColour (colour);
    // One pixel stays free at the left and at the right. A minimum scale of 0 does not mean
    // unlimited squashing: JUCE then uses its own default limit.
    g.drawFittedText (button.getButtonText(), 1, y, width - 2, height - 2 * y, juce::Justification::right, 2, 0.0f);
}

// The hover and press flags are ignored and the on colour is used in every state, so the text
// looks the same whether the button is toggled, hovered or pressed.
void LookAndFeelNakedButton::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // The text keeps its pixel size at every scale.
    drawNakedButtonText (g, button, FontRegistry::getRegularFont (14.0f), button.findColour (juce::TextButton::textColourOnId));
}

void LookAndFeelNakedButton::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // The fade applies to shadow and text alike: the shadow's alpha factor is 0.5 when enabled and
    // 0.25 when disabled, the text's 1.0 and 0.5.
    const auto fade = label.isEnabled() ? 1.0f : 0.5f;
    const auto width = label.getWidth(), height = label.getHeight();
    const auto offset = scaledInt (1.5f, scale);
    const auto justification = label.getJustificationType();

    g.setFont (FontRegistry::getBoldFont (15.5f * scale));
    g.setColour (alphaTimes (juce::Colour (Palette::black), fade * 0.5f));
    // The shadow has to come first so that the text covers it. Its area keeps the label's full
    // size and is only moved, so both copies break and justify alike. A minimum scale of 1 forbids
    // squashing; text too long for the one line is shortened instead.
    g.drawFittedText (label.getText(), offset, offset, width, height, justification, 1, 1.0f);
    g.setColour (alphaTimes (label.findColour (juce::Label::textColourId), fade));
    g.drawFittedText (label.getText(), 0, 0, width, height, justification, 1, 1.0f);
}

void LookAndFeelNakedButton::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    // The arrow is all that is painted; the button area and the pressed state are not used.
    LeafDrawing::drawComboArrow (g, width, height, box, scale);
}

juce::Label* LookAndFeelNakedButton::createSliderTextBox (juce::Slider& slider)
{
    // The slider that asked for the label takes ownership of it. Unlike the button text, its font
    // grows with the scale.
    return LeafDrawing::createValueBox (slider, FontRegistry::getRegularFont (14.0f * scale), scale);
}

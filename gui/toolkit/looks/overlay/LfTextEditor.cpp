/*
 * Restyles text fields and labels on top of the overlay look. The constructor writes a second
 * colour table over the base's, and label painting goes back to the base's drawFramedLabel, which
 * asks this class for the font through the virtual getLabelFont. Text fields get a flat fill and
 * an outline without visible colour in place of the base's inner shadow.
 */
#include "gui/toolkit/looks/overlay/LfTextEditor.h"

#include "gui/toolkit/fonts/FontRegistry.h"
#include "gui/toolkit/looks/LookDrawing.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

namespace
{
namespace table
{
    using namespace juce;

    // clang-format off
constexpr ColourTable<LfTextEditor::numTextEditorColours> textEditorColours { {
    { TextButton::buttonColourId, 0xffffffff }, { TextButton::buttonOnColourId, 0xffffffff }, { TextButton::textColourOnId, 0xff111111 }, { TextButton::textColourOffId, 0xff111111 },
    { ToggleButton::textColourId, 0xff000000 },
    { TextEditor::backgroundColourId, 0xffe3e3e3 }, { TextEditor::textColourId, 0xff111111 }, { TextEditor::highlightColourId, 0x20000000 }, { TextEditor::highlightedTextColourId, 0xff111111 }, { TextEditor::outlineColourId, 0x00000000 }, { TextEditor::focusedOutlineColourId, 0x00000000 }, { TextEditor::shadowColourId, 0x50000000 },
    { CaretComponent::caretColourId, 0xff111111 },
    { Label::backgroundColourId, 0x00000000 }, { Label::textColourId, 0xff111111 }, { Label::outlineColourId, 0x00000000 },
    { ScrollBar::backgroundColourId, 0x00000000 }, { ScrollBar::thumbColourId, 0xaa222222 },
    { TreeView::linesColourId, 0x4c000000 }, { TreeView::backgroundColourId, 0x00000000 }, { TreeView::dragAndDropIndicatorColourId, 0x80ff0000 },
    { PopupMenu::backgroundColourId, 0xff383838 }, { PopupMenu::textColourId, 0xffffffff }, { PopupMenu::headerTextColourId, 0x66ffffff }, { PopupMenu::highlightedTextColourId, 0xffffffff }, { PopupMenu::highlightedBackgroundColourId, 0x99222222 },
    { ComboBox::buttonColourId, 0xffbbbbff }, { ComboBox::outlineColourId, 0x00000000 }, { ComboBox::textColourId, 0xffffffff }, { ComboBox::backgroundColourId, 0xff000000 }, { ComboBox::arrowColourId, 0x99000000 },
    { TextPropertyComponent::backgroundColourId, 0xffffffff }, { TextPropertyComponent::textColourId, 0xff000000 }, { TextPropertyComponent::outlineColourId, 0x00000000 },
    { ListBox::backgroundColourId, 0xffffffff }, { ListBox::outlineColourId, 0x00000000 }, { ListBox::textColourId, 0xff000000 },
    { Slider::backgroundColourId, 0x00000000 }, { Slider::thumbColourId, 0xffffffff }, { Slider::trackColourId, 0x7fffffff }, { Slider::rotarySliderFillColourId, 0x7f0000ff }, { Slider::rotarySliderOutlineColourId, 0x66000000 }, { Slider::textBoxTextColourId, 0xff000000 }, { Slider::textBoxBackgroundColourId, 0xffffffff }, { Slider::textBoxHighlightColourId, 0x20000000 }, { Slider::textBoxOutlineColourId, 0x00000000 },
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
    { DirectoryContentsDisplayComponent::highlightColourId, 0x20000000 }, { DirectoryContentsDisplayComponent::textColourId, 0xff000000 },
    { Label::textWhenEditingColourId, 0xff000000 },
    { 0x1000440, 0x66dddddd }, { 0x1000441, 0x99111111 }, // LassoComponent (a template): fill, outline
    { MidiKeyboardComponent::whiteNoteColourId, 0xffffffff }, { MidiKeyboardComponent::blackNoteColourId, 0xff000000 }, { MidiKeyboardComponent::keySeparatorLineColourId, 0x66000000 }, { MidiKeyboardComponent::mouseOverKeyOverlayColourId, 0x80ffff00 }, { MidiKeyboardComponent::keyDownOverlayColourId, 0xffb6b600 }, { MidiKeyboardComponent::textLabelColourId, 0xff000000 }, { MidiKeyboardComponent::upDownButtonBackgroundColourId, 0xffd3d3d3 }, { MidiKeyboardComponent::upDownButtonArrowColourId, 0xff000000 },
    { CodeEditorComponent::backgroundColourId, 0xffffffff }, { CodeEditorComponent::highlightColourId, 0x20000000 }, { CodeEditorComponent::defaultTextColourId, 0xff000000 }, { CodeEditorComponent::lineNumberBackgroundId, 0x44999999 }, { CodeEditorComponent::lineNumberTextId, 0x44000000 },
    { ColourSelector::backgroundColourId, 0xffe5e5e5 }, { ColourSelector::labelTextColourId, 0xffffffff },
    { KeyMappingEditorComponent::backgroundColourId, 0x00000000 }, { KeyMappingEditorComponent::textColourId, 0xff000000 },
    { FileSearchPathListComponent::backgroundColourId, 0xffffffff },
    { FileChooserDialogBox::titleTextColourId, 0xff000000 },
} };
    // clang-format on
} // namespace table
} // namespace

// By the time this body runs, the overlay constructor has set its own table and its extra
// file-chooser colours. Rows here replace the former where ids match; the file browser's ids and
// the selected row's text colour are not in this table, so they stay as the base set them.
LfTextEditor::LfTextEditor()
{
    applyColours (*this, table::textEditorColours);
}

const ColourTable<LfTextEditor::numTextEditorColours>& LfTextEditor::getTextEditorColours() noexcept
{
    // Refers to the constant table itself, so the result can be kept as long as the program runs.
    return table::textEditorColours;
}

// The font set on the label is ignored. drawFramedLabel calls this both to draw the text and to
// work out how many lines fit, so a change of size here also changes the wrapping: with a font
// height of 15, a label 40 px high gets two lines.
juce::Font LfTextEditor::getLabelFont (juce::Label&)
{
    return FontRegistry::getRegularFont (15.0f * scale);
}

void LfTextEditor::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // The label's own text colour is used, at half strength when disabled; the frame that
    // drawFramedLabel adds does not fade with it.
    const auto colour = LookDrawing::alphaTimes (label.findColour (juce::Label::textColourId), label.isEnabled() ? 1.0f : 0.5f);
    // Differs from the base, which passes 1.0 and so forbids squashing: here the label's own limit
    // decides. A label whose limit is 0 gets JUCE's default limit.
    drawFramedLabel (g, label, true, colour, label.getMinimumHorizontalScale());
}

void LfTextEditor::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    // The fill is a constant, so the editor's backgroundColourId, from the table or set on the
    // editor, has no influence on it.
    g.setColour (juce::Colour (0xffeeeeee));
    g.fillRect (0, 0, width, height);
}

// This override is needed even though it shows nothing: without it the base version would run and
// draw a bevel in shadowColourId, which this look's table sets to a visible 0x50000000.
void LfTextEditor::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    // The frame is drawn, in a transparent colour.
    g.setColour (juce::Colours::transparentBlack);
    // The call leaves the pixels as they are, because the colour has zero alpha. Enabled state and
    // keyboard focus make no difference here.
    g.drawRect (0, 0, width, height, 1);
}

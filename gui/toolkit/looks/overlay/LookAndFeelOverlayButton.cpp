/*
 * Paints the text of push buttons, toggles and labels in two passes, a white copy one pixel lower
 * and then the text itself; in the other order the white would cover the text. The constructor
 * fills the look from one constant colour table, which a static getter also hands out. Labels take
 * their text colour from the component, which falls back to that table, while buttons and toggles
 * use fixed colours. Font heights are multiplied by scale on each call, so a changed scale shows
 * at the next paint.
 */
#include "gui/toolkit/looks/overlay/LookAndFeelOverlayButton.h"

#include "gui/toolkit/fonts/FontRegistry.h"
#include "gui/toolkit/looks/LookDrawing.h"
#include "gui/toolkit/looks/overlay/OverlayDrawing.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

namespace
{
namespace table
{
    using namespace juce;

    // clang-format off
constexpr ColourTable<LookAndFeelOverlayButton::numOverlayButtonColours> overlayButtonColours { {
    { TextButton::buttonColourId, 0xffffffff }, { TextButton::buttonOnColourId, 0xffffffff }, { TextButton::textColourOnId, 0xffffffff }, { TextButton::textColourOffId, 0xffffffff },
    { ToggleButton::textColourId, 0xff000000 },
    { TextEditor::backgroundColourId, 0xffffffff }, { TextEditor::textColourId, 0xff000000 }, { TextEditor::highlightColourId, 0xff000000 }, { TextEditor::highlightedTextColourId, 0xffffffff }, { TextEditor::outlineColourId, 0x00000000 }, { TextEditor::focusedOutlineColourId, 0xffffffff }, { TextEditor::shadowColourId, 0x38000000 },
    { CaretComponent::caretColourId, 0xff000000 },
    { Label::backgroundColourId, 0x00000000 }, { Label::textColourId, 0xff000000 }, { Label::outlineColourId, 0x00000000 },
    { ScrollBar::backgroundColourId, 0x00000000 }, { ScrollBar::thumbColourId, 0xffffffff },
    { TreeView::linesColourId, 0x4c000000 }, { TreeView::backgroundColourId, 0x00000000 }, { TreeView::dragAndDropIndicatorColourId, 0x80ff0000 },
    { PopupMenu::backgroundColourId, 0xff383838 }, { PopupMenu::textColourId, 0xffffffff }, { PopupMenu::headerTextColourId, 0x66ffffff }, { PopupMenu::highlightedTextColourId, 0xffffffff }, { PopupMenu::highlightedBackgroundColourId, 0x99222222 },
    { ComboBox::buttonColourId, 0xffbbbbff }, { ComboBox::outlineColourId, 0x99808080 }, { ComboBox::textColourId, 0xffffffff }, { ComboBox::backgroundColourId, 0xff000000 }, { ComboBox::arrowColourId, 0x99000000 },
    { TextPropertyComponent::backgroundColourId, 0xffffffff }, { TextPropertyComponent::textColourId, 0xff000000 }, { TextPropertyComponent::outlineColourId, 0x99808080 },
    { ListBox::backgroundColourId, 0xffffffff }, { ListBox::outlineColourId, 0x99808080 }, { ListBox::textColourId, 0xff000000 },
    { Slider::backgroundColourId, 0x00000000 }, { Slider::thumbColourId, 0xffffffff }, { Slider::trackColourId, 0x7fffffff }, { Slider::rotarySliderFillColourId, 0x7f0000ff }, { Slider::rotarySliderOutlineColourId, 0x66000000 }, { Slider::textBoxTextColourId, 0xff000000 }, { Slider::textBoxBackgroundColourId, 0xffffffff }, { Slider::textBoxHighlightColourId, 0xff000000 }, { Slider::textBoxOutlineColourId, 0x99808080 },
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
    { DirectoryContentsDisplayComponent::highlightColourId, 0xff000000 }, { DirectoryContentsDisplayComponent::textColourId, 0xff000000 },
    { Label::textWhenEditingColourId, 0xff000000 },
    { 0x1000440, 0x66dddddd }, { 0x1000441, 0x99111111 }, // LassoComponent (a template): fill, outline
    { MidiKeyboardComponent::whiteNoteColourId, 0xffffffff }, { MidiKeyboardComponent::blackNoteColourId, 0xff000000 }, { MidiKeyboardComponent::keySeparatorLineColourId, 0x66000000 }, { MidiKeyboardComponent::mouseOverKeyOverlayColourId, 0x80ffff00 }, { MidiKeyboardComponent::keyDownOverlayColourId, 0xffb6b600 }, { MidiKeyboardComponent::textLabelColourId, 0xff000000 }, { MidiKeyboardComponent::upDownButtonBackgroundColourId, 0xffd3d3d3 }, { MidiKeyboardComponent::upDownButtonArrowColourId, 0xff000000 },
    { CodeEditorComponent::backgroundColourId, 0xffffffff }, { CodeEditorComponent::highlightColourId, 0xff000000 }, { CodeEditorComponent::defaultTextColourId, 0xff000000 }, { CodeEditorComponent::lineNumberBackgroundId, 0x44999999 }, { CodeEditorComponent::lineNumberTextId, 0x44000000 },
    { ColourSelector::backgroundColourId, 0xffe5e5e5 }, { ColourSelector::labelTextColourId, 0xffffffff },
    { KeyMappingEditorComponent::backgroundColourId, 0x00000000 }, { KeyMappingEditorComponent::textColourId, 0xff000000 },
    { FileSearchPathListComponent::backgroundColourId, 0xffffffff },
    { FileChooserDialogBox::titleTextColourId, 0xff000000 },
} };
    // clang-format on
} // namespace table

// Opaque, so the white pass shows only where the letters of the two passes don't overlap, along
// their lower edges.
constexpr juce::uint32 buttonTextColour = 0xff111111;
// Used only while a toggle is neither on nor under the mouse; otherwise its text is black.
constexpr juce::uint32 toggleOffColour = 0xff999999;
} // namespace

LookAndFeelOverlayButton::LookAndFeelOverlayButton()
{
    // These are defaults: a colour set on a component itself wins over them in findColour. The
    // table's length is part of its type, so a new entry also needs a new count in the header.
    applyColours (*this, table::overlayButtonColours);
}

const ColourTable<LookAndFeelOverlayButton::numOverlayButtonColours>& LookAndFeelOverlayButton::getOverlayButtonColours() noexcept
{
    // The table has static storage, so the reference stays valid for the whole run and callers
    // need not copy it.
    return table::overlayButtonColours;
}

juce::Font LookAndFeelOverlayButton::getFont()
{
    // The same height as drawButtonText sets, so text measured with this font matches what is
    // drawn; change both together.
    return FontRegistry::getBoldFont (14.0f * scale);
}

void LookAndFeelOverlayButton::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto width = button.getWidth(), height = button.getHeight();
    // The inset above and below is 30% of the height but at most 4 px, so low buttons keep room
    // for text: 10 px high gives 3 and a text box of 10 - 6 = 4 px, 30 px gives min (4, 9) = 4 and
    // a box of 22 px. The cap doesn't grow with scale.
    const auto y = juce::jmin (4, button.proportionOfHeight (0.3f));
    const auto& text = button.getButtonText();

    g.setFont (FontRegistry::getBoldFont (14.0f * scale));
    g.setColour (juce::Colours::white);
    // Both passes use the same box size and two-line limit, so they break the text alike and the
    // white copy is an exact shift by one pixel.
    g.drawFittedText (text, 1, y + 1, width - 2, height - 2 * y, juce::Justification::centred, 2);
    g.setColour (juce::Colour (buttonTextColour));
    g.drawFittedText (text, 1, y, width - 2, height - 2 * y, juce::Justification::centred, 2);
}

void LookAndFeelOverlayButton::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool)
{
    const auto width = button.getWidth(), height = button.getHeight();
    const auto& text = button.getButtonText();

    g.setFont (FontRegistry::getBoldFont (16.0f * scale));
    g.setColour (juce::Colours::white);
    // Unlike the button text this has no inset: the text starts at the left edge, has the whole
    // height and may take up to ten lines.
    g.drawFittedText (text, 0, 1, width, height, juce::Justification::centredLeft, 10);
    // Being on and being under the mouse look the same, since either one picks black.
    g.setColour (juce::Colour (button.getToggleState() || highlighted ? 0xff000000 : toggleOffColour));
    g.drawFittedText (text, 0, 0, width, height, juce::Justification::centredLeft, 10);
}

void LookAndFeelOverlayButton::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // Disabled labels are faded here, because the shared helper uses the given colour as it is. An
    // opaque colour ends up at about half opacity; the white copy under it isn't faded.
    const auto colour = LookDrawing::alphaTimes (label.findColour (juce::Label::textColourId), label.isEnabled() ? 1.0f : 0.5f);
    OverlayDrawing::drawLabelOverWhite (g, label, FontRegistry::getBoldFont (16.0f * scale), colour);
}

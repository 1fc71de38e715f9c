/*
 * Draws a check box as the overlay's shared button body with, when ticked, an icon-font check mark
 * over it. The constructor lays a second colour table over the colours the base class has set. A
 * box is painted from the bottom up, as body, mark shadow and mark, and an unticked one stops
 * after the body. Body and mark take their enabled state from the component, so they fade
 * together.
 */
#include "gui/toolkit/looks/overlay/LookAndFeelOverlayCheckbox.h"

#include "gui/toolkit/fonts/IconFont.h"
#include "gui/toolkit/looks/LookDrawing.h"

namespace
{
namespace table
{
    using namespace juce;

    // clang-format off
constexpr ColourTable<LookAndFeelOverlayCheckbox::numCheckboxColours> checkboxColours { {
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
    { FileSearchPathListComponent::backgroundColourId, 0xffffffff },
    { FileChooserDialogBox::titleTextColourId, 0xff000000 },
} };
    // clang-format on
} // namespace table
} // namespace

LookAndFeelOverlayCheckbox::LookAndFeelOverlayCheckbox()
{
    // The base constructor has already run, so an id in both tables ends with the value from this
    // one, and an id missing here keeps what the base gave it.
    applyColours (*this, table::checkboxColours);
}

const ColourTable<LookAndFeelOverlayCheckbox::numCheckboxColours>& LookAndFeelOverlayCheckbox::getCheckboxColours() noexcept
{
    // Refers to a constant with static storage, so it can be kept and read without an instance.
    return table::checkboxColours;
}

void LookAndFeelOverlayCheckbox::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h, bool ticked, bool, bool highlighted, bool down)
{
    // A component also counts as disabled while a parent is, so a box on a disabled page fades
    // with it. The argument of the same meaning is left unnamed and unused.
    const auto enabled = component.isEnabled();
    // The body sits 3 px below the given y at every scale, and the mark's rectangle adds the same
    // 3 px; change both or the mark drifts off the body.
    drawOverlayButtonShape (g, x, y + 3.0f, w, h, highlighted, down, enabled);

    if (! ticked)
        return;

    constexpr int checkMark = 0xf00c;
    const auto s = scale;
    const auto fade = enabled ? 1.0f : 0.5f;
    // The area reaches 10 x scale past the box on each side. These margins cancel out, so its
    // centre stays 1 px right of and 2 px above the body's centre at every scale. With x 4, y 5, w
    // and h 16 and scale 1 it is (-5, -4, 36, 36), centred on (13, 14), over a body centred on
    // (12, 16). The clamps keep the size from going negative.
    const juce::Rectangle<float> mark (x - 10.0f * s + 1.0f, y + 3.0f - 10.0f * s - 2.0f, juce::jmax (0.0f, w + 20.0f * s), juce::jmax (0.0f, h + 20.0f * s));

    // The shadow lies 1 px right of and below the mark. Its alpha 0x22 is 34 of 255, or about 17
    // when disabled.
    g.setColour (LookDrawing::alphaTimes (juce::Colour (0x22000000), fade));
    drawIconGlyph (g, checkMark, 13.0f * s, mark.translated (1.0f, 1.0f));
    g.setColour (LookDrawing::alphaTimes (juce::Colours::black, fade));
    drawIconGlyph (g, checkMark, 13.0f * s, mark);
}

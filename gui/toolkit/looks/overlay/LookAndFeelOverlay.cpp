/*
 * Paints and lays out JUCE's standard controls in a light style: buttons, toggles, text fields,
 * menus, alert boxes, title bars, the file chooser and tooltips. The constructor fills the colour
 * ids; later calls combine them with fixed shades and with the inherited scale, read afresh each
 * time. Buttons and combo boxes share one body routine, labels share drawFramedLabel, and tooltips
 * are measured and drawn from the same layout. Alert boxes also tie themselves to an owner window
 * when they show. Factory methods build into a unique_ptr and release it to the caller.
 */
#include "gui/toolkit/looks/overlay/LookAndFeelOverlay.h"

#include "gui/toolkit/components/WindowStacking.h"
#include "gui/toolkit/fonts/FontRegistry.h"
#include "gui/toolkit/looks/LookDrawing.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <cmath>
#include <utility>
#include <vector>

using namespace LookDrawing;

namespace
{
namespace table
{
    using namespace juce;

    // clang-format off
constexpr ColourTable<LookAndFeelOverlay::numOverlayColours> overlayColours { {
    { TextButton::buttonColourId, 0xff111111 }, { TextButton::buttonOnColourId, 0xff111111 }, { TextButton::textColourOnId, 0xff111111 }, { TextButton::textColourOffId, 0xff111111 },
    { ToggleButton::textColourId, 0xff000000 },
    { TextEditor::backgroundColourId, 0xfff2f2f2 }, { TextEditor::textColourId, 0xff222222 }, { TextEditor::highlightColourId, 0x20000000 }, { TextEditor::highlightedTextColourId, 0xff000000 }, { TextEditor::outlineColourId, 0x00000000 }, { TextEditor::focusedOutlineColourId, 0x00000000 }, { TextEditor::shadowColourId, 0x30000000 },
    { CaretComponent::caretColourId, 0xff000000 },
    { Label::backgroundColourId, 0x00000000 }, { Label::textColourId, 0xff000000 }, { Label::outlineColourId, 0x00000000 },
    { ScrollBar::backgroundColourId, 0x00000000 }, { ScrollBar::thumbColourId, 0xaa222222 },
    { TreeView::linesColourId, 0x4c000000 }, { TreeView::backgroundColourId, 0x00000000 }, { TreeView::dragAndDropIndicatorColourId, 0x80ff0000 },
    { PopupMenu::backgroundColourId, 0xff383838 }, { PopupMenu::textColourId, 0xffffffff }, { PopupMenu::headerTextColourId, 0x66ffffff }, { PopupMenu::highlightedTextColourId, 0xffffffff }, { PopupMenu::highlightedBackgroundColourId, 0x99222222 },
    { ComboBox::buttonColourId, 0xffbbbbff }, { ComboBox::outlineColourId, 0x00000000 }, { ComboBox::textColourId, 0xffffffff }, { ComboBox::backgroundColourId, 0xff000000 }, { ComboBox::arrowColourId, 0x99000000 },
    { TextPropertyComponent::backgroundColourId, 0xffffffff }, { TextPropertyComponent::textColourId, 0xff000000 }, { TextPropertyComponent::outlineColourId, 0x00000000 },
    { ListBox::backgroundColourId, 0xffffffff }, { ListBox::outlineColourId, 0x00000000 }, { ListBox::textColourId, 0xff000000 },
    { Slider::backgroundColourId, 0x00000000 }, { Slider::thumbColourId, 0x00000000 }, { Slider::trackColourId, 0x00ffffff }, { Slider::rotarySliderFillColourId, 0x7f0000ff }, { Slider::rotarySliderOutlineColourId, 0x00000000 }, { Slider::textBoxTextColourId, 0xff000000 }, { Slider::textBoxBackgroundColourId, 0xffffffff }, { Slider::textBoxHighlightColourId, 0x00000000 }, { Slider::textBoxOutlineColourId, 0x00000000 },
    { ResizableWindow::backgroundColourId, 0xff777777 },
    { AlertWindow::backgroundColourId, 0xffededed }, { AlertWindow::textColourId, 0xff111111 }, { AlertWindow::outlineColourId, 0xffffffff },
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

// The field colours and the selected row's text feed the constructor's loop for the file chooser;
// the remaining constants are used directly by the painting code and cannot be changed through a
// colour id.
constexpr juce::uint32 fieldText = 0xff222222;
constexpr juce::uint32 fieldGround = 0xfff2f2f2;
constexpr juce::uint32 fieldArrow = 0x99000000;
constexpr juce::uint32 selectedRowText = 0xff000000;
constexpr juce::uint32 faintShadow = 0x33000000;
constexpr juce::uint32 tickShadow = 0x22000000;
constexpr juce::uint32 titleTextColour = 0xff111111;
constexpr juce::uint32 windowGrey = 0xffeeeeee;
// Lower end of the title gradient in both alert boxes and document windows, so changing it keeps
// the two headings alike.
constexpr juce::uint32 titleBandBottom = 0xffd1d1d1;

/** An alert box that stays above the window it belongs to: its associated component's, else
    the window of the modal component it opens over. The tie is made as it shows, on the
    window the box has then.
*/
class StackedAlertWindow : public juce::AlertWindow
{
public:
    // The fallback owner is looked up now, before this box can become the modal component itself.
    // With no associated component and nothing modal, owner stays null and the box is tied to
    // nothing.
    StackedAlertWindow (const juce::String& title, const juce::String& message, juce::MessageBoxIconType iconType, juce::Component* associated)
        : juce::AlertWindow (title, message, iconType, associated)
        , owner (associated != nullptr ? associated : juce::Component::getCurrentlyModalComponent())
    {
    }

    void visibilityChanged() override
    {
        // AlertWindow's own handling runs before the stacking is touched.
        juce::AlertWindow::visibilityChanged();

        // The tie needs a window of its own to act on, so it is skipped while the box is hidden or
        // not on the desktop, and also when the owner has gone.
        if (isVisible() && isOnDesktop() && owner != nullptr)
            WindowStacking::keepAbove (*this, *owner);
    }

private:
    // Becomes null by itself when the component is deleted, so an owner destroyed before the box
    // shows is noticed by the test above.
    juce::Component::SafePointer<juce::Component> owner;
};

/** The two ends of a body's vertical gradient. */
struct Shade
{
    // ARGB values, turned into juce::Colour when the gradient is set.
    juce::uint32 top, bottom;
};

// Doubles as the resting shade of tick boxes, whose drawing passes it as atRest.
constexpr Shade pressedShade { 0xffe7e7e7, 0xffd9d9d9 };
constexpr Shade hoverShade { 0xfff9f9f9, 0xffebebeb };
constexpr Shade buttonRestShade { 0xffeaeaea, 0xffdddddd };

// Pressed wins over hovered: with both flags set the result is pressedShade. The caller supplies
// the resting shade because buttons and tick boxes rest differently.
Shade bodyShade (bool highlighted, bool down, Shade atRest)
{
    return down ? pressedShade : highlighted ? hoverShade
                                             : atRest;
}

/** The face of a window's title: the title bar's, and the chooser's header's. */
juce::Font titleFont (float scale)
{
    return FontRegistry::getBoldFont (16.0f * scale);
}

/** A gradient in the context's coordinates, whatever the shape's position. */
void setVerticalGradient (juce::Graphics& g, Shade shade, float fromY, float toY, float fade)
{
    // Above fromY and below toY the end colours simply continue. Both ends get the same fade, so a
    // disabled control keeps its shading and only turns paler.
    g.setGradientFill (juce::ColourGradient (alphaTimes (juce::Colour (shade.top), fade), 0.0f, fromY, alphaTimes (juce::Colour (shade.bottom), fade), 0.0f, toY, false));
}
} // namespace

LookAndFeelOverlay::LookAndFeelOverlay()
{
    // The table goes in before the chooser ids below; an id present in both would end with the
    // value from the loop.
    applyColours (*this, table::overlayColours);

    // JUCE's file chooser colours its name and folder fields and its selected row's text from
    // ids of its own, which V4's dark scheme makes white: on this look's light fields and the
    // list's light highlight they could not be read.
    using Browser = juce::FileBrowserComponent;

    // The first entry spells out the pair type so that the list's element type can be deduced from
    // it; the rows after it can then be bare braces.
    for (const auto& [id, argb] : { std::pair<int, juce::uint32> { Browser::filenameBoxTextColourId, fieldText },
                                    { Browser::filenameBoxBackgroundColourId, fieldGround },
                                    { Browser::currentPathBoxTextColourId, fieldText },
                                    { Browser::currentPathBoxBackgroundColourId, fieldGround },
                                    { Browser::currentPathBoxArrowColourId, fieldArrow },
                                    { juce::DirectoryContentsDisplayComponent::highlightedTextColourId, selectedRowText } })
        setColour (id, juce::Colour (argb));
}

const ColourTable<LookAndFeelOverlay::numOverlayColours>& LookAndFeelOverlay::getOverlayColours() noexcept
{
    return table::overlayColours;
}

juce::Typeface::Ptr LookAndFeelOverlay::getTypefaceForFont (const juce::Font&)
{
    // The requested name and style are not looked at, so a bold font that relies on this lookup
    // still gets the regular face.
    return FontRegistry::getRegularTypeface();
}

std::unique_ptr<juce::DropShadower> LookAndFeelOverlay::createDropShadowerForComponent (juce::Component&)
{
    // The empty offset keeps the shadow centred on the component instead of falling to one side.
    return std::make_unique<juce::DropShadower> (juce::DropShadow (juce::Colours::black, scaledInt (1.5f, scale), {}));
}

juce::Font LookAndFeelOverlay::getFont()
{
    // Also the text font of the file chooser's rows and of its instructions, so a change here
    // alters their column widths as well.
    return regularFont (14.0f * scale);
}

//==============================================================================
void LookAndFeelOverlay::drawOverlayButtonShape (juce::Graphics& g, float x, float y, float w, float h, bool highlighted, bool down, bool enabled)
{
    const auto corner = 3.0f * scale;
    const auto fade = enabled ? 1.0f : 0.5f;
    // A released button gives up one pixel row at the bottom for its offset shadow, a pressed one
    // fills the full height. With y = 0 and h = 22, the released body spans 2 to 19 and the
    // pressed one 2 to 20.
    const auto hh = down ? h : h - 1.0f;

    g.setColour (alphaTimes (juce::Colour (faintShadow), fade));
    g.fillRoundedRectangle (clamped ({ x, y, w, hh }), corner);

    // The second, offset shadow lifts a released button; leaving it out makes a pressed one look
    // flat. It reuses the faint colour set above.
    if (! down)
        g.fillRoundedRectangle (clamped ({ x + 0.5f, y + 0.5f, w, hh }), 4.0f * scale);

    g.setColour (alphaTimes (juce::Colours::white, fade));
    // The white layer shows as a one-pixel rim, because the body drawn next is inset by one pixel
    // more on each side.
    g.fillRoundedRectangle (clamped ({ x + 1.0f, y + 1.0f, w - 2.0f, hh - 2.0f }), corner);

    // The gradient runs from 2 to h - 4 in the context's coordinates and ignores y: for h = 22 it
    // ends at 18.
    setVerticalGradient (g, bodyShade (highlighted, down, buttonRestShade), 2.0f, h - 4.0f, fade);
    g.fillRoundedRectangle (clamped ({ x + 2.0f, y + 2.0f, w - 4.0f, hh - 4.0f }), corner);
}

void LookAndFeelOverlay::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool highlighted, bool down)
{
    // The colour JUCE passes in is unused; the shade depends on the pressed, hovered and enabled
    // states alone.
    drawOverlayButtonShape (g, 0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight(), highlighted, down, button.isEnabled());
}

void LookAndFeelOverlay::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool down)
{
    const auto width = button.getWidth(), height = button.getHeight();
    const auto inset = juce::jmin (4, button.proportionOfHeight (0.3f));
    // Pressing moves both copies of the text down by one pixel while the text height stays the
    // same. A button 22 px high has an inset of 4: the text is drawn at y = 2, or 3 when pressed,
    // in a height of 14.
    const auto y0 = inset + (down ? 1 : 0);
    const auto textHeight = height - 2 * inset;
    const auto& text = button.getButtonText();

    g.setFont (regularFont (14.0f * scale));

    g.setColour (juce::Colours::white);
    // The white copy lies one pixel below the text and is drawn first, which gives the letters a
    // light lower edge.
    g.drawFittedText (text, 1, y0 - 1, width - 2, textHeight, juce::Justification::centred, 2);

    // The colour follows the toggle state, not the pressed flag, so a button that does not toggle
    // keeps textColourOffId while held down.
    const auto colour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                                   : juce::TextButton::textColourOffId);
    g.setColour (alphaTimes (colour, button.isEnabled() ? 1.0f : 0.5f));
    g.drawFittedText (text, 1, y0 - 2, width - 2, textHeight, juce::Justification::centred, 2);
}

void LookAndFeelOverlay::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool down)
{
    const auto s = scale;
    const auto fade = button.isEnabled() ? 1.0f : 0.5f;
    const auto box = 15.0f * s;

    // The mark always shows the hover gradient; it fades with the button on its own.
    drawTickBox (g, button, 0.0f, 2.0f, box, box, button.getToggleState(), button.isEnabled(), true, down);

    // The space reserved for the mark; the text starts one further gap to the right of it.
    const auto markWidth = scaledInt (15.0f, s) + scaledInt (3.5f, s);
    const auto textX = markWidth + scaledInt (4.5f, s);
    const auto width = button.getWidth() - markWidth, height = button.getHeight();
    const auto& text = button.getButtonText();

    g.setFont (regularFont (14.0f * s));

    g.setColour (alphaTimes (juce::Colours::white, fade));
    // Here the white copy sits one pixel above the text, the reverse of text buttons, and it fades
    // along with the text. Up to ten lines are allowed, so a long caption can wrap if the button
    // is tall enough.
    g.drawFittedText (text, textX, 0, width, height, juce::Justification::centredLeft, 10);

    g.setColour (alphaTimes (button.findColour (juce::ToggleButton::textColourId), fade));
    g.drawFittedText (text, textX, 1, width, height, juce::Justification::centredLeft, 10);
}

void LookAndFeelOverlay::changeToggleButtonWidthToFitText (juce::ToggleButton& button)
{
    const auto height = button.getHeight();
    const auto font = regularFont (juce::jmin (0.6f * (float) height, 13.0f));
    const auto textWidth = (int) std::ceil (font.getStringWidthFloat (button.getButtonText()));

    // The room added for the mark follows the button's height only up to 24 px: at scale 1 a
    // height of 20 adds 20, and heights of 24 or more add 24, before the fixed margin. The height
    // itself is left as it was.
    button.setSize (textWidth + (int) (((float) juce::jmin (height, 24) + 0.5f) * scale) + scaledInt (8.5f, scale), height);
}

void LookAndFeelOverlay::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h, bool ticked, bool, bool highlighted, bool down)
{
    const auto s = scale;
    // The fade is read from the component; the enabled flag among the arguments is ignored.
    const auto fade = component.isEnabled() ? 1.0f : 0.5f;
    // The drawn circle is larger than the area asked for. At scale 1 a toggle asks for 15 x 15 at
    // y = 2 and gets a 17 x 17 frame starting at y = 3, into which the layers below are inset.
    const auto boxW = w + 2.0f * s, boxH = h + 2.0f * s, top = y + s;

    const auto ellipse = [&g] (float ex, float ey, float ew, float eh)
    { g.fillEllipse (clamped ({ ex, ey, ew, eh })); };

    // Layers go from back to front: two soft shadows, a white disc, then the shaded body. In the
    // 17 px frame they measure 15, 13, 13 and 10 px across.
    g.setColour (alphaTimes (juce::Colour (tickShadow), fade));
    ellipse (x + 1.5f, top + 2.0f, boxW - 2.0f, boxH - 2.0f);
    ellipse (x + 2.5f, top + 3.0f, boxW - 4.0f, boxH - 4.0f);

    g.setColour (alphaTimes (juce::Colours::white, fade));
    ellipse (x + 2.0f, top + 2.0f, boxW - 4.0f, boxH - 4.0f);

    // With neither flag set the body takes pressedShade. Toggle buttons pass the hover flag as
    // true, so theirs is hoverShade until they are pressed.
    setVerticalGradient (g, bodyShade (highlighted, down, pressedShade), 2.0f, h - 4.0f, fade);
    ellipse (x + 3.5f, top + 3.5f, boxW - 7.0f, boxH - 7.0f);

    if (ticked)
    {
        // The dot's inset grows with the scale, unlike the fixed insets of the rings: a 17 px
        // frame at scale 1 gives a 5 px dot, a 34 px frame at scale 2 a 10 px one.
        const auto d = 6.0f * s;
        g.setColour (alphaTimes (juce::Colour (tickShadow), fade));
        ellipse (x + d + 1.0f, top + d + 1.0f, boxW - 2.0f * d, boxH - 2.0f * d);
        g.setColour (alphaTimes (juce::Colours::black, fade));
        ellipse (x + d, top + d, boxW - 2.0f * d, boxH - 2.0f * d);
    }
}

//==============================================================================
void LookAndFeelOverlay::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    // A constant fill, so the editor's own background colour is not consulted. Subclasses with
    // another field colour override this method.
    g.setColour (juce::Colour (0xffe0e0e0));
    g.fillRect (0, 0, width, height);
}

void LookAndFeelOverlay::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // A disabled field gets neither the line nor the inner shadow.
    if (! editor.isEnabled())
        return;

    // Focus in a child of the editor counts too. A read-only editor is drawn as unfocused even
    // when it has the focus, since nothing can be typed there.
    if (editor.hasKeyboardFocus (true) && ! editor.isReadOnly())
        g.setColour (editor.findColour (juce::TextEditor::focusedOutlineColourId));
    else
        g.setColour (alphaTimes (editor.findColour (juce::TextEditor::outlineColourId), 0.75f));

    g.drawRect (0, 0, width, height, 1);

    const auto shadow = editor.findColour (juce::TextEditor::shadowColourId);
    // The extra pixel of height pushes the outermost line of the bottom bevel beyond the field,
    // which leaves that edge lighter than the other three.
    juce::LookAndFeel_V2::drawBevel (g, 0, 0, width, height + 1, 2, shadow, shadow);
}

//==============================================================================
juce::AlertWindow* LookAndFeelOverlay::createAlertWindow (const juce::String& title, const juce::String& message, const juce::String& button1, const juce::String& button2, const juce::String& button3, juce::MessageBoxIconType iconType, int numButtons, juce::Component* associatedComponent)
{
    auto window = std::make_unique<StackedAlertWindow> (title, message, iconType, associatedComponent);
    // The box is painted with rounded corners, so the pixels outside them must stay see-through;
    // an opaque window has to paint its whole area.
    window->setOpaque (false);

    // JUCE 7 lays a label for screen readers over the message, its colours all clear. This
    // look frames every label, so it stays for screen readers but is never painted.
    for (auto* child : window->getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            label->setAlpha (0.0f);

    // An empty name yields character 0 and with it an invalid key press, so a missing caption adds
    // no shortcut.
    const auto firstLetterKey = [] (const juce::String& name)
    { return juce::KeyPress ((int) juce::CharacterFunctions::toLowerCase (name[0]), 0, 0); };

    const juce::KeyPress escape (juce::KeyPress::escapeKey), enter (juce::KeyPress::returnKey);
    const auto key1 = firstLetterKey (button1);
    // When two captions start with the same letter, that key belongs to the first button: with
    // "Copy" and "Cancel", c triggers Copy and the second button gets no letter.
    const auto key2 = firstLetterKey (button2) == key1 ? juce::KeyPress() : firstLetterKey (button2);

    // The number after each caption is the box's result. A single button returns 0 and answers to
    // both Escape and Return.
    if (numButtons == 1)
    {
        window->addButton (button1, 0, escape, enter);
    }
    else if (numButtons == 2)
    {
        // The first button is the default: Return picks it with result 1, while Escape picks the
        // second with result 0.
        window->addButton (button1, 1, enter, key1);
        window->addButton (button2, 0, escape, key2);
    }
    else if (numButtons == 3)
    {
        // With three choices Return is bound to none of them; the first two answer to their
        // letters, and Escape gives 0 through the third.
        window->addButton (button1, 1, key1);
        window->addButton (button2, 2, key2);
        window->addButton (button3, 0, escape);
    }

    // From here on the caller owns the window.
    return window.release();
}

void LookAndFeelOverlay::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout)
{
    const auto s = scale;
    const auto w = (float) alert.getWidth(), h = (float) alert.getHeight();

    g.setColour (juce::Colour (tickShadow));
    // Three nested rounded shapes, drawn outside in: a faint shadow one pixel lower, a white rim
    // and the grey body. Their radii of 6, 5 and 4 x scale keep the corners roughly parallel.
    g.fillRoundedRectangle (clamped ({ 1.0f, 2.0f, w - 2.0f, h - 2.0f }), 6.0f * s);
    g.setColour (juce::Colours::white);
    g.fillRoundedRectangle (clamped ({ 2.0f, 2.0f, w - 4.0f, h - 4.0f }), 5.0f * s);
    g.setColour (juce::Colour (windowGrey));
    g.fillRoundedRectangle (clamped ({ 3.0f, 3.0f, w - 6.0f, h - 6.0f }), 4.0f * s);

    g.setGradientFill (juce::ColourGradient (juce::Colour (windowGrey), 0.0f, (float) (scaledInt (6.5f, s) + 2), juce::Colour (titleBandBottom), 0.0f, (float) (scaledInt (32.5f, s) + 2), false));
    // The title band is painted taller than it will show; the grey fill that follows covers its
    // lower part together with its rounded bottom corners.
    g.fillRoundedRectangle (clamped ({ 3.0f, 3.0f, w - 6.0f, (float) scaledInt (40.5f, s) }), 4.0f * s);

    g.setColour (juce::Colour (windowGrey));
    // At scale 1 this starts at y = 35, which is where the visible band ends.
    g.fillRect (clamped ({ 3.5f, 33.0f * s + 2.0f, w - 6.0f, 40.0f * s }));

    // Exactly 1.0 draws the short shadow; the larger scales one more, softer line.
    const auto shadowLines = s == 1.0f ? std::vector<juce::uint32> { 0x99000000, 0x55000000, 0x22000000, 0x11000000 }
                                       : std::vector<juce::uint32> { 0x99000000, 0x55000000, 0x22000000, 0x15000000, 0x10000000 };
    // At scale 1 this is 34.5, the middle of a pixel row, so a line one pixel thick fills exactly
    // one row instead of blurring over two. The loop steps by whole pixels and keeps that
    // alignment.
    const auto y0 = 32.0f * s + 2.5f;
    auto y = y0;

    for (const auto argb : shadowLines)
    {
        g.setColour (juce::Colour (argb));
        g.drawLine (3.0f, y, w - 3.5f, y, 1.0f);
        y += 1.0f;
    }

    g.setColour (juce::Colours::white);
    // Opaque white replaces the first and darkest shadow line, so the visible shadow starts with
    // the second one. Drawing it before the loop would let the shadow darken it.
    g.drawLine (2.5f, y0, w - 2.5f, y0, 1.0f);

    g.setColour (juce::Colours::black);
    // Drawn last, on top of the band and the body. The layout brings its own colours, so the black
    // set above applies only to parts that have none.
    textLayout.draw (g, textArea.toFloat().translated (0.0f, (float) scaledInt (0.5f, s)));
}

int LookAndFeelOverlay::getAlertWindowButtonHeight()
{
    // In step with the 14 x scale text font, so the button text still fits when the interface is
    // enlarged.
    return scaledInt (22.5f, scale);
}

juce::Font LookAndFeelOverlay::getAlertWindowMessageFont()
{
    return regularFont (14.0f * scale);
}

juce::Font LookAndFeelOverlay::getAlertWindowFont()
{
    return regularFont (14.0f * scale);
}

//==============================================================================
void LookAndFeelOverlay::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    // The menu gets a plain fill over its whole area, with no border drawn here.
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
}

juce::Font LookAndFeelOverlay::getPopupMenuFont()
{
    return regularFont (14.0f * scale);
}

void LookAndFeelOverlay::drawPopupMenuUpDownArrow (juce::Graphics& g, int width, int height, bool isScrollUpArrow)
{
    // Names the V2 version outright, which bypasses any override in the classes between it and
    // this one.
    juce::LookAndFeel_V2::drawPopupMenuUpDownArrow (g, width, height, isScrollUpArrow);
}

void LookAndFeelOverlay::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = scaledInt (50.5f, scale);
        // A separator takes half a normal row, or 10 px if the menu has no standard height.
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }

    auto font = getPopupMenuFont();

    // drawMenuItem applies the same limit, so the width measured here matches the text drawn
    // there. A row of 20 px allows about 15.4, a row of 16 px about 12.3. Change both places
    // together.
    if (standardMenuItemHeight > 0 && font.getHeight() > (float) standardMenuItemHeight / 1.3f)
        font.setHeight ((float) standardMenuItemHeight / 1.3f);

    // Without a standard height the row follows the font: a font height of 14 gives 18.2, rounded
    // to 18.
    idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight : juce::roundToInt (1.3f * font.getHeight());
    // The margin of two row heights covers what drawMenuItem places around the text. For a 20 px
    // row that is 40 px: 25 go to the left border, 4 stay free on the right, and the rest gives
    // the submenu arrow some room.
    idealWidth = (int) std::ceil (font.getStringWidthFloat (text)) + 2 * idealHeight;
}

void LookAndFeelOverlay::drawMenuItem (juce::Graphics& g, int width, int height, bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText, const juce::Image* image, const juce::Colour* textColour)
{
    const auto halfH = (float) (height / 2);

    if (isSeparator)
    {
        // A dark line with a faint light one right below it reads as a groove. Separators end
        // here, before any text handling.
        g.setColour (juce::Colour (0x55000000));
        g.drawLine (5.0f, halfH, (float) width - 5.0f, halfH);
        g.setColour (juce::Colour (0x22ffffff));
        g.drawLine (5.0f, halfH + 1.0f, (float) width - 5.0f, halfH + 1.0f);
        return;
    }

    // A colour given for this item replaces the look's text colour, but highlighting replaces
    // both.
    auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);

    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (1, 1, width - 2, height - 2);
        colour = findColour (juce::PopupMenu::highlightedTextColourId);
    }

    g.setColour (colour);

    // This has to follow setColour, which would reset the opacity. It stays in force for the text,
    // the tick and the submenu arrow.
    if (! isActive)
        g.setOpacity (0.3f);

    auto font = getPopupMenuFont();

    if (font.getHeight() > (float) height / 1.3f)
        font.setHeight ((float) height / 1.3f);

    g.setFont (font);

    // The left column for icon or tick, in whole pixels: a row of 22 px gives 27. It is reserved
    // even when empty, so the texts of neighbouring rows line up.
    const auto leftBorder = height * 5 / 4;

    // An icon takes the place of the tick, so an item that has both shows no tick.
    if (image != nullptr)
    {
        // Large icons are shrunk to fit; small ones keep their size and are centred.
        g.drawImageWithin (*image, 2, 1, leftBorder - 4, height - 2, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, false);
    }
    else if (isTicked)
    {
        const auto ascent = font.getAscent();
        const auto tick = getTickShape (1.0f);
        // The tick is as tall as the font's ascent and centred on the row, so it shrinks with the
        // text when the row limits the font.
        const juce::Rectangle<float> area (2.0f, halfH - ascent / 2.0f, (float) (leftBorder - 4), ascent);
        g.fillPath (tick, tick.getTransformToScaleToFit (clamped (area), true));
    }

    g.drawFittedText (text, leftBorder, 0, width - leftBorder - 4, height, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        // Shortcuts are set at three quarters of the text size and slightly narrowed. They end 8
        // px from the right edge, in the same area as the item text, so the menu's width has to
        // keep the two apart.
        g.setFont (font.withHeight (font.getHeight() * 0.75f).withHorizontalScale (0.95f));
        g.drawText (shortcutKeyText, leftBorder, 0, width - leftBorder - 8, height, juce::Justification::centredRight, true);
    }

    if (hasSubMenu)
    {
        const auto arrowH = 0.6f * getPopupMenuFont().getAscent();
        // The arrow's upright side; the triangle points right from here. In a row 200 px wide and
        // 20 px high it stands at x = 188.
        const auto x = (float) width - 0.6f * (float) height;

        juce::Path arrow;
        arrow.addTriangle (x, halfH - arrowH / 2.0f, x, halfH + arrowH / 2.0f, x + 0.6f * arrowH, halfH);
        g.fillPath (arrow);
    }
}

//==============================================================================
void LookAndFeelOverlay::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY, int, int, juce::ComboBox& box)
{
    // The body starts at the button area's corner yet keeps the box's full size; what lies
    // beyond the box is clipped away.
    drawOverlayButtonShape (g, (float) buttonX, (float) buttonY, (float) width, (float) height, false, isButtonDown, box.isEnabled());
}

juce::Font LookAndFeelOverlay::getComboBoxFont (juce::ComboBox& box)
{
    // The cap of 15 px is the same at every scale.
    return regularFont (juce::jmin (0.85f * (float) box.getHeight(), 15.0f));
}

juce::Label* LookAndFeelOverlay::createComboBoxTextBox (juce::ComboBox&)
{
    // A bare label whose ownership passes to the caller; its bounds and font come from
    // positionComboBoxText.
    return std::make_unique<juce::Label>().release();
}

void LookAndFeelOverlay::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const auto inset = scaledInt (2.5f, scale);
    // The label starts one pixel in and is smaller by the inset in both directions, which keeps
    // the body's rim visible around it.
    label.setBounds (1, 1, box.getWidth() - inset, box.getHeight() - inset);
    label.setFont (getComboBoxFont (box));
}

//==============================================================================
void LookAndFeelOverlay::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const auto colour = alphaTimes (label.findColour (juce::Label::textColourId), label.isEnabled() ? 1.0f : 0.5f);
    // A minimum scale of 1 means the text is not squashed; what does not fit is shortened.
    drawFramedLabel (g, label, true, colour, 1.0f);
}

// Common to this look's labels and those of subclasses, which vary the fill, the colour and the
// squash limit. The frame goes on last, so neither the background nor the text can cover it.
void LookAndFeelOverlay::drawFramedLabel (juce::Graphics& g, juce::Label& label, bool fillBackground, juce::Colour textColour, float minimumHorizontalScale)
{
    const auto width = label.getWidth(), height = label.getHeight();

    if (fillBackground)
        g.fillAll (label.findColour (juce::Label::backgroundColourId));

    // While the label is edited its editor shows the text, so drawing it here as well would put a
    // second copy behind the editor.
    if (label.isBeingEdited())
    {
        if (label.isEnabled())
            g.setColour (label.findColour (juce::Label::outlineColourId));
    }
    else
    {
        // Being virtual, getLabelFont lets a subclass change the face without repeating this
        // method. The font stored in the label is not used.
        const auto font = getLabelFont (label);
        g.setColour (textColour);
        g.setFont (font);
        // As many lines as fit whole: a height of 40 with a font height of 14 allows two. The
        // lower limit of 1 still gives a label shorter than its font one line.
        g.drawFittedText (label.getText(), 0, 0, width, height, label.getJustificationType(), juce::jmax (1, (int) ((float) height / font.getHeight())), minimumHorizontalScale);
        g.setColour (juce::Colours::black);
    }

    g.drawRect (0, 0, width, height, 1);
}

juce::Font LookAndFeelOverlay::getLabelFont (juce::Label&)
{
    return regularFont (14.0f * scale);
}

//==============================================================================
void LookAndFeelOverlay::drawLinearSlider (juce::Graphics& g, int, int, int width, int height, float, float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    // The slider is drawn as an empty recessed field: no track, no thumb, and none of the position
    // arguments matter. Both colours are text-editor ids looked up on the slider, so setting them
    // there restyles one slider.
    g.setColour (slider.findColour (juce::TextEditor::focusedOutlineColourId));
    g.drawRect (0, 0, width, height, 2);

    const auto shadow = alphaTimes (slider.findColour (juce::TextEditor::shadowColourId), 0.75f);
    // The two extra pixels of height move part of the four-pixel bottom bevel out of the slider,
    // much as the text field's outline does.
    juce::LookAndFeel_V2::drawBevel (g, 0, 0, width, height + 2, 4, shadow, shadow);
}

juce::Label* LookAndFeelOverlay::createSliderTextBox (juce::Slider& slider)
{
    // Only the horizontal bar counts as a bar here.
    const auto isBar = slider.getSliderStyle() == juce::Slider::LinearBar;
    const auto boxBackground = slider.findColour (juce::Slider::textBoxBackgroundColourId);

    auto label = std::make_unique<juce::Label>();
    // A fixed 14 px, whatever the scale.
    label->setFont (regularFont (14.0f));

    if (label->getJustificationType() != juce::Justification::centred)
        label->setJustificationType (juce::Justification::centred);

    label->setColour (juce::Label::textColourId, slider.findColour (juce::Label::textColourId));
    // On a bar the value lies over the slider itself, so the label must let it show through. In
    // other styles the box gets the slider's box background.
    label->setColour (juce::Label::backgroundColourId, isBar ? juce::Colours::transparentBlack : boxBackground);
    label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    // The text-editor ids are meant for the editor the label opens for typing, which can thus have
    // a text colour different from the resting label's.
    label->setColour (juce::TextEditor::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    // On a bar the field is see-through at 70 % while typing; elsewhere it is opaque.
    label->setColour (juce::TextEditor::backgroundColourId, boxBackground.withAlpha (isBar ? 0.7f : 1.0f));
    label->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    // Just a starting size; the slider gives the box its bounds when it lays itself out.
    label->setSize (50, 20);
    return label.release();
}

//==============================================================================
void LookAndFeelOverlay::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int width, int height, int titleSpaceX, int, const juce::Image*, bool)
{
    const auto s = scale;

    g.setGradientFill (juce::ColourGradient (juce::Colours::white, 0.0f, (float) scaledInt (6.5f, s), juce::Colour (titleBandBottom), 0.0f, (float) scaledInt (32.5f, s), false));
    // Fills more than the bar's height; the grey rectangle below covers what lies under the
    // visible band, as in the alert box.
    g.fillRect (0, 0, width, 2 * height);

    g.setColour (juce::Colour (windowGrey));
    g.fillRect (clamped ({ 0.5f, 33.0f * s + 0.5f, (float) width - 2.0f, 2.0f * (float) height }));

    // The icon and the active flag are ignored, so the title looks the same whether or not the
    // window is in front.
    const auto textX = titleSpaceX + scaledInt (10.5f, s);
    g.setFont (titleFont (s));
    g.setColour (juce::Colours::white);
    // The white copy one pixel lower comes first, so the dark title lies over it.
    g.drawText (window.getName(), textX, 1, width, height, juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (titleTextColour));
    g.drawText (window.getName(), textX, 0, width, height, juce::Justification::centredLeft, true);
}

juce::Button* LookAndFeelOverlay::createDocumentWindowButton (int buttonType)
{
    // Minimise and maximise buttons are not offered. The null results come back as null pointers
    // when the buttons are positioned.
    if (buttonType != juce::DocumentWindow::closeButton)
        return nullptr;

    const juce::Colour cross (0xff050505);
    juce::Path shape;
    // Two strokes within a unit square. The coordinates only set proportions, since the button
    // stretches its shape to its own bounds.
    shape.addLineSegment ({ 0.25f, 0.25f, 0.75f, 0.75f }, 0.1f);
    shape.addLineSegment ({ 0.75f, 0.25f, 0.25f, 0.75f }, 0.1f);

    auto button = std::make_unique<juce::ShapeButton> ("close", cross, cross, cross);
    // Keeps the cross's proportions, so it is not distorted although the button is made much wider
    // than tall.
    button->setShape (shape, true, true, false);
    return button.release();
}

void LookAndFeelOverlay::positionDocumentWindowButtons (juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW, int titleBarH, juce::Button*, juce::Button*, juce::Button* closeButton, bool)
{
    if (closeButton == nullptr)
        return;

    // For a bar of 32 px the size is 28 and the height 12, at 11 px below the bar's top. A quarter
    // of the size, here 7, and a small scaled margin separate it from the right edge.
    const auto size = titleBarH - titleBarH / 8;
    const auto height = (int) ((double) titleBarH / 2.6);

    closeButton->setBounds (titleBarX + titleBarW - size - size / 4 - scaledInt (3.5f, scale),
                            titleBarY + height - 1,
                            size,
                            height);
}

//==============================================================================
namespace
{
// The chooser's rows, in nominal pixels. The icon sits in a square as tall as the row, inset
// as a combo box insets its text; the name follows with the gap a toggle leaves between its
// mark and its text; the size and date columns stand apart, and off the row's end, by the
// title bar's text inset. A column goes, the date first, before the name keeps less room
// than rowNameMinimum.
constexpr float rowIconInset = 2.5f;
constexpr float rowNameGap = 4.5f;
constexpr float rowColumnGap = 10.5f;
constexpr float rowNameMinimum = 80.5f;

/** Measures the texts of the size and date columns as wide as a text of their kind can be,
    whatever the file: every digit as the font's widest, a month's short name as the widest of
    them. Rows then share their columns' edges.
*/
class ColumnMeasure
{
public:
    // The ten digits and twelve month names are measured once here and reused for each text. The
    // members' initial zeros are in place before these loops run.
    explicit ColumnMeasure (const juce::Font& textFont)
        : font (textFont)
    {
        for (auto digit = '0'; digit <= '9'; ++digit)
            widestDigit = juce::jmax (widestDigit, widthOf (juce::String::charToString (digit)));

        // Uses the names JUCE itself puts into dates, in their short form, so the comparison
        // further down works in a translated interface too.
        for (int month = 0; month < 12; ++month)
            widestMonth = juce::jmax (widestMonth, widthOf (juce::Time::getMonthName (month, true)));
    }

    int widestOf (const juce::StringArray& texts) const
    {
        auto widest = 0.0f;

        for (const auto& text : texts)
            widest = juce::jmax (widest, widestFormOf (text));

        // Rounded up, so that a fraction of a pixel cannot cut off the last character.
        return (int) std::ceil (widest);
    }

private:
    float widthOf (const juce::String& text) const { return font.getStringWidthFloat (text); }

    float widestFormOf (const juce::String& text) const
    {
        // Starts from the real width and adds what each digit falls short of the widest. If the
        // widest digit takes 8 px and a 1 takes 5, "11" grows from 10 to 16, the same as any other
        // two digits.
        auto width = widthOf (text);

        for (auto c : text)
            if (juce::CharacterFunctions::isDigit (c))
                width += widestDigit - widthOf (juce::String::charToString (c));

        // Months are matched as whole words between spaces, so letters inside a longer word are
        // not widened.
        for (const auto& word : juce::StringArray::fromTokens (text, false))
            for (int month = 0; month < 12; ++month)
                if (word == juce::Time::getMonthName (month, true))
                    width += widestMonth - widthOf (word);

        return width;
    }

    juce::Font font;
    float widestDigit = 0.0f, widestMonth = 0.0f;
};
} // namespace

juce::AttributedString LookAndFeelOverlay::createFileChooserHeaderText (const juce::String& title, const juce::String& instructions)
{
    // Headed as the look's windows are: the title in the title bar's face, any instructions
    // under it in the text font, all from the left, in the dialog's title colour.
    const auto ink = findColour (juce::FileChooserDialogBox::titleTextColourId);
    juce::AttributedString header;
    header.setJustification (juce::Justification::topLeft);
    // The line break is added only if instructions follow; otherwise the header would gain an
    // empty last line and become taller.
    header.append (instructions.isEmpty() ? title : title + "\n", titleFont (scale), ink);

    if (instructions.isNotEmpty())
        header.append (instructions, getFont(), ink);

    return header;
}

void LookAndFeelOverlay::layoutFileBrowserComponent (juce::FileBrowserComponent& browser, juce::DirectoryContentsDisplayComponent* fileList, juce::FilePreviewComponent* preview, juce::ComboBox* currentPathBox, juce::TextEditor* filenameBox, juce::Button* goUpButton)
{
    const auto s = scale;
    const auto sectionHeight = scaledInt (22.5f, s);

    // The path row and the name row are cut off first, and the preview and the list share what
    // remains. Each remove call shrinks the rectangle it is called on, so the order of these steps
    // is the layout. The path box, name field and go-up button must exist; the preview and the
    // list may be null.
    auto area = browser.getLocalBounds().reduced (scaledInt (20.5f, s), scaledInt (5.5f, s));
    auto top = area.removeFromTop (sectionHeight);
    auto bottom = area.removeFromBottom (sectionHeight);

    // The path box takes the row except for a fixed strip at its right end; after the gap is
    // removed, the rest of that strip is the go-up button's.
    currentPathBox->setBounds (top.removeFromLeft (top.getWidth() - scaledInt (50.5f, s)));
    top.removeFromLeft (scaledInt (6.5f, s));
    goUpButton->setBounds (top);

    // The label attached to the name field takes the room left of it.
    bottom.removeFromLeft (scaledInt (20.5f, s));
    filenameBox->setBounds (bottom);

    const auto font = regularFont (14.0f * s);

    // Layout runs on every resize, so the font is applied only when its height has changed.
    if (filenameBox->getFont().getHeight() != font.getHeight())
    {
        filenameBox->setFont (font);
        // setFont affects text added later; this call restyles what the field already holds.
        filenameBox->applyFontToAllText (font);
    }

    // Sized to the name field's text, the label would start its text on its frame.
    for (auto* child : browser.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getAttachedComponent() == filenameBox)
            label->setJustificationType (juce::Justification::centred);

    // A preview takes the right third, 200 of 600 px, and has to be cut off before the list is
    // given the remainder.
    if (preview != nullptr)
        preview->setBounds (area.removeFromRight (area.getWidth() / 3));

    // Rows a little taller than the text font they hold.
    if (auto* list = dynamic_cast<juce::ListBox*> (fileList))
        if (const auto rowHeight = juce::roundToInt (20.0f * s); list->getRowHeight() != rowHeight)
            list->setRowHeight (rowHeight);

    // The list interface is not a Component itself, hence the cast; an implementation that is no
    // component is left unplaced.
    if (auto* listComponent = dynamic_cast<juce::Component*> (fileList))
        listComponent->setBounds (area.reduced (0, scaledInt (10.5f, s)));
}

void LookAndFeelOverlay::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File&, const juce::String& filename, juce::Image* icon, const juce::String& fileSizeDescription, const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected, int, juce::DirectoryContentsDisplayComponent& list)
{
    using List = juce::DirectoryContentsDisplayComponent;
    const auto s = scale;

    // A colour the list itself was given wins over the look's.
    auto* listComponent = dynamic_cast<juce::Component*> (&list);
    const auto colourOf = [this, listComponent] (int id)
    { return listComponent != nullptr ? listComponent->findColour (id) : findColour (id); };

    // Unselected rows paint no background, so the list's own shows through.
    if (isItemSelected)
        g.fillAll (colourOf (List::highlightColourId));

    auto row = juce::Rectangle<int> (width, height);
    // Takes a square as wide as the row is high off the left end and insets the icon within it.
    const auto iconArea = row.removeFromLeft (height).reduced (scaledInt (rowIconInset, s));
    const auto placement = juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize;

    // A file's own icon comes first. Without a valid one the stock folder or document picture is
    // used, and if there is none the space stays empty, so names still line up.
    if (icon != nullptr && icon->isValid())
        g.drawImageWithin (*icon, iconArea.getX(), iconArea.getY(), iconArea.getWidth(), iconArea.getHeight(), placement, false);
    else if (auto* picture = isDirectory ? getDefaultFolderImage() : getDefaultDocumentFileImage())
        picture->drawWithin (g, iconArea.toFloat(), placement, 1.0f);

    row.removeFromLeft (scaledInt (rowNameGap, s));
    row.removeFromRight (scaledInt (rowColumnGap, s));

    // A folder shows its name only. Sizes have at most four digits before their unit: the
    // widest are among these.
    const auto font = getFont();
    const ColumnMeasure measure (font);
    const auto gap = scaledInt (rowColumnGap, s);
    // Zero stands for a column that is not wanted: rows for folders, or an empty text. Otherwise
    // the width includes the gap on its left. The first text is the row's own; any others only
    // widen the column.
    const auto columnWidth = [&measure, gap, isDirectory] (const juce::StringArray& textAndAlike)
    { return isDirectory || textAndAlike[0].isEmpty() ? 0 : gap + measure.widestOf (textAndAlike); };

    // 1000 << 20 is 1000 MB when counted in 1024s. That is still short of the next unit, so it
    // gives a four-digit figure, and it fits in an int.
    const auto sizeWidth = columnWidth ({ fileSizeDescription, juce::File::descriptionOfSizeInBytes (1000), juce::File::descriptionOfSizeInBytes (1000 << 20) });
    const auto dateWidth = columnWidth ({ fileTimeDescription });
    const auto nameMinimum = scaledInt (rowNameMinimum, s);
    // Both columns are counted here, so the date is the first to go. With a size column of 70, a
    // date column of 120 and a minimum of 80, a row of 300 leaves 110 and shows both, while a row
    // of 250 would leave 60 and drops the date.
    const auto showDate = dateWidth > 0 && row.getWidth() - sizeWidth - dateWidth >= nameMinimum;
    // Tested again with the date counted only if it is shown: the 250 px row keeps the size with
    // 180 left for the name, but at 140 px the size goes as well.
    const auto showSize = sizeWidth > 0 && row.getWidth() - sizeWidth - (showDate ? dateWidth : 0) >= nameMinimum;

    // The date is cut off first and so ends up rightmost, with the size to its left. A hidden
    // column removes nothing and leaves its width to the name.
    auto dateArea = row.removeFromRight (showDate ? dateWidth : 0).withTrimmedLeft (gap);
    auto sizeArea = row.removeFromRight (showSize ? sizeWidth : 0).withTrimmedLeft (gap);

    g.setColour (colourOf (isItemSelected ? List::highlightedTextColourId : List::textColourId));
    g.setFont (font);
    // The name may end in an ellipsis. The two columns are drawn without one, as their widths were
    // measured to hold the text.
    g.drawText (filename, row, juce::Justification::centredLeft, true);

    if (showSize)
        g.drawText (fileSizeDescription, sizeArea, juce::Justification::centredRight, false);

    if (showDate)
        g.drawText (fileTimeDescription, dateArea, juce::Justification::centredRight, false);
}

//==============================================================================
juce::TextLayout LookAndFeelOverlay::layoutTooltip (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString string;
    string.append (text, regularFont (14.0f * scale), colour);

    juce::TextLayout layout;
    // Wraps at the scaled maximum width and evens out the lines, which avoids a long first line
    // over a single leftover word. Measuring and drawing both come through here and so break the
    // text at the same places.
    layout.createLayoutWithBalancedLineLengths (string, (float) scaledInt (300.5f, scale));
    return layout;
}

juce::Rectangle<int> LookAndFeelOverlay::getTooltipBounds (const juce::String& tipText, juce::Point<int>, juce::Rectangle<int>)
{
    const auto layout = layoutTooltip (tipText, juce::Colours::black);
    // Only the size is worked out, at the origin; the mouse position and the parent area are not
    // used. Colour does not affect the measurement, so black serves.
    return { 0, 0, (int) layout.getWidth(), (int) layout.getHeight() };
}

void LookAndFeelOverlay::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (findColour (juce::TooltipWindow::backgroundColourId));
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRect (0, 0, width, height, 1);

    // Laid out again at drawing time, now with the real text colour, and drawn over the fill and
    // the border.
    layoutTooltip (text, findColour (juce::TooltipWindow::textColourId)).draw (g, juce::Rectangle<int> (width, height).toFloat());
}

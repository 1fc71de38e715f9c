/*
 * Draws toolbar buttons, toggles, a two-letter switch, text fields, labels, combo boxes, popup
 * menus and tooltips, with one shaded body behind buttons, toggles and combo boxes. Colours start
 * from one table applied in the constructor and are looked up on the component being painted, or
 * on the look itself for menus and tooltips. Painting a combo box also stores its menu colour in
 * the look, where the menu background reads it later. Menu measuring and drawing share a font, and
 * tooltip measuring and drawing share a layout, so sizes and painted text agree.
 */
#include "gui/toolkit/looks/toolbar/LookAndFeelToolbar.h"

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
constexpr ColourTable<LookAndFeelToolbar::numToolbarColours> toolbarColours { {
    { TextButton::buttonColourId, 0xff666666 }, { TextButton::buttonOnColourId, 0xffffffff }, { TextButton::textColourOnId, 0xffffffff }, { TextButton::textColourOffId, 0xffffffff },
    { ToggleButton::textColourId, 0xffffffff },
    { TextEditor::backgroundColourId, 0xffffffff }, { TextEditor::textColourId, 0xff000000 }, { TextEditor::highlightColourId, 0xff000000 }, { TextEditor::highlightedTextColourId, 0xffffffff }, { TextEditor::outlineColourId, 0x00000000 }, { TextEditor::focusedOutlineColourId, 0xff666666 }, { TextEditor::shadowColourId, 0x38000000 },
    { CaretComponent::caretColourId, 0xff000000 },
    { Label::backgroundColourId, 0x00000000 }, { Label::textColourId, 0xffffffff }, { Label::outlineColourId, 0x00000000 },
    { ScrollBar::backgroundColourId, 0x00000000 }, { ScrollBar::thumbColourId, 0xffffffff },
    { TreeView::linesColourId, 0x4c000000 }, { TreeView::backgroundColourId, 0x00000000 }, { TreeView::dragAndDropIndicatorColourId, 0x80ff0000 },
    { PopupMenu::backgroundColourId, 0xff323232 }, { PopupMenu::textColourId, 0xffffffff }, { PopupMenu::headerTextColourId, 0x66ffffff }, { PopupMenu::highlightedTextColourId, 0xffffffff }, { PopupMenu::highlightedBackgroundColourId, 0x99222222 },
    { ComboBox::buttonColourId, 0xffbbbbff }, { ComboBox::outlineColourId, 0x99808080 }, { ComboBox::textColourId, 0xffffffff }, { ComboBox::backgroundColourId, 0xff000000 }, { ComboBox::arrowColourId, 0x99000000 },
    { TextPropertyComponent::backgroundColourId, 0xffffffff }, { TextPropertyComponent::textColourId, 0xff000000 }, { TextPropertyComponent::outlineColourId, 0x99808080 },
    { ListBox::backgroundColourId, 0xffffffff }, { ListBox::outlineColourId, 0x99808080 }, { ListBox::textColourId, 0xff000000 },
    { Slider::backgroundColourId, 0x00000000 }, { Slider::thumbColourId, 0xff666666 }, { Slider::trackColourId, 0x7fffffff }, { Slider::rotarySliderFillColourId, 0x7f0000ff }, { Slider::rotarySliderOutlineColourId, 0x66000000 }, { Slider::textBoxTextColourId, 0xff000000 }, { Slider::textBoxBackgroundColourId, 0xffffffff }, { Slider::textBoxHighlightColourId, 0xff000000 }, { Slider::textBoxOutlineColourId, 0x99808080 },
    { ResizableWindow::backgroundColourId, 0xff777777 },
    { AlertWindow::backgroundColourId, 0xffededed }, { AlertWindow::textColourId, 0xff000000 }, { AlertWindow::outlineColourId, 0xff666666 },
    { ProgressBar::backgroundColourId, 0xffeeeeee }, { ProgressBar::foregroundColourId, 0xffaaaaee },
    { TooltipWindow::backgroundColourId, 0xffffffff }, { TooltipWindow::textColourId, 0xff000000 }, { TooltipWindow::outlineColourId, 0x4c000000 },
    { TabbedComponent::backgroundColourId, 0x00000000 }, { TabbedComponent::outlineColourId, 0xff777777 },
    { TabbedButtonBar::tabOutlineColourId, 0x80000000 }, { TabbedButtonBar::frontOutlineColourId, 0x90000000 },
    { Toolbar::backgroundColourId, 0xfff6f8f9 }, { Toolbar::separatorColourId, 0x20000000 }, { Toolbar::buttonMouseOverBackgroundColourId, 0x4c0000ff }, { Toolbar::buttonMouseDownBackgroundColourId, 0x800000ff }, { Toolbar::labelTextColourId, 0xff000000 }, { Toolbar::editingModeOutlineColourId, 0xffff0000 },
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

// Black at 0x55 of 255, a third opaque, so the body shows through the shadow.
constexpr juce::uint32 toolbarTextShadow = 0x55000000;

// The room above and below button text: 30% of the height but at most 4 px at every scale. A 10 px
// button gets 3, one of 30 px gets min (4, 9) = 4.
int textInset (juce::Component& component)
{
    return juce::jmin (4, component.proportionOfHeight (0.3f));
}
} // namespace

LookAndFeelToolbar::LookAndFeelToolbar()
{
    applyColours (*this, table::toolbarColours);
}

const ColourTable<LookAndFeelToolbar::numToolbarColours>& LookAndFeelToolbar::getToolbarColours() noexcept
{
    return table::toolbarColours;
}

juce::Font LookAndFeelToolbar::getFont()
{
    return regularFont (14.0f);
}

juce::Typeface::Ptr LookAndFeelToolbar::getTypefaceForFont (const juce::Font&)
{
    // The requested name and style are ignored, so a font that asks for bold gets the regular face
    // as well.
    return FontRegistry::getRegularTypeface();
}

//==============================================================================
void LookAndFeelToolbar::drawToolbarButtonShape (juce::Graphics& g, float x, float y, float width, float height, bool pressed, bool enabled, juce::Colour base)
{
    // Pressing darkens all six colours by the same factor, so the relief keeps its proportions.
    // With the base 0xff666666, whose brightness is 102, c0 is 102 and c3 about 71, or about 71
    // and 50 when pressed.
    const auto pressFactor = pressed ? 0.7f : 1.0f;
    const auto shade = [base, pressFactor] (float factor)
    { return base.withMultipliedBrightness (factor * pressFactor); };

    auto c0 = base.withMultipliedBrightness (pressFactor);
    auto c1 = shade (0.52f), c2 = shade (0.24f), c3 = shade (0.7f), c4 = shade (0.64f), c5 = shade (0.32f);

    if (! enabled)
    {
        // The lowest layer's top colour turns translucent instead of darker, which is why c1 is
        // left out of the loop below: 255 becomes 128. The cast picks withAlpha's 8-bit overload,
        // where 255 is opaque, not the float one, where 1.0 is.
        c1 = c1.withAlpha ((juce::uint8) juce::roundToInt (c1.getAlpha() * 0.5));

        for (auto* c : { &c0, &c2, &c3, &c4, &c5 })
            *c = c->withMultipliedBrightness (0.5f);
    }

    const auto corner = 2.0f * scale;
    const auto layer = [&g, corner] (juce::Rectangle<float> area, juce::Colour top, float topY, juce::Colour bottom, float bottomY)
    {
        // Both points have x 0, so the shading is vertical. Their y values don't include the
        // shape's own y, so the shading lines up with shapes drawn at y 0, as the calls in this
        // class do.
        g.setGradientFill (juce::ColourGradient (top, 0.0f, topY, bottom, 0.0f, bottomY, false));
        g.fillRoundedRectangle (clamped (area), corner);
    };

    // Three bodies, each over the last, leave thin rims. For 40 x 24 at the origin the first spans
    // x 1 to 39 and y 1 to 24, the second 1 to 37 and 1 to 23, the third 2 to 38 and 2 to 23. So
    // the first shows as a 1 px dark edge right and below, the second as a 1 px light edge left
    // and above, and the third is the face. Another order would hide the rims.
    layer ({ x + 1.0f, y + 1.0f, width - 2.0f, height - 1.0f }, c1, 1.0f, c2, height - 1.0f);
    layer ({ x + 1.0f, y + 1.0f, width - 4.0f, height - 2.0f }, c0, 1.0f, c3, height - 3.0f);
    layer ({ x + 2.0f, y + 2.0f, width - 4.0f, height - 3.0f }, c4, 2.0f, c5, height - 3.0f);
}

void LookAndFeelToolbar::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool down)
{
    drawToolbarButtonShape (g, 0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight(), down, button.isEnabled(), button.findColour (juce::TextButton::buttonColourId));
}

// The caller's fade applies to shadow and text alike, while the halving for a disabled button
// applies to the text only. A disabled toggle passes 0.5 and so gets its text at a quarter and its
// shadow at half of their opacity.
void LookAndFeelToolbar::drawButtonTextInFont (juce::Graphics& g, juce::Button& button, const juce::Font& font, juce::Colour shadow, float fade)
{
    const auto width = button.getWidth(), height = button.getHeight();
    const auto inset = textInset (button);
    const auto& text = button.getButtonText();
    const auto colour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                                   : juce::TextButton::textColourOffId);

    g.setFont (font);
    g.setColour (alphaTimes (shadow, fade));
    g.drawFittedText (text, 2, inset + 1, width - 2, height - 2 * inset, juce::Justification::centred, 2);
    g.setColour (alphaTimes (alphaTimes (colour, button.isEnabled() ? 1.0f : 0.5f), fade));
    g.drawFittedText (text, 1, inset, width - 2, height - 2 * inset, juce::Justification::centred, 2);
}

void LookAndFeelToolbar::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    drawButtonTextInFont (g, button, regularFont (14.0f * scale), juce::Colour (toolbarTextShadow), 1.0f);
}

void LookAndFeelToolbar::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool down)
{
    // A disabled toggle is drawn at half opacity as a whole.
    const auto fade = button.isEnabled() ? 1.0f : 0.5f;
    const auto base = alphaTimes (button.findColour (juce::TextButton::buttonColourId), fade);

    // A toggle that is on keeps the pressed shading after the mouse is released.
    drawToolbarButtonShape (g, 0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight(), down || button.getToggleState(), button.isEnabled(), base);
    drawButtonTextInFont (g, button, regularFont (14.0f * scale), juce::Colour (toolbarTextShadow), fade);
}

// Draws the letters A and B side by side on one body. Exactly one of them is bright, chosen by
// aIsBright and not by the toggle state, so the caller has to work out which one it is.
void LookAndFeelToolbar::drawLetterPair (juce::Graphics& g, juce::ToggleButton& button, bool down, bool aIsBright)
{
    const auto enabled = button.isEnabled();
    const auto fade = enabled ? 1.0f : 0.5f;
    const auto width = button.getWidth(), height = button.getHeight();
    const auto inset = textInset (button);
    // Each letter is centred in the full width and then moved by this much, A to the left and B to
    // the right, so their centres lie twice the shift apart.
    const auto shift = scaledInt (5.5f, scale);

    drawToolbarButtonShape (g, 0.0f, 0.0f, (float) width, (float) height, down, enabled, alphaTimes (button.findColour (juce::TextButton::buttonColourId), fade));

    g.setFont (regularFont (14.0f * scale));

    const auto drawLetter = [&] (const char* letter, int offset, bool bright)
    {
        const auto white = juce::Colours::white.withAlpha ((juce::uint8) (bright ? 0xff : 0x7f));

        g.setColour (alphaTimes (juce::Colour (toolbarTextShadow), fade));
        g.drawFittedText (letter, 2 + offset, inset + 1, width - 2, height - 2 * inset, juce::Justification::centred, 2);
        // Fading twice matches the text of a disabled toggle: a bright letter falls from 255 to
        // about 64, a dim one from 127 to about 32.
        g.setColour (alphaTimes (alphaTimes (white, fade), fade));
        g.drawFittedText (letter, 1 + offset, inset, width - 2, height - 2 * inset, juce::Justification::centred, 2);
    };

    drawLetter ("A", -shift, aIsBright);
    drawLetter ("B", shift, ! aIsBright);
}

void LookAndFeelToolbar::changeToggleButtonWidthToFitText (juce::ToggleButton& button)
{
    const auto height = button.getHeight();
    // At 20 px high the font is min (13, 12) = 12 px and the button becomes the text's width plus
    // 20 + 8 = 28 px; at 30 px the font is 13 px and the extra is 24 + 8 = 32 px.
    const auto font = regularFont (juce::jmin (13.0f, 0.6f * (float) height));
    const auto textWidth = (int) std::ceil (font.getStringWidthFloat (button.getButtonText()));

    button.setSize (textWidth + juce::jmin (24, height) + 8, height);
}

//==============================================================================
void LookAndFeelToolbar::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // The corner is the same at every scale.
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (clamped ({ 0.0f, 0.0f, (float) width, (float) height }), 2.0f);
}

void LookAndFeelToolbar::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (! editor.isEnabled())
        return;

    const auto shadow = editor.findColour (juce::TextEditor::shadowColourId);

    // Focus in a child component counts too. A focused but read-only field falls to the plain
    // outline.
    if (editor.hasKeyboardFocus (true) && ! editor.isReadOnly())
    {
        g.setColour (editor.findColour (juce::TextEditor::focusedOutlineColourId));
        g.drawRect (0, 0, width, height, 2);
        const auto bevel = alphaTimes (shadow, 0.75f);
        // The bevel reaches 2 px below the field, so its two lowest lines fall outside: of 4 lines
        // two remain at the bottom, and of 3 in the other branch one. The shadow is therefore
        // deeper at the top.
        juce::LookAndFeel_V2::drawBevel (g, 0, 0, width, height + 2, 4, bevel, bevel);
    }
    else
    {
        g.setColour (editor.findColour (juce::TextEditor::outlineColourId));
        g.drawRect (0, 0, width, height, 1);
        juce::LookAndFeel_V2::drawBevel (g, 0, 0, width, height + 2, 3, shadow, shadow);
    }
}

//==============================================================================
void LookAndFeelToolbar::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    // The label's editor shows the text then, so drawing it here would double it.
    if (label.isBeingEdited())
        return;

    const auto fade = label.isEnabled() ? 1.0f : 0.5f;
    const auto font = regularFont (14.0f * scale);
    const auto width = label.getWidth(), height = label.getHeight();
    // As many whole lines as fit, but at least one: 40 px with a 14 px font gives 2, and a label
    // lower than its font still draws one line.
    const auto lines = juce::jmax (1, (int) ((float) height / font.getHeight()));

    g.setFont (font);

    // The shadow lies exactly under the text.
    for (const auto colour : { juce::Colour (toolbarTextShadow), label.findColour (juce::Label::textColourId) })
    {
        g.setColour (alphaTimes (colour, fade));
        g.drawFittedText (label.getText(), 0, 0, width, height, label.getJustificationType(), lines, label.getMinimumHorizontalScale());
    }
}

juce::Font LookAndFeelToolbar::getLabelFont (juce::Label&)
{
    // JUCE also gives this font to the editor that opens over a label, so it has to match the one
    // in drawLabel or the text changes size when editing starts.
    return regularFont (14.0f * scale);
}

//==============================================================================
void LookAndFeelToolbar::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    drawToolbarButtonShape (g, 0.0f, 0.0f, (float) width, (float) height, false, box.isEnabled(), box.findColour (juce::TextButton::buttonColourId));

    // A menu's background is painted with only a size to go on, so the box's colour is handed over
    // through the look. This state is shared by everything using the look: the box painted last
    // decides.
    setColour (juce::PopupMenu::backgroundColourId, box.findColour (juce::PopupMenu::backgroundColourId));
}

juce::Font LookAndFeelToolbar::getComboBoxFont (juce::ComboBox&)
{
    return regularFont (14.0f * scale);
}

juce::Label* LookAndFeelToolbar::createComboBoxTextBox (juce::ComboBox&)
{
    // Ownership passes to the caller; JUCE's combo box deletes the label.
    return std::make_unique<juce::Label>().release();
}

void LookAndFeelToolbar::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (scaledInt (6.5f, scale), 1, box.getWidth() - scaledInt (12.5f, scale), box.getHeight() - 2);
    label.setFont (regularFont (14.0f * scale));
}

//==============================================================================
void LookAndFeelToolbar::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (findColour (juce::PopupMenu::backgroundColourId));
    g.fillRect (0, 0, width, height);

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x33));
    g.drawRect (0, 0, width, height, 1);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x33));
    // The light lines go over the dark frame along the top and left, so it stays dark at the right
    // and bottom. The left line starts at y 1, so the two translucent lines don't add up in the
    // corner.
    g.drawLine (0.0f, 0.0f, (float) width, 0.0f, 1.0f);
    g.drawLine (0.0f, 1.0f, 0.0f, (float) height - 1.0f, 1.0f);
}

// Lays the row out by cutting pieces off one rectangle: the icon column from the left, then the
// submenu arrow and a margin from the right. What is left holds the text and the shortcut, so the
// order of the cuts is the layout.
void LookAndFeelToolbar::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour)
{
    const auto s = scale;

    if (isSeparator)
    {
        const auto inset = scaledInt (15.5f, s);
        auto r = area.withTrimmedLeft (inset).withTrimmedRight (inset);
        r.setWidth (juce::jmax (0, r.getWidth()));
        // Centres the two 1 px lines: in a 10 px row 4 px are removed and the lines fall at
        // offsets 4 and 5. A row under 2 px would give -1, hence the clamp.
        r.removeFromTop (juce::jmax (0, r.getHeight() / 2 - 1));

        g.setColour (juce::Colour (0x33000000));
        g.fillRect (r.removeFromTop (1));
        g.setColour (juce::Colour (0x22ffffff));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);
    auto r = area.reduced (1);
    r.setSize (juce::jmax (0, r.getWidth()), juce::jmax (0, r.getHeight()));

    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        // The highlight's text colour replaces even a colour given for this item.
        colour = findColour (juce::PopupMenu::highlightedTextColourId);
    }

    g.setColour (colour);

    // Has to follow setColour, which would undo it: this replaces the colour's alpha with 0.3 for
    // the tick, arrow and texts drawn below.
    if (! isActive)
        g.setOpacity (0.3f);

    const auto font = getPopupMenuFont();
    g.setFont (font);

    // The column is 5/4 as wide as the row is high: a 24 px row leaves 22 px after the inset, so
    // 22 x 5 / 4 = 27 px. It is cut off even without an icon or tick, so the texts of equally high
    // rows line up.
    auto iconArea = r.removeFromLeft (juce::jmin (r.getWidth(), r.getHeight() * 5 / 4)).reduced (scaledInt (4.5f, s)).toFloat();
    iconArea.setSize (juce::jmax (0.0f, iconArea.getWidth()), juce::jmax (0.0f, iconArea.getHeight()));

    // An icon takes the place of the tick; it may shrink to fit but isn't enlarged.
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
        // An ascent of 10 px gives an arrow 6 px high and 3.6 px wide at the left of a 6 px
        // column.
        const auto arrow = 0.6f * font.getAscent();
        const auto x = (float) r.removeFromRight (juce::jmin (r.getWidth(), (int) arrow)).getX();
        const auto centreY = (float) (r.getY() + r.getHeight() / 2);

        juce::Path triangle;
        triangle.addTriangle (x, centreY - arrow / 2.0f, x, centreY + arrow / 2.0f, x + 0.6f * arrow, centreY);
        g.fillPath (triangle);
    }

    r.removeFromRight (juce::jmin (r.getWidth(), scaledInt (3.5f, s)));
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        g.setFont (regularFont (11.0f * s));
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

juce::Font LookAndFeelToolbar::getPopupMenuFont()
{
    // Measures rows in getIdealPopupMenuItemSize as well as drawing them, so the two stay in step.
    return regularFont (14.0f * scale);
}

void LookAndFeelToolbar::drawPopupMenuUpDownArrow (juce::Graphics& g, int width, int height, bool isScrollUpArrow)
{
    juce::LookAndFeel_V2::drawPopupMenuUpDownArrow (g, width, height, isScrollUpArrow);
}

void LookAndFeelToolbar::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        // Half the standard height when one is given, so 24 gives 12, and otherwise 10.
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }

    const auto font = getPopupMenuFont();
    idealHeight = juce::roundToInt (1.5f * font.getHeight());
    // A 14 px font gives a row of 21 px and the text's width plus 42 px. The icon column takes 19
    // x 5 / 4 = 23 px of that, and the rest is for the borders, the arrow and the margin.
    idealWidth = (int) std::ceil (font.getStringWidthFloat (text)) + 2 * idealHeight;
}

//==============================================================================
juce::TextLayout LookAndFeelToolbar::layoutTooltip (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString string;
    string.setJustification (juce::Justification::centred);
    string.append (text, regularFont (13.0f * scale), colour);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (string, (float) scaledInt (360.5f, scale));
    return layout;
}

juce::Rectangle<int> LookAndFeelToolbar::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos, juce::Rectangle<int>)
{
    const auto s = scale;
    const auto layout = layoutTooltip (tipText, juce::Colours::black);
    const auto offset = scaledInt (10.5f, s);

    // Placed right of and below the pointer, without regard to the parent area. What is added to
    // the layout's size is the padding around the text.
    return { screenPos.x + offset, screenPos.y + offset, (int) layout.getWidth() + scaledInt (16.5f, s), (int) layout.getHeight() + scaledInt (8.5f, s) };
}

void LookAndFeelToolbar::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (findColour (juce::TooltipWindow::backgroundColourId));
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRect (0, 0, width, height, 1);

    // Laid out just as it was measured, so the lines break alike, and the centred justification
    // splits the padding evenly between opposite sides.
    layoutTooltip (text, findColour (juce::TooltipWindow::textColourId)).draw (g, juce::Rectangle<int> (width, height).toFloat());
}

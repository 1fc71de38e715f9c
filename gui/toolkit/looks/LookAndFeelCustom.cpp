/*
 * Draws the editor's own widgets: layered buttons, toggles, menus, combo boxes, labels, tabs,
 * bevelled panels, knobs and sliders. The constructor loads customColours, and the drawing methods
 * look colours up through the widget where they have one, so a colour set on a single widget wins.
 * Most sizes are multiplied by the inherited scale, read afresh at each call. A slider passes
 * through several methods: createSliderTextBox() makes its text box, getSliderLayout() places box
 * and track, and drawRotarySlider() or drawLinearSlider() paints the rest. Widgets are built up
 * from back to front, so the order of the fills decides what stays visible.
 */
#include "gui/toolkit/looks/LookAndFeelCustom.h"

#include "gui/toolkit/colours/Palette.h"
#include "gui/toolkit/colours/SaturatedColours.h"
#include "gui/toolkit/fonts/FontRegistry.h"
#include "gui/toolkit/fonts/IconFont.h"
#include "gui/toolkit/looks/LookDrawing.h"
#include "gui/toolkit/looks/custom/LeafDrawing.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <cmath>

using namespace LookDrawing;

namespace
{
// The array has a fixed length: an entry added here needs numCustomColours raised, and one taken
// out needs it lowered, or a zero pair remains at the end and is set as colour id 0.
constexpr std::array<LookAndFeelCustom::ColourPair, LookAndFeelCustom::numCustomColours> customColours { {
    { juce::TextButton::buttonColourId, 0xff707070 },
    { juce::TextButton::buttonOnColourId, Palette::lightBlue },
    { juce::TextButton::textColourOnId, 0xfff0f0f0 },
    { juce::TextButton::textColourOffId, 0xff999999 },
    { juce::ToggleButton::textColourId, 0xffffffff },
    { juce::TextEditor::backgroundColourId, Palette::darkGrey },
    { juce::TextEditor::textColourId, 0xffffffff },
    { juce::TextEditor::highlightColourId, 0xff606060 },
    { juce::TextEditor::highlightedTextColourId, 0xffffffff },
    { juce::TextEditor::outlineColourId, 0x00000000 },
    { juce::TextEditor::focusedOutlineColourId, 0xffffcc99 },
    { juce::TextEditor::shadowColourId, 0x38000000 },
    { juce::CaretComponent::caretColourId, 0xffaaaaaa },
    { juce::Label::backgroundColourId, Palette::darkGrey },
    { juce::Label::textColourId, 0xffffffff },
    { juce::Label::outlineColourId, 0x00000000 },
    { juce::Label::textWhenEditingColourId, 0xffffffff },
    { juce::ScrollBar::backgroundColourId, 0x00000000 },
    { juce::ScrollBar::thumbColourId, 0xff606060 },
    { juce::TreeView::linesColourId, 0x4c000000 },
    { juce::TreeView::backgroundColourId, 0x00000000 },
    { juce::TreeView::dragAndDropIndicatorColourId, 0x80ff0000 },
    { juce::PopupMenu::backgroundColourId, 0xffffffff },
    { juce::PopupMenu::textColourId, 0xff000000 },
    { juce::PopupMenu::headerTextColourId, 0xff000000 },
    { juce::PopupMenu::highlightedTextColourId, 0xff000000 },
    { juce::PopupMenu::highlightedBackgroundColourId, 0xffa0a0a0 },
    { juce::ComboBox::buttonColourId, 0xffffffff },
    { juce::ComboBox::outlineColourId, 0xb2808080 },
    { juce::ComboBox::textColourId, 0xffffffff },
    { juce::ComboBox::backgroundColourId, Palette::darkGrey },
    { juce::ComboBox::arrowColourId, 0x99ffffff },
    { juce::TextPropertyComponent::backgroundColourId, 0xffffffff },
    { juce::TextPropertyComponent::textColourId, 0xff000000 },
    { juce::TextPropertyComponent::outlineColourId, 0xb2808080 },
    { juce::ListBox::backgroundColourId, 0xffffffff },
    { juce::ListBox::outlineColourId, 0xb2808080 },
    { juce::ListBox::textColourId, 0xff000000 },
    { juce::Slider::backgroundColourId, 0x00000000 },
    { juce::Slider::thumbColourId, 0xffffffff },
    { juce::Slider::trackColourId, 0xff404040 },
    { juce::Slider::rotarySliderFillColourId, 0xff4b8699 },
    { juce::Slider::rotarySliderOutlineColourId, 0x66000000 },
    { juce::Slider::textBoxTextColourId, 0xffffffff },
    { juce::Slider::textBoxBackgroundColourId, Palette::darkGrey },
    { juce::Slider::textBoxHighlightColourId, 0xff606060 },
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
    { juce::DirectoryContentsDisplayComponent::highlightColourId, 0xff606060 },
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
    { juce::CodeEditorComponent::highlightColourId, 0xff606060 },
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

// The caption of a knob and the texts of buttons are set in the bold face.
juce::Font boldFont (float height) { return FontRegistry::getBoldFont (height); }

// Both code points lie in Unicode's private use area and have no fixed meaning in a text font.
// They have to be drawn with drawIconGlyph(), not as ordinary text.
constexpr juce::juce_wchar checkMarkGlyph = 0xf00c;
constexpr juce::juce_wchar filledCircleGlyph = 0xf111;
} // namespace

LookAndFeelCustom::LookAndFeelCustom()
{
    for (const auto& [id, argb] : customColours)
        setColour (id, juce::Colour (argb));
}

const std::array<LookAndFeelCustom::ColourPair, LookAndFeelCustom::numCustomColours>& LookAndFeelCustom::getCustomColours() noexcept
{
    return customColours;
}

juce::Typeface::Ptr LookAndFeelCustom::getTypefaceForFont (const juce::Font&)
{
    return FontRegistry::getRegularTypeface();
}

std::unique_ptr<juce::DropShadower> LookAndFeelCustom::createDropShadowerForComponent (juce::Component&)
{
    // Without a shadower JUCE puts no drop shadow around the windows and menus that ask this look
    // for one.
    return nullptr;
}

//==============================================================================
void LookAndFeelCustom::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool down)
{
    const auto s = scale;
    const auto on = button.getToggleState();
    const auto enabled = button.isEnabled();

    // A disabled button takes the off colour even while it is toggled on. The shading of the
    // layers further down still goes by the toggle state alone.
    const auto baseId = enabled && on ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId;
    // darker (1.2f) divides each channel by 2.2, so the off colour 0x707070 becomes 0x323232; the
    // saturation factor changes nothing in a grey and mutes the blue of a lit button.
    const auto base = button.findColour (baseId).darker (1.2f).withMultipliedSaturation (0.81f);

    // The layer shades are offsets from the base, so the same relief follows whichever colour the
    // button has.
    const auto plus = [base] (juce::uint32 rgb)
    { return addSaturated (base, juce::Colour (rgb)); };
    const auto minus = [base] (juce::uint32 rgb)
    { return subtractSaturated (base, juce::Colour (rgb)); };

    // Rounding outwards to whole pixels keeps the edges sharp at fractional scales. A 100 x 30
    // button gives 94 x 24 at (2, 2) at scale 1; at 1.25 the box from 2.5 to 95 across becomes 2
    // to 95.
    const auto outer = juce::Rectangle<float> (2.0f * s, 2.0f * s, (float) button.getWidth() - 6.0f * s, (float) button.getHeight() - 6.0f * s)
                           .getSmallestIntegerContainer()
                           .toFloat();
    const auto x0 = outer.getX(), y0 = outer.getY(), w0 = outer.getWidth(), h0 = outer.getHeight();
    // Pressing moves the faces down by one scaled pixel.
    const auto d = down ? s : 0.0f;

    // The height loses the same d that the top gains, so when pressed the lower edge of this layer
    // stays put while the faces above it sink towards it.
    const juce::Rectangle<float> layer2 (x0 + 0.5f, y0 + d - 0.5f, w0 - 1.0f, h0 - d - 2.0f);

    const auto drawShadow = [&]
    {
        juce::Path shape;
        // A very small button would give a negative size here, hence the limit at zero.
        shape.addRoundedRectangle (layer2.withSize (juce::jmax (0.0f, layer2.getWidth()), juce::jmax (0.0f, layer2.getHeight())), 6.0f);

        const auto colour = juce::Colour (0x26000000);
        // The shadow falls nearer to the button while it is pressed: at scale 1 the offset is (1,
        // 2) at rest and (1, 1) when down.
        const juce::Point<int> offset ((int) s, down ? (int) s : (int) (2.5f * s));
        juce::DropShadow (enabled ? colour : alphaTimes (colour, 0.1f), 2, offset).drawForPath (g, shape);
    };

    // Two equal colours make a flat fill, the dark outline below everything else.
    fillShadedRoundedRectangle (g, { x0, y0, w0, h0 - 1.0f }, 6.0f, juce::Colour (0x48000000), juce::Colour (0x48000000));
    // The shadow is painted twice on purpose of order: this pass falls on the outline and is
    // covered inside by layer2, the next one falls on layer2 and is covered in turn by the faces.
    drawShadow();
    fillShadedRoundedRectangle (g, layer2, 6.0f, minus (0x040404), on ? minus (0x121212) : minus (0x050505));
    drawShadow();
    // Three faces follow, each inset by one more scaled pixel, so a thin rim of the one below
    // shows as a bevel. Off, the first runs from 0x1e above the base to 0x0a above it; on, it ends
    // at 0x1a and looks almost flat.
    fillShadedRoundedRectangle (g, { x0, y0 + d, w0, h0 - 3.0f * s }, 4.0f, plus (0x1e1e1e), on ? plus (0x1a1a1a) : plus (0x0a0a0a));
    fillShadedRoundedRectangle (g, { x0 + s, y0 + d + s, w0 - 2.0f * s, h0 - 5.0f * s }, 4.0f, plus (0x0c0c0c), minus (0x0b0b0b));
    fillShadedRoundedRectangle (g, { x0 + 2.0f * s, y0 + d + 2.0f * s, w0 - 4.0f * s, h0 - 7.0f * s }, 3.0f, plus (0x040404), minus (0x040404));
}

void LookAndFeelCustom::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    const auto s = scale;
    const auto width = button.getWidth(), height = button.getHeight();
    // The text moves down with the faces while the button is pressed.
    const auto y0 = down ? scaledInt (2.5f, s) : 1;
    const auto textWidth = width - scaledInt (6.5f, s);
    const auto textHeight = height - scaledInt (8.5f, s);

    g.setFont (boldFont (15.0f * s));

    // LeafDrawing decides from the button's state whether there is a shadow and which colour the
    // text has. The shadow lies one pixel right and down and must come first, or it would darken
    // the text.
    if (LeafDrawing::drawsRestingShadow (button, highlighted, down))
    {
        g.setColour (juce::Colour (Palette::black).withAlpha ((juce::uint8) 0x26));
        g.drawFittedText (button.getButtonText(), 1 + scaledInt (2.5f, s), y0 + 1, textWidth, textHeight, juce::Justification::centred, 2);
    }

    g.setColour (LeafDrawing::buttonTextColour (button, highlighted, down));
    g.drawFittedText (button.getButtonText(), scaledInt (2.5f, s), y0, textWidth, textHeight, juce::Justification::centred, 2);
}

void LookAndFeelCustom::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    // A toggle keeps its pixel sizes at every scale.
    constexpr int boxSize = 20;
    const auto width = button.getWidth(), height = button.getHeight();
    // Centres the box vertically: a toggle 30 px high puts it at y = 5, and the text below gets
    // the same 30 - 2 * 5 = 20 px.
    const auto y = (height - boxSize) / 2;
    const auto inRadioGroup = button.getRadioGroupId() >= 1;

    // Pressed is tested before hover, because a pressed button is usually under the mouse as well.
    const auto boxColour = juce::Colour (down ? 0xff282828 : highlighted ? 0xff5f5f5f
                                                                         : 0xff303030);
    g.setColour (boxColour.withAlpha ((juce::uint8) 0x4c));
    // The radius of a radio button is half the toggle's height. From 20 px up that is at least
    // half the box, and as JUCE limits a corner to half the side, the box becomes a circle.
    g.fillRoundedRectangle (juce::Rectangle<int> (0, y, boxSize, boxSize).toFloat(), inRadioGroup ? (float) (height / 2) : 5.0f);

    const auto textColour = button.findColour (juce::ToggleButton::textColourId);
    // This colour serves the glyph and the text alike: drawIconGlyph() paints in the context's
    // current colour, so nothing in between may change it.
    g.setColour (button.isEnabled() ? textColour : alphaTimes (textColour, 0.3f));

    if (button.getToggleState())
    {
        const auto box = juce::Rectangle<int> (0, y, boxSize, boxSize).toFloat();

        // The glyphs grow with the toggle's height although the box does not: at 30 px the dot is
        // 8.4 px high and the check mark 12.6 px.
        if (inRadioGroup)
            drawIconGlyph (g, (int) filledCircleGlyph, 0.28f * (float) height, box);
        else
            drawIconGlyph (g, (int) checkMarkGlyph, 0.42f * (float) height, box);
    }

    if (button.getButtonText().isNotEmpty())
    {
        g.setFont (regularFont (18.0f));
        // The text starts 10 px right of the box and ends 1 px before the toggle's right edge.
        g.drawFittedText (button.getButtonText(), 30, y, width - 31, height - 2 * y, juce::Justification::centredLeft, 1);
    }
}

//==============================================================================
void LookAndFeelCustom::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (findColour (juce::PopupMenu::backgroundColourId));
    g.fillRect (0, 0, width, height);

    g.setColour (juce::Colour (Palette::black).withAlpha ((juce::uint8) 0x33));
    g.drawRect (0, 0, width, height, 1);

    // A faint white goes over the dark frame along the top and left, so the menu looks lit from
    // there. The left line starts one pixel down, which keeps the corner from being lightened
    // twice.
    g.setColour (juce::Colour (Palette::white).withAlpha ((juce::uint8) 0x19));
    g.drawLine (0.0f, 0.0f, (float) width, 0.0f, 1.0f);
    g.drawLine (0.0f, 1.0f, 0.0f, (float) height - 1.0f, 1.0f);
}

void LookAndFeelCustom::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColourToUse)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    if (isSeparator)
    {
        const auto height = juce::jmax (h, 0);
        // Half-way cases round to the even number in the default rounding mode: height 10 gives
        // 4.5 and row 4, height 12 gives 5.5 and row 6. Height 0 gives top 0 and a line of no
        // height, so nothing is drawn.
        const auto top = juce::jmin (height, (int) std::nearbyint (0.5 * height - 0.5));

        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha ((juce::uint8) 0x4c));
        g.fillRect (x + 5, y + top, juce::jmax (w - 10, 0), juce::jmin (1, height - top));
        return;
    }

    const auto textColour = textColourToUse != nullptr ? *textColourToUse : findColour (juce::PopupMenu::textColourId);
    juce::Rectangle<int> r (x + 1, y + 1, juce::jmax (w - 2, 0), juce::jmax (h - 2, 0));

    // An inactive item is dimmed to half its alpha and gets no highlight background, even under
    // the mouse. For an active item highlighting changes the background alone; the text keeps its
    // colour.
    if (! isActive)
    {
        g.setColour (alphaTimes (textColour, 0.5f));
    }
    else
    {
        if (isHighlighted)
        {
            g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
            g.fillRect (r);
        }

        g.setColour (textColour);
    }

    // The side margin is a twentieth of the width, at most 5 px: 3 px for a 60 px item, 5 px from
    // 100 px on.
    const auto indent = juce::jmin (w / 20, 5);
    r.setX (r.getX() + indent);
    // setX() keeps the width, so the margin on the right has to be taken off here: an item 200 px
    // wide leaves 198 - 10 = 188.
    r.setWidth (juce::jmax (0, (w - 2) - 2 * indent));

    auto font = getPopupMenuFont();

    // The limit is taken from the height inside the 1 px border. An item 26 px high leaves 24 /
    // 1.3 = 18.5 px, so the 14 px font of scale 1 stays as it is.
    if (font.getHeight() > (float) r.getHeight() / 1.3f)
        font.setHeight ((float) r.getHeight() / 1.3f);

    // The tick and icon column is as wide as the largest font allowed, 18 px for the 24 px above,
    // and is taken off even when it stays empty, which lines up the texts of items without icons.
    const auto columnWidth = juce::jmin (r.getWidth(), (int) std::nearbyint ((float) r.getHeight() / 1.3f));
    const auto column = r.removeFromLeft (columnWidth);

    if (icon != nullptr)
    {
        icon->drawWithin (g, column.toFloat(), juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        // An icon gets a gap before the text of half that column, 24 / 2.6 rounded to 9 px; a tick
        // needs none, as it leaves its own margins.
        r.removeFromLeft (juce::jmin (r.getWidth(), (int) std::nearbyint ((float) r.getHeight() / 2.6f)));
    }
    else if (isTicked)
    {
        const auto c = (float) column.getWidth();
        const auto tick = getTickShape (1.0f);
        // The tick may use the middle three fifths of the column: in 18 px it starts at 3.6 and is
        // at most 10.8 wide, keeping its proportions.
        const juce::Rectangle<float> tickArea ((float) column.getX() + c / 5.0f, (float) column.getY(), 0.6f * c, (float) column.getHeight());
        g.fillPath (tick, tick.getTransformToScaleToFit (tickArea, true));
    }

    if (hasSubMenu)
    {
        // Sized from the full menu font, so the chevron keeps its size where the item's text was
        // shrunk.
        const auto arrowSize = 0.6f * getPopupMenuFont().getAscent();
        const auto arrowWidth = juce::jmin (r.getWidth(), (int) arrowSize);
        const auto left = (float) (r.getRight() - arrowWidth);
        const auto centreY = (float) (r.getY() + r.getHeight() / 2);
        // The strip is removed before the text is drawn, so the text ends left of the chevron.
        r.removeFromRight (arrowWidth);

        juce::Path chevron;
        chevron.startNewSubPath (left, centreY - arrowSize * 0.5f);
        chevron.lineTo (left + 0.6f * arrowSize, centreY);
        chevron.lineTo (left, centreY + arrowSize * 0.5f);
        g.strokePath (chevron, juce::PathStrokeType (2.0f));
    }

    r.removeFromRight (juce::jmin (r.getWidth(), 3));

    g.setFont (font);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        // A copy is changed, so the item's own font stays as it was; 14 px becomes 10.5 for the
        // shortcut, which shares the text's rectangle and is aligned right.
        auto shortcutFont = font;
        shortcutFont.setHeight (font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

juce::Font LookAndFeelCustom::getPopupMenuFont()
{
    return regularFont (14.0f * scale);
}

void LookAndFeelCustom::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = scaledInt (50.5f, scale);
        // Half the height the menu asks for; a scaled default applies when it asks for none.
        idealHeight = standardMenuItemHeight < 1 ? scaledInt (10.5f, scale) : standardMenuItemHeight / 2;
        return;
    }

    // Measures in the bold face at 17 px, while drawPopupMenuItem() draws the regular face at 14
    // px, so the width comes out with room to spare.
    const auto font = juce::Font (FontRegistry::getBoldTypeface()).withHeight (17.0f * scale);
    // At scale 1 this is 25.5 rounded to the even 26, and the width gains 52 px for the tick
    // column, margins and chevron.
    idealHeight = (int) std::nearbyint (1.5f * 17.0f * scale);
    idealWidth = (int) std::ceil (font.getStringWidthFloat (text)) + 2 * idealHeight;
}

void LookAndFeelCustom::drawMenuBarBackground (juce::Graphics& g, int width, int height, bool, juce::MenuBarComponent& menuBar)
{
    g.setColour (menuBar.findColour (juce::PopupMenu::backgroundColourId));
    g.fillRect (0, 0, width, height);
}

//==============================================================================
void LookAndFeelCustom::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const auto s = scale;

    // A disabled box fades as a whole. JUCE keeps a plain colour's opacity in its alpha, so the
    // factor multiplies each colour rather than being set once for the drawing.
    const auto opacity = box.isEnabled() ? 1.0f : 0.3f;

    g.setColour (alphaTimes (box.findColour (juce::ComboBox::backgroundColourId), opacity));
    // The body is 3 px lower than the box, 1.5 px free above and below; the limit keeps a box
    // under 3 px from getting a negative height.
    g.fillRoundedRectangle (0.0f, 1.5f, (float) box.getWidth(), (float) juce::jmax (box.getHeight() - 3, 0), 3.0f * s);

    const auto top = ((float) height - 4.0f * s) / 2.0f;
    const auto w = (float) width;

    juce::Path arrow;
    // A triangle pointing down, 6 wide and 5 high in scaled pixels, 6 away from the right edge. In
    // a 100 x 24 box at scale 1 its corners are (88, 10), (94, 10) and (91, 15).
    arrow.addTriangle (w - 12.0f * s, top, w - 6.0f * s, top, w - 9.0f * s, top + 5.0f * s);

    // The arrow has half the text's alpha; disabled, the factors multiply to 0.15.
    g.setColour (alphaTimes (alphaTimes (box.findColour (juce::ComboBox::textColourId), 0.5f), opacity));
    g.fillPath (arrow);
}

juce::Font LookAndFeelCustom::getComboBoxFont (juce::ComboBox&)
{
    return regularFont (14.0f * scale);
}

void LookAndFeelCustom::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (scaledInt (4.5f, scale), 0, box.getWidth(), box.getHeight());
    // drawLabel() sets this size by itself; the font stored in the label is the one getLabelFont()
    // reports to JUCE.
    label.setFont (regularFont (14.0f * scale));
    label.setJustificationType (juce::Justification::left);
}

//==============================================================================
void LookAndFeelCustom::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const auto s = scale;
    const auto fade = label.isEnabled() ? 1.0f : 0.5f;
    const auto width = label.getWidth(), height = label.getHeight();

    // A label that can be edited shows a rounded field behind its text; one that cannot is drawn
    // as bare text.
    if (label.isEditableOnSingleClick() || label.isEditableOnDoubleClick())
    {
        g.setColour (label.findColour (juce::Label::backgroundColourId));
        g.fillRoundedRectangle (0.0f, 1.5f * s, (float) juce::jmax (width, 0), juce::jmax ((float) height - 3.0f * s, 0.0f), 3.0f * s);
    }

    g.setColour (alphaTimes (label.findColour (juce::Label::textColourId), fade));
    g.setFont (regularFont (14.0f * s));
    // The last argument forbids squeezing the letters, so text that is too long for the single
    // line is cut short instead. The justification is the label's own, as set by
    // positionComboBoxText() or createSliderTextBox().
    g.drawFittedText (label.getText(), scaledInt (4.5f, s), 0, width - scaledInt (8.5f, s), height, label.getJustificationType(), 1, 1.0f);
}

juce::Font LookAndFeelCustom::getLabelFont (juce::Label& label)
{
    // Returns what was set on the label, so the 15 px font of a slider's text box is kept apart
    // from the 14 px that drawLabel() uses.
    return label.getFont();
}

//==============================================================================
void LookAndFeelCustom::drawTabButtonText (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown)
{
    const auto area = button.getTextArea().toFloat();
    auto length = area.getWidth();
    auto depth = area.getHeight();
    auto& bar = button.getTabbedButtonBar();

    // Text on a vertical bar runs along the tab's height, so the sides change places: an area 30 x
    // 120 gives length 120, depth 30 and an 18 px font.
    if (bar.isVertical())
        std::swap (length, depth);

    juce::Font font (0.6f * depth);
    font.setUnderline (button.hasKeyboardFocus (false));

    juce::AffineTransform transform;

    // The text is laid out at the origin as length x depth and then moved onto the tab. At the
    // left it is turned a quarter anticlockwise from the bottom left corner and reads upwards; at
    // the right it is turned clockwise from the top right corner and reads downwards.
    switch (bar.getOrientation())
    {
        case juce::TabbedButtonBar::TabsAtLeft:
            transform = transform.rotated (juce::MathConstants<float>::pi * -0.5f).translated (area.getX(), area.getBottom());
            break;
        case juce::TabbedButtonBar::TabsAtRight:
            transform = transform.rotated (juce::MathConstants<float>::pi * 0.5f).translated (area.getRight(), area.getY());
            break;
        case juce::TabbedButtonBar::TabsAtTop:
        case juce::TabbedButtonBar::TabsAtBottom:
            transform = transform.translated (area.getX(), area.getY());
            break;
    }

    // findColour() gives no sign that a colour was never set, so the button and this look are
    // asked first; otherwise the contrasting fallback would not be reached. customColours sets
    // neither of the two text colours.
    const auto specified = [&] (int id)
    { return button.isColourSpecified (id) || isColourSpecified (id); };

    juce::Colour colour;

    // A front tab without a front colour of its own falls through to the ordinary tab colour.
    if (button.isFrontTab() && specified (juce::TabbedButtonBar::frontTextColourId))
        colour = button.findColour (juce::TabbedButtonBar::frontTextColourId);
    else if (specified (juce::TabbedButtonBar::tabTextColourId))
        colour = button.findColour (juce::TabbedButtonBar::tabTextColourId);
    else
        colour = button.getTabBackgroundColour().contrasting();

    const auto fade = ! button.isEnabled() ? 0.3f : (isMouseOver || isMouseDown) ? 1.0f
                                                                                 : 0.8f;

    g.setColour (alphaTimes (colour, fade));
    g.setFont (font);
    g.addTransform (transform);
    // One line for every 12 px of depth, at least one: 20 px allows one line, 30 px two. The
    // origin is (0, 0) because the transform already holds the position.
    g.drawFittedText (button.getButtonText().trim(), 0, 0, (int) length, (int) depth, juce::Justification::centred, juce::jmax (1, (int) depth / 12));
}

//==============================================================================
void LookAndFeelCustom::drawBevelBox (juce::Graphics& g, int, int, int width, int height, bool enabled)
{
    const auto s = scale;
    const auto fade = enabled ? 1.0f : 0.3f;
    const auto w = (float) width, h = (float) height;

    struct Layer
    {
        juce::Rectangle<float> area;
        float corner;
        juce::uint32 top, bottom;
    };

    // Painted from back to front, each layer leaving a rim of the one before. The second and third
    // have the same size but lie a pixel apart, so the lighter 0x333333 shows along the right and
    // bottom edges. The first five insets are plain pixels; those of the last two follow the
    // scale.
    const Layer layers[] = {
        { { 0.0f, 0.0f, w, h }, 9.0f, 0x300c0c0c, 0x700c0c0c },
        { { 2.0f, 2.0f, w - 3.0f, h - 3.0f }, 8.0f, 0xff333333, 0xff333333 },
        { { 1.0f, 1.0f, w - 3.0f, h - 3.0f }, 8.0f, 0xff282828, 0xff282828 },
        { { 2.0f, 2.0f, w - 4.0f, h - 4.0f }, 7.0f, 0xff181818, 0xff181818 },
        { { 3.0f, 3.0f, w - 6.0f, h - 6.0f }, 6.0f, 0xff1f1f1f, 0xff1f1f1f },
        { { 3.0f * s, 3.0f * s, w - 8.0f * s, h - 7.0f * s }, 5.0f, 0xff404040, 0xff252525 },
        { { 4.0f * s, 4.0f * s, w - 8.0f * s, h - 8.0f * s }, 5.0f, 0xff222222, 0xff222222 },
    };

    // The fade multiplies each colour's own alpha, so the translucent first layer keeps its
    // relation to the opaque ones when the box is disabled.
    for (const auto& layer : layers)
        fillShadedRoundedRectangle (g, layer.area, layer.corner, alphaTimes (juce::Colour (layer.top), fade), alphaTimes (juce::Colour (layer.bottom), fade));

    juce::Path middle;
    middle.addRectangle (6.0f, 6.0f, juce::jmax (0.0f, w - 12.0f), juce::jmax (0.0f, h - 12.0f));
    // With no offset the blurred shape darkens the middle evenly and runs out softly towards the
    // rim. It has to come after the layers, which would cover it.
    juce::DropShadow (alphaTimes (juce::Colour (0xff0b0b0b), fade), scaledInt (6.5f, s), {}).drawForPath (g, middle);

    // Leaves the context at full opacity for whatever is drawn next with the same fill.
    g.setOpacity (1.0f);
}

//==============================================================================
namespace
{
// Angles count from the top, where arcFromTop puts its origin: the scale runs from -140 to 140
// degrees and leaves an 80 degree gap at the bottom.
constexpr float knobStartDegrees = -140.0f;
constexpr float knobSweepDegrees = 280.0f;
constexpr float knobEndDegrees = knobStartDegrees + knobSweepDegrees;
constexpr float knobRingProportion = 0.87f;
constexpr float knobGlowProportion = 0.82f;
constexpr float pointerHalfWidthDegrees = 4.0f;

/** A glow that is clear over the inner 55 % of the radius and rises to 0x99 at the corner. */
juce::ColourGradient knobGlow (juce::Colour colour, juce::Rectangle<float> box)
{
    // The gradient's radius reaches the corner of the box, 1.41 times the circle's radius in a
    // square. The clear part therefore covers about 78 % of the circle, and at its edge the alpha
    // has risen to 153 * (0.707 - 0.55) / 0.45, about 53.
    juce::ColourGradient glow (colour.withAlpha ((juce::uint8) 0), box.getCentreX(), box.getCentreY(), colour.withAlpha ((juce::uint8) 0x99), box.getRight(), box.getBottom(), true);
    glow.addColour (0.55, colour.withAlpha ((juce::uint8) 0));
    return glow;
}

bool isBar (juce::Slider::SliderStyle style)
{
    // Both bar styles are drawn as their text box alone: drawLinearSlider() skips them and
    // getSliderLayout() gives the box the whole area.
    return style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical;
}
} // namespace

// Paints from back to front: shadow, lit body, full track, value arc, pointer, rim, caption. The
// value is read from the slider and is taken as a proportion from 0 to 1, so a slider with another
// range is pinned to the ends.
void LookAndFeelCustom::drawKnob (juce::Graphics& g, int x, int y, int width, int height, juce::Slider& slider, int mode)
{
    const auto s = scale;
    const auto gap = scaledInt (4.5f, s);
    const auto boxX = x + gap, boxY = y + gap;
    // The limits keep a slider smaller than its two gaps from producing a negative box.
    const auto boxW = juce::jmax (0, width - 2 * gap), boxH = juce::jmax (0, height - 2 * gap);
    const juce::Rectangle<float> box ((float) boxX, (float) boxY, (float) boxW, (float) boxH);
    const auto X = box.getX(), Y = box.getY(), w = box.getWidth(), h = box.getHeight();

    // Both points share X, so the gradient runs straight down, from a quarter black at 70 % of the
    // height to clear at 90 %. The ellipse's inset follows the width on both axes: a box 100 px
    // square leaves 84 px.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x40000000), X, Y + 0.7f * h, juce::Colour (0x00050505), X, Y + 0.9f * h, false));
    g.fillEllipse (X + 0.08f * w, Y + 0.08f * w, juce::jmax (0.0f, w - 0.16f * w), juce::jmax (0.0f, h - 0.16f * w));

    drawKnobHighlight (g, { X + 0.1f * w, Y + 0.1f * w, juce::jmax (0.0f, w - 0.2f * w), juce::jmax (0.0f, h - 0.2f * w) }, true);

    g.setColour (slider.findColour (juce::Slider::trackColourId));
    fillPie (g, box, knobStartDegrees, knobEndDegrees, knobRingProportion);

    // The arc builder steps through the angle, so an unbounded value would never finish.
    const auto value = std::isfinite (slider.getValue()) ? juce::jlimit (0.0, 1.0, slider.getValue()) : 0.0;
    // Maps the value onto the sweep: 0.25 gives 70 - 140 = -70 degrees, 0.5 gives 0, the top, and
    // 1 gives 140.
    const auto angle = (float) value * knobSweepDegrees + knobStartDegrees;
    // The mode selects the end from which the arc grows. A mode other than the three gets the
    // angle itself as origin, which means no arc, just the pointer.
    const auto origin = mode == arcFromLeft    ? knobStartDegrees
                        : mode == arcFromRight ? knobEndDegrees
                        : mode == arcFromTop   ? 0.0f
                                               : angle;

    const auto pointerColour = slider.findColour (juce::Slider::rotarySliderFillColourId);
    // The arc takes the pointer's hue at a fixed low brightness and about half the saturation, so
    // the pointer stands out against it.
    const auto arcColour = pointerColour.withBrightness (0.38f).withMultipliedSaturation (0.48f);

    // Cut to whole pixels: a box 64 px wide gives an inset of 6.
    const auto inset = (float) (int) (0.1f * w);
    const juce::Rectangle<float> glowBox (X + inset, Y + inset, juce::jmax (0.0f, w - 2.0f * inset), juce::jmax (0.0f, h - 2.0f * inset));

    // At its origin the arc is empty and is left out: value 0 for arcFromLeft, 1 for arcFromRight,
    // 0.5 for arcFromTop. For arcFromRight the origin is the larger angle, so the arc is passed on
    // backwards.
    if (angle != origin)
    {
        g.setColour (arcColour);
        fillPie (g, box, origin, angle, knobRingProportion);

        g.setGradientFill (knobGlow (arcColour, glowBox));
        fillPie (g, glowBox, origin, angle, knobGlowProportion);
    }

    // The pointer is 8 degrees wide but is cut off at the ends of the scale, so at value 0 it
    // covers -140 to -136, half its width.
    const auto pointerFrom = juce::jmax (angle - pointerHalfWidthDegrees, knobStartDegrees);
    const auto pointerTo = juce::jmin (angle + pointerHalfWidthDegrees, knobEndDegrees);

    g.setColour (pointerColour);
    // Ring and glow are filled as for the arc, and after it, so the pointer lies over the arc's
    // end.
    fillPie (g, box, pointerFrom, pointerTo, knobRingProportion);

    g.setGradientFill (knobGlow (pointerColour, glowBox));
    fillPie (g, glowBox, pointerFrom, pointerTo, knobGlowProportion);

    drawKnobHighlight (g, box, false);

    // The caption offset is scaled twice: k is already scaled before it is scaled again.
    auto k = scaledInt (-7.5f, s);

    // A name with a line break gets a second negative offset, which starts its caption higher up.
    if (slider.getName().containsChar ('\n'))
        k += scaledInt (-24.5f, s);

    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.setFont (boldFont (17.0f * s));
    // With this justification x is the middle of the text, not its left end, so the centre of the
    // box is passed.
    g.drawSingleLineText (slider.getName(), boxX + boxW / 2, boxY + boxH / 2 + (int) (((float) k + 0.5f) * s), juce::Justification::horizontallyCentred);
}

void LookAndFeelCustom::drawKnobHighlight (juce::Graphics& g, juce::Rectangle<float> area, bool withHighlight)
{
    const auto d = area.getWidth();

    // Both gradients are placed in the context's coordinates, not relative to the area.
    if (withHighlight)
    {
        // A radial sheen towards the upper left. The last call in drawKnob() leaves it out, as it
        // would lie over the arc and pointer.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x30ffffff), 0.23f * d, 0.23f * d, juce::Colour (0x00ffffff), 0.55f * d, 0.55f * d, true));
        g.fillEllipse (area);
    }

    g.setGradientFill (juce::ColourGradient (juce::Colour (0x99ffffff), 0.0f, 0.0f, juce::Colour (0x00ffffff), 0.5f * d, 0.5f * d, false));
    // The inner proportion grows with the diameter, 0.975 at 80 px, so the rim stays equally thin
    // on knobs of different sizes. The gradient fades along the diagonal and lights its upper left
    // part.
    fillPie (g, area, 0.0f, 360.0f, 1.0f - 2.0f / d);
}

void LookAndFeelCustom::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float, float, float, juce::Slider& slider)
{
    // The position and the two angles JUCE passes are ignored: drawKnob() works from the slider's
    // value and its own fixed sweep, so rotary angles set on the slider do not change the drawing.
    // The other arc modes need a direct call of drawKnob().
    drawKnob (g, x, y, width, height, slider, arcFromLeft);
}

int LookAndFeelCustom::getSliderThumbRadius (juce::Slider&)
{
    // getSliderLayout() insets the track by this radius as well, so thumb size and layout change
    // together.
    return scaledInt (8.5f, scale);
}

void LookAndFeelCustom::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (isBar (style))
        return;

    g.fillAll (slider.findColour (juce::Slider::backgroundColourId));
    // The qualified calls choose V3's track and V2's thumb and pass by any overrides; the track
    // comes first so that the thumb lies on top.
    LookAndFeel_V3::drawLinearSliderBackground (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
    LookAndFeel_V2::drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

juce::Label* LookAndFeelCustom::createSliderTextBox (juce::Slider& slider)
{
    auto label = std::make_unique<juce::Label>();
    const auto s = scale;
    // This tests for the horizontal bar alone, unlike isBar(); a vertical bar gets the ordinary
    // box background.
    const auto bar = slider.getSliderStyle() == juce::Slider::LinearBar;
    // The colours are looked up through the slider, so ones set on it reach the text box. They are
    // copied here once and do not follow later changes by themselves.
    const auto boxBackground = slider.findColour (juce::Slider::textBoxBackgroundColourId);
    const auto boxOutline = slider.findColour (juce::Slider::textBoxOutlineColourId);
    const auto textColour = slider.findColour (juce::Label::textColourId);

    label->setFont (regularFont (15.0f * s));

    if (label->getJustificationType() != juce::Justification::centred)
        label->setJustificationType (juce::Justification::centred);

    label->setColour (juce::Label::textColourId, textColour);
    // The same colour for both states, so the number does not change colour when editing begins.
    label->setColour (juce::Label::textWhenEditingColourId, textColour);
    label->setColour (juce::Label::backgroundWhenEditingColourId, juce::Colour (Palette::darkGrey));
    label->setColour (juce::Label::backgroundColourId, bar ? juce::Colour (Palette::transparent) : boxBackground);
    label->setColour (juce::Label::outlineColourId, boxOutline);
    // The TextEditor colours are set on the label because the editor it opens takes them over from
    // there.
    label->setColour (juce::TextEditor::textColourId, juce::Colour (Palette::white));
    label->setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (Palette::white));
    label->setColour (juce::TextEditor::backgroundColourId, boxBackground.withAlpha ((juce::uint8) (bar ? 179 : 255))); // 0.7 or 1.0
    label->setColour (juce::TextEditor::outlineColourId, boxOutline);

    label->setSize (scaledInt (64.5f, s), scaledInt (20.5f, s));
    return label.release(); // the slider owns its text box
}

juce::Slider::SliderLayout LookAndFeelCustom::getSliderLayout (juce::Slider& slider)
{
    const auto width = slider.getWidth(), height = slider.getHeight();
    const auto position = slider.getTextBoxPosition();
    const auto style = slider.getSliderStyle();
    const auto beside = position == juce::Slider::TextBoxLeft || position == juce::Slider::TextBoxRight;
    const auto bar = isBar (style);

    // Beside the slider the box must leave 30 px for it: at scale 1, a slider 80 px wide with a 60
    // px box at the left gives min (60, 50) = 50. The outer limit is the width
    // createSliderTextBox() starts with.
    const auto boxWidth = juce::jmin (juce::jmax (0, juce::jmin (slider.getTextBoxWidth(), width - (beside ? 30 : 0))),
                                      scaledInt (64.5f, scale));
    // Above or below, the box leaves 15 px of height instead: 30 px with a 20 px box gives 15.
    const auto boxHeight = juce::jmax (0, juce::jmin (slider.getTextBoxHeight(), height - (beside ? 0 : 15)));

    // A box beside or below the knob sits at 59 % of the free height.
    const auto lowered = (int) (0.59f * (float) (height - boxHeight));

    juce::Slider::SliderLayout layout;

    if (position != juce::Slider::NoTextBox)
    {
        // The bar comes first, as its box fills the whole slider whatever position is set.
        // Otherwise a slider 100 px high with a 20 px box has lowered = (int) (0.59 * 80) = 47.
        if (bar)
            layout.textBoxBounds = { 0, 0, width, height };
        else if (position == juce::Slider::TextBoxLeft)
            layout.textBoxBounds = { 0, lowered, boxWidth, boxHeight };
        else if (position == juce::Slider::TextBoxRight)
            layout.textBoxBounds = { width - boxWidth, lowered, boxWidth, boxHeight };
        else if (position == juce::Slider::TextBoxAbove)
            layout.textBoxBounds = { (width - boxWidth) / 2, 0, boxWidth, boxHeight };
        else
            layout.textBoxBounds = { (width - boxWidth) / 2, lowered, boxWidth, boxHeight };
    }

    // Boxes at the left, right and top are cut out of the slider's area. One below is not, so a
    // knob keeps the full height and the box lies over its lower part, in the gap of the scale.
    auto bounds = juce::Rectangle<int> (0, 0, width, height);

    if (bar)
        bounds = { 1, 1, width - 2, height - 2 };
    else if (position == juce::Slider::TextBoxLeft)
        bounds.removeFromLeft (juce::jmin (width, boxWidth));
    else if (position == juce::Slider::TextBoxRight)
        bounds.removeFromRight (juce::jmin (width, boxWidth));
    else if (position == juce::Slider::TextBoxAbove)
        bounds.removeFromTop (juce::jmin (height, boxHeight));

    // Bars count as neither: JUCE's own test for a horizontal slider includes them.
    const auto horizontal = ! bar && slider.isHorizontal();
    // A rotary slider is neither horizontal nor vertical and keeps its bounds without an inset for
    // a thumb.
    const auto vertical = ! bar && slider.isVertical();
    const auto thumb = getSliderThumbRadius (slider);

    // The track is shortened at both ends by the thumb's radius, because the thumb is centred on
    // the value and would stick out at the minimum and maximum.
    if (horizontal)
        bounds = { bounds.getX() + thumb, bounds.getY(), bounds.getWidth() - 2 * thumb, bounds.getHeight() };
    else if (vertical)
        bounds = { bounds.getX(), bounds.getY() + thumb, bounds.getWidth(), bounds.getHeight() - 2 * thumb };

    // The insets can exceed a very small slider, so sizes below zero are raised to 0.
    if (bar || horizontal || vertical)
        bounds.setSize (juce::jmax (0, bounds.getWidth()), juce::jmax (0, bounds.getHeight()));

    layout.sliderBounds = bounds;
    return layout;
}

/*
 * Builds the gallery's pages for the overlay, context-menu and toolbar looks, with widgets frozen
 * in chosen states so that one picture shows them together. A page's constructor scales its looks,
 * sets its size and, where it shows live widgets, places them and forces their states; paint then
 * fills the background. The menus page has no child widgets: its paint calls the look's drawing
 * methods directly, and the title bar page mixes both ways. Positions are written in nominal
 * pixels and multiplied by the UI scale. Each page owns its looks through ScaledLooks, declared
 * ahead of the widgets that point to them. The pages are private to this translation unit and
 * leave it through the list at the end.
 */
#include "GalleryPage.h"

#include "gui/toolkit/colours/Palette.h"
#include "gui/toolkit/fonts/FontRegistry.h"
#include "gui/toolkit/looks/LookAndFeelContextMenu.h"
#include "gui/toolkit/looks/overlay/LfBubbleTextEditor.h"
#include "gui/toolkit/looks/overlay/LfTextEditor.h"
#include "gui/toolkit/looks/overlay/LookAndFeelBigLabel.h"
#include "gui/toolkit/looks/overlay/LookAndFeelOverlayButton.h"
#include "gui/toolkit/looks/overlay/LookAndFeelOverlayButtonDark.h"
#include "gui/toolkit/looks/overlay/LookAndFeelOverlayCheckbox.h"
#include "gui/toolkit/looks/overlay/LookAndFeelOverlaySymbol.h"
#include "gui/toolkit/looks/toolbar/LookAndFeelToolbarAB.h"
#include "gui/toolkit/looks/toolbar/LookAndFeelToolbarBA.h"
#include "gui/toolkit/looks/toolbar/LookAndFeelToolbarSymbol.h"

#include <tuple>

namespace
{
// The cast to a character type matters: a juce::String built from the plain int would hold the
// number's decimal digits instead of the one character.
juce::String overlayGlyph (int codePoint)
{
    return juce::String::charToString ((juce::juce_wchar) codePoint);
}

/** Sets the UI scale on the looks and keeps them until the page's children are gone. */
template <typename... Looks>
struct ScaledLooks
{
    // The looks are default-constructed first and get the scale afterwards, so anything a look
    // works out from its scale must be read after this constructor. The fold assigns to each tuple
    // element by reference; a type without an accessible scale member does not compile.
    explicit ScaledLooks (float scale)
    {
        std::apply ([scale] (auto&... look)
                    { ((look.scale = scale), ...); },
                    looks);
    }

    // Finds the look by its exact type, not by a base class. It compiles only when that type
    // stands exactly once in Looks, so a page cannot hold two looks of the same type this way.
    template <typename Look>
    Look& get()
    {
        return std::get<Look> (looks);
    }

    std::tuple<Looks...> looks;
};

/** Buttons in the four states a picture can show: normal, over, down and disabled. */
void showStates (std::array<juce::TextButton, 4>& buttons)
{
    // Index 0 is left alone as the normal state, so the order here must match the captions given
    // to placeRow. Call this after the buttons are placed: JUCE works out a button's state afresh
    // when its visibility changes, which would undo a forced one.
    buttons[1].setState (juce::Button::buttonOver);
    buttons[2].setState (juce::Button::buttonDown);
    buttons[3].setEnabled (false);
}

/** Places buttons side by side, step nominal pixels apart, each with its text and the look. */
template <typename Button, size_t count>
void placeRow (GalleryPage& page, std::array<Button, count>& buttons, juce::LookAndFeel& look, const std::array<juce::String, count>& texts, juce::Rectangle<int> first, int step)
{
    // The count is deduced from the buttons alone, because a braced list of texts takes no part in
    // deduction: too few texts leave empty captions, too many do not compile. With first at x 10,
    // width 100 and step 110, four buttons start at 10, 120, 230 and 340, with gaps of 10.
    for (size_t i = 0; i < count; ++i)
    {
        buttons[i].setButtonText (texts[i]);
        buttons[i].setLookAndFeel (&look);
        page.place (buttons[i], first.getX() + step * (int) i, first.getY(), first.getWidth(), first.getHeight());
    }
}

//==============================================================================
/** The widgets of the overlay pages on their light window colour. */
class OverlayControlsPage : public GalleryPage
{
public:
    explicit OverlayControlsPage (float uiScale)
        : GalleryPage (uiScale)
        , looks (uiScale)
    {
        setSize (scaled (460), scaled (330));
        auto& overlay = looks.get<LookAndFeelOverlay>();

        placeRow (*this, buttons, overlay, { "Normal", "Over", "Down", "Disabled" }, { 10, 10, 100, 26 }, 110);
        placeRow (*this, symbols, looks.get<LookAndFeelOverlaySymbol>(), { overlayGlyph (0xf0c7), overlayGlyph (0xf013), overlayGlyph (0xf00d), overlayGlyph (0xf063) }, { 10, 46, 32, 26 }, 40);
        showStates (buttons);
        showStates (symbols);

        // Three columns of 140 at step 150 start at 10, 160 and 310 and end at 450, which leaves a
        // margin of 10 in the page's 460. The two rows below keep the same columns.
        placeRow (*this, radios, overlay, { "Radio off", "Radio on", "Disabled" }, { 10, 82, 140, 24 }, 150);
        placeRow (*this, checks, looks.get<LookAndFeelOverlayCheckbox>(), { "Check off", "Check on", "Disabled" }, { 10, 112, 140, 24 }, 150);
        placeRow (*this, overlayToggles, looks.get<LookAndFeelOverlayButton>(), { "Option", "Option on", "Option over" }, { 10, 142, 140, 24 }, 150);

        // The disabled radio and check are switched on too, so the picture shows a disabled mark
        // and not just an empty box. The radios have no group id; in a shared group, switching on
        // the second would switch the first off again.
        for (auto* toggle : { &radios[1], &radios[2], &checks[1], &checks[2], &overlayToggles[1] })
            toggle->setToggleState (true, juce::dontSendNotification);

        radios[2].setEnabled (false);
        checks[2].setEnabled (false);
        overlayToggles[2].setState (juce::Button::buttonOver);

        // A table local to the constructor. It holds references to the label members and to looks
        // owned by the page, so nothing keeps a pointer into the table once it is gone.
        const struct
        {
            juce::Label& label;
            const char* text;
            juce::LookAndFeel& look;
            juce::Rectangle<int> bounds;
        } labels[] = {
            { title, "Save Preset", looks.get<LookAndFeelBigLabel>(), { 10, 176, 220, 40 } },
            { buttonLabel, "Overlay label", looks.get<LookAndFeelOverlayButton>(), { 240, 176, 210, 40 } },
            { fieldLabel, "Name", looks.get<LfTextEditor>(), { 220, 226, 100, 26 } },
            { bubble, "Hover help", looks.get<LfBubbleTextEditor>(), { 330, 226, 120, 26 } },
            { label, "Overlay look label", overlay, { 220, 266, 230, 24 } },
            { disabledLabel, "Disabled label", overlay, { 220, 298, 230, 24 } },
        };

        for (const auto& l : labels)
        {
            l.label.setText (l.text, juce::dontSendNotification);
            l.label.setLookAndFeel (&l.look);
            place (l.label, l.bounds.getX(), l.bounds.getY(), l.bounds.getWidth(), l.bounds.getHeight());
        }

        disabledLabel.setEnabled (false);

        field.setLookAndFeel (&looks.get<LfTextEditor>());
        // The font size is in real pixels, so it is multiplied by the scale here: 14 becomes 21 at
        // a scale of 1.5. It is set before the text because JUCE also makes it the current font,
        // which the text inserted next then takes.
        field.applyFontToAllText (FontRegistry::getRegularFont (14.0f * scale));
        field.setText ("My preset 1");
        place (field, 10, 226, 200, 20);

        // Ids count up from 1, as JUCE keeps 0 for "nothing selected"; id 1 is therefore "Slot 1".
        combo.addItemList ({ "Slot 1", "Slot 2" }, 1);
        combo.setSelectedId (1, juce::dontSendNotification);
        combo.setLookAndFeel (&overlay);
        place (combo, 10, 266, 200, 24);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xffeeeeee));
    }

private:
    // Must stay declared before the widgets. Members are destroyed in reverse order, so the
    // widgets, which only point to their look, go first.
    ScaledLooks<LookAndFeelOverlay, LookAndFeelOverlaySymbol, LookAndFeelOverlayCheckbox, LookAndFeelOverlayButton, LookAndFeelBigLabel, LfTextEditor, LfBubbleTextEditor>
        looks;
    std::array<juce::TextButton, 4> buttons, symbols;
    std::array<juce::ToggleButton, 3> radios, checks, overlayToggles;
    juce::Label title, buttonLabel, fieldLabel, bubble, label, disabledLabel;
    juce::TextEditor field;
    juce::ComboBox combo;
};

//==============================================================================
/** The dark variant of the overlay button text: its off and on colours, JUCE's and set ones,
    and disabled; on a dark panel, as it is meant for.
*/
class OverlayDarkButtonsPage : public GalleryPage
{
public:
    explicit OverlayDarkButtonsPage (float uiScale)
        : GalleryPage (uiScale)
        , looks (uiScale)
    {
        setSize (scaled (460), scaled (90));
        auto& dark = looks.get<LookAndFeelOverlayButtonDark>();

        placeRow (*this, plain, dark, { "Off", "On", "Disabled" }, { 10, 10, 140, 30 }, 150);
        placeRow (*this, coloured, dark, { "Off", "On", "Disabled" }, { 10, 50, 140, 30 }, 150);

        // The third button of each row is on as well as disabled, so it shows the disabled form of
        // the on colour.
        for (auto* row : { &plain, &coloured })
        {
            (*row)[1].setToggleState (true, juce::dontSendNotification);
            (*row)[2].setToggleState (true, juce::dontSendNotification);
            (*row)[2].setEnabled (false);
        }

        // A colour set on the button itself goes before the look's own for that id, so only this
        // row differs; the plain row shows what it gets without one.
        for (auto& button : coloured)
        {
            button.setColour (juce::TextButton::textColourOffId, juce::Colour (Palette::grey));
            button.setColour (juce::TextButton::textColourOnId, juce::Colour (Palette::orange));
        }
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff3a3a3a));
    }

private:
    ScaledLooks<LookAndFeelOverlayButtonDark> looks;
    std::array<juce::TextButton, 3> plain, coloured;
};

//==============================================================================
/** The toolbar's widgets on a dark strip. */
class ToolbarControlsPage : public GalleryPage
{
public:
    explicit ToolbarControlsPage (float uiScale)
        : GalleryPage (uiScale)
        , looks (uiScale)
    {
        setSize (scaled (460), scaled (150));
        auto& toolbar = looks.get<LookAndFeelToolbar>();

        placeRow (*this, buttons, toolbar, { "Undo", "Over", "Down", "Disabled" }, { 10, 10, 74, 24 }, 80);
        showStates (buttons);

        // This row ends at 170 + 74 = 244, and the symbol toggles continue on the same line from
        // 260, at 294 and 328. Moving or widening one group means checking the other.
        placeRow (*this, toggles, toolbar, { "Off", "On", "Disabled" }, { 10, 44, 74, 24 }, 80);
        toggles[1].setToggleState (true, juce::dontSendNotification);
        toggles[2].setToggleState (true, juce::dontSendNotification);
        toggles[2].setEnabled (false);

        placeRow (*this, symbolToggles, looks.get<LookAndFeelToolbarSymbol>(), { overlayGlyph (0xf062), overlayGlyph (0xf27e), overlayGlyph (0xf128) }, { 260, 44, 30, 24 }, 34);

        ab.setLookAndFeel (&looks.get<LookAndFeelToolbarAB>());
        ba.setLookAndFeel (&looks.get<LookAndFeelToolbarBA>());
        place (ab, 10, 78, 44, 24);
        place (ba, 60, 78, 44, 24);

        combo.addItemList ({ "Default", "Warm Lacquer" }, 1);
        // The ids start at 1, so 2 selects "Warm Lacquer".
        combo.setSelectedId (2, juce::dontSendNotification);
        combo.setLookAndFeel (&toolbar);
        place (combo, 114, 78, 180, 24);

        label.setText ("Preset", juce::dontSendNotification);
        label.setLookAndFeel (&toolbar);
        place (label, 304, 78, 140, 24);

        field.setLookAndFeel (&toolbar);
        // Scaled by hand and set before the text, for the same reasons as the field in
        // OverlayControlsPage.
        field.applyFontToAllText (FontRegistry::getRegularFont (14.0f * scale));
        field.setText ("Instance name");
        place (field, 10, 112, 200, 24);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff3a3a3a));
    }

private:
    // Declared first so that it outlives the widgets below, which point into it.
    ScaledLooks<LookAndFeelToolbar, LookAndFeelToolbarAB, LookAndFeelToolbarBA, LookAndFeelToolbarSymbol> looks;
    std::array<juce::TextButton, 4> buttons;
    std::array<juce::ToggleButton, 3> toggles, symbolToggles;
    juce::ToggleButton ab, ba;
    juce::ComboBox combo;
    juce::Label label;
    juce::TextEditor field;
};

//==============================================================================
/** The popup menus of the overlay, context-menu and toolbar looks side by side, with a
    tooltip of each under them; painted straight through the looks.
*/
class OverlayMenusPage : public GalleryPage
{
public:
    explicit OverlayMenusPage (float uiScale)
        : GalleryPage (uiScale)
        , looks (uiScale)
    {
        // Three columns of 230 and a margin of 10 at each side give 710 nominal pixels. The height
        // follows the toolbar look's menu; the extra 150 holds the margins and the tooltips. The
        // looks already have their scale here, as they are built before the body runs.
        setSize (scaled (20 + 3 * 230), menuHeight (looks.get<LookAndFeelToolbar>()) + scaled (150));
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff9a9a9a));

        juce::LookAndFeel* menuLooks[] = { &looks.get<LookAndFeelOverlay>(), &looks.get<LookAndFeelContextMenu>(), &looks.get<LookAndFeelToolbar>() };
        const juce::String tip ("Stores the current settings as a new preset.");
        auto tooltipTop = 0;

        // Takes the tallest of the three menus, so the tooltips line up in one row although each
        // look measures its items differently.
        for (auto* menuLook : menuLooks)
            tooltipTop = juce::jmax (tooltipTop, scaled (10) + menuHeight (*menuLook) + scaled (10));

        for (int column = 0; column < 3; ++column)
        {
            auto& menuLook = *menuLooks[column];
            // The columns start at 10, 240 and 470 nominal pixels; a menu 220 wide leaves 10
            // before the next.
            const auto x = scaled ((float) (10 + 230 * column));
            paintMenu (g, menuLook, { x, scaled (10), scaled (220), menuHeight (menuLook) });

            // Only the size of these bounds is used, so the empty position and parent area passed
            // in do not matter; the page chooses the place.
            auto bounds = menuLook.getTooltipBounds (tip, {}, {});
            // drawTooltip paints from (0, 0), so the origin moves to the tooltip's corner. The
            // saved state ends with each pass of the loop; without it the offsets would add up and
            // the clip would cut off the next column.
            const juce::Graphics::ScopedSaveState state (g);
            g.setOrigin ({ x, tooltipTop });
            g.reduceClipRegion (0, 0, bounds.getWidth(), bounds.getHeight());
            menuLook.drawTooltip (g, tip, bounds.getWidth(), bounds.getHeight());
        }
    }

private:
    struct Item
    {
        const char* text;
        bool separator, active, highlighted, ticked, subMenu;
    };

    // The order counts: paintMenu draws the first entry as the header, whatever its flags say. The
    // separator's text is empty because its flag alone selects how it is drawn.
    static constexpr Item items[] = {
        { "Factory", false, true, false, false, false }, // drawn as a section header
        { "Save As New Preset...", false, true, false, false, false },
        { "Highlighted", false, true, true, false, false },
        { "Inactive", false, false, false, false, false },
        { "", true, true, false, false, false },
        { "Ticked", false, true, false, true, false },
        { "Sub-menu", false, true, false, false, true },
    };

    // The look returns both sizes through references and the width is dropped, since the columns
    // have a fixed one. The 0 sets no standard item height, which leaves the choice to the look.
    static int itemHeight (juce::LookAndFeel& look, const Item& item)
    {
        int width = 0, height = 0;
        look.getIdealPopupMenuItemSize (item.text, item.separator, 0, width, height);
        return height;
    }

    // The header is measured like an ordinary item. paintMenu steps down by the same itemHeight,
    // so the rows fill exactly the area sized with this sum.
    static int menuHeight (juce::LookAndFeel& look)
    {
        int total = 0;

        for (const auto& item : items)
            total += itemHeight (look, item);

        return total;
    }

    static void paintMenu (juce::Graphics& g, juce::LookAndFeel& look, juce::Rectangle<int> area)
    {
        {
            // A menu fills the whole of its own window.
            const juce::Graphics::ScopedSaveState state (g);
            // The background is drawn from (0, 0) of its own area. The inner scope then restores
            // origin and clip, because the rows below are given in the page's coordinates.
            g.setOrigin (area.getPosition());
            g.reduceClipRegion (0, 0, area.getWidth(), area.getHeight());
            look.drawPopupMenuBackground (g, area.getWidth(), area.getHeight());
        }

        auto y = area.getY();

        for (const auto& item : items)
        {
            const juce::Rectangle<int> row (area.getX(), y, area.getWidth(), itemHeight (look, item));

            // Comparing addresses works because the loop takes the items by reference; a copy
            // would never match and the header would be drawn as a plain item. The empty arguments
            // of the item call stand for no shortcut text, icon or text colour.
            if (&item == &items[0])
                look.drawPopupMenuSectionHeader (g, row, item.text);
            else
                look.drawPopupMenuItem (g, row, item.separator, item.active, item.highlighted, item.ticked, item.subMenu, item.text, {}, nullptr, nullptr);

            y += row.getHeight();
        }
    }

    ScaledLooks<LookAndFeelOverlay, LookAndFeelContextMenu, LookAndFeelToolbar> looks;
};

//==============================================================================
/** The dialog window's title bar with its close button, drawn through the overlay look. */
class TitleBarPage : public GalleryPage
{
public:
    explicit TitleBarPage (float uiScale)
        : GalleryPage (uiScale)
        , looks (uiScale)
    {
        // The title bar lies one real pixel in from the left, top and right, and the 40 nominal
        // pixels leave some of the window colour below it. At scale 1 the page is 362 by 70.
        setSize (scaled (362), (int) (30.5f * uiScale) + scaled (40));

        auto& overlay = looks.get<LookAndFeelOverlay>();
        // JUCE hands over a new button that the caller must delete, so the unique_ptr takes it at
        // once.
        close.reset (overlay.createDocumentWindowButton (juce::DocumentWindow::closeButton));
        addAndMakeVisible (*close);
        // Needs the size set above, as it reads getWidth(). The rectangle must be the one paint
        // uses for the bar, or the button drifts off it. The two null pointers stand for the
        // absent minimise and maximise buttons.
        overlay.positionDocumentWindowButtons (window, 1, 1, getWidth() - 2, titleBarHeight(), nullptr, nullptr, close.get(), false);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xffeeeeee));

        const juce::Graphics::ScopedSaveState state (g);
        g.setOrigin ({ 1, 1 });
        g.reduceClipRegion (0, 0, getWidth() - 2, titleBarHeight());
        looks.get<LookAndFeelOverlay>().drawDocumentWindowTitleBar (window, g, getWidth() - 2, titleBarHeight(), 0, getWidth() - 2, nullptr, false);
    }

private:
    // Rounds down: 30 at scale 1, 45 at 1.5 and 61 at 2. The constructor repeats this sum for the
    // page height, so change both together.
    int titleBarHeight() const { return (int) (30.5f * scale); }

    ScaledLooks<LookAndFeelOverlay> looks;
    // The last argument keeps the window off the desktop. It is there only to be passed to the
    // look's title bar methods, which need a window to draw for.
    juce::DocumentWindow window { "Save Preset", juce::Colour (0xffeeeeee), juce::DocumentWindow::closeButton, false };
    std::unique_ptr<juce::Button> close;
};

} // namespace

// The page classes have internal linkage, so this list is their only way out: a new page has to be
// added here to appear.
std::vector<GalleryEntry> getOverlayGalleryEntries()
{
    return { makeGalleryEntry<OverlayControlsPage> ("overlay-controls"),
             makeGalleryEntry<OverlayDarkButtonsPage> ("overlay-buttons-dark"),
             makeGalleryEntry<OverlayMenusPage> ("overlay-menus"),
             makeGalleryEntry<TitleBarPage> ("overlay-titlebar"),
             makeGalleryEntry<ToolbarControlsPage> ("toolbar-controls") };
}

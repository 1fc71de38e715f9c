/*
 * Builds gallery pages that show the toolkit's look in fixed states, so that each page can be made
 * afresh at a requested scale. The pages with real controls set them up completely in their
 * constructors, while the others compute their layout and call the drawing functions from paint.
 * Both kinds size themselves from the scale given to the constructor and draw with the look and
 * scale held by the base page. The function at the end pairs a name with a factory for each page,
 * and a page comes into being only when its factory is called.
 */
#include "GalleryPage.h"

#include "BinaryData.h"
#include "framework/parameters/Parameter.h"
#include "gui/toolkit/colours/Palette.h"
#include "gui/toolkit/fonts/FontRegistry.h"
#include "gui/toolkit/fonts/IconFont.h"
#include "gui/toolkit/looks/custom/LookAndFeelGRSlider.h"
#include "gui/toolkit/looks/custom/LookAndFeelInvertedSlider.h"
#include "gui/toolkit/sliders/BetterSlider.h"

namespace
{
//==============================================================================
class ButtonsPage : public GalleryPage
{
public:
    explicit ButtonsPage (float uiScale)
        : GalleryPage (uiScale)
    {
        // Wide enough for the rows below: the fifth button starts at 10 + 90 * 4 = 370 and ends at
        // 454, and the fourth toggle ends at 10 + 110 * 3 + 104 = 444.
        setSize (scaled (460), scaled (200));

        const char* names[] = { "Normal", "Over", "Down", "On", "Disabled" };

        for (int i = 0; i < 5; ++i)
        {
            auto& button = buttons[(size_t) i];
            button.setButtonText (names[i]);
            // The figures go to place unscaled, unlike those for setSize, which are passed through
            // scaled first.
            place (button, 10 + 90 * i, 10, 84, 40);
        }

        // Forces the hover and pressed looks without a mouse. A juce::Button works out its state
        // afresh from the mouse when its visibility or enablement changes, so these calls have to
        // follow the placing.
        buttons[1].setState (juce::Button::buttonOver);
        buttons[2].setState (juce::Button::buttonDown);
        buttons[3].setToggleState (true, juce::dontSendNotification);
        buttons[4].setEnabled (false);

        const char* toggleNames[] = { "Off", "On", "Radio", "Disabled" };

        for (int i = 0; i < 4; ++i)
        {
            auto& toggle = toggles[(size_t) i];
            toggle.setButtonText (toggleNames[i]);
            place (toggle, 10 + 110 * i, 70, 104, 30);
        }

        toggles[1].setToggleState (true, juce::dontSendNotification);
        // Turning on a radio button turns off its siblings with the same group id. No other toggle
        // has an id here, so the "On" toggle before it stays on.
        toggles[2].setRadioGroupId (1);
        toggles[2].setToggleState (true, juce::dontSendNotification);
        // Ticked as well as disabled, so that the page shows how a tick is drawn on an inactive
        // toggle.
        toggles[3].setToggleState (true, juce::dontSendNotification);
        toggles[3].setEnabled (false);

        // The line break is part of the text, which makes this the case for a caption taller than
        // one line.
        twoLines.setButtonText ("Two line\nbutton text");
        place (twoLines, 10, 120, 160, 60);
    }

private:
    std::array<juce::TextButton, 5> buttons;
    std::array<juce::ToggleButton, 4> toggles;
    juce::TextButton twoLines;
};

//==============================================================================
/** Knobs in the three arc modes at five values, each a slider of its own in a square, as an
    editor places them: the highlight and rim are drawn relative to each knob's own origin.
*/
class KnobsPage : public GalleryPage
{
public:
    explicit KnobsPage (float uiScale)
        : GalleryPage (uiScale)
    {
        // Five columns and four rows with a pitch of 90 and a border of 10, which gives 460 by 370
        // before scaling. Each knob takes 80 of its 90, leaving a gap of 10.
        setSize (scaled (10 + 5 * 90), scaled (10 + 4 * 90));
        // These two looks belong to this page, so it has to hand them the scale itself, before any
        // knob uses them.
        invertedLook.scale = grLook.scale = uiScale;

        const double values[] = { 0.0, 0.25, 0.5, 0.75, 1.0 };
        // One look for each row. The last row repeats the first look, because what it varies is
        // the name, which has two lines there.
        juce::LookAndFeel* rowLooks[] = { &look, &invertedLook, &grLook, &look };

        for (int row = 0; row < 4; ++row)
        {
            for (int column = 0; column < 5; ++column)
            {
                // The array is filled row by row: row 2, column 3 is knob 2 * 5 + 3 = 13. The 20
                // elements match the four rows of five, so a change to either loop needs a change
                // to the array.
                auto& knob = knobs[(size_t) (row * 5 + column)];
                knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
                knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
                // The range is set first because a slider clips its value to the range in force.
                // Without an interval the quarter steps are kept as they are.
                knob.setRange (0.0, 1.0);
                knob.setValue (values[column], juce::dontSendNotification);
                knob.setName (row == 3 ? "Two\nlines" : "Gain");
                knob.setLookAndFeel (rowLooks[row]);
                place (knob, 10 + 90 * column, 10 + 90 * row, 80, 80);
            }
        }
    }

    ~KnobsPage() override
    {
        // A component does not own its look. Dropping the pointers here, while the looks are still
        // alive, keeps the teardown independent of the order in which the members are declared.
        for (auto& knob : knobs)
            knob.setLookAndFeel (nullptr);
    }

private:
    // Declared before the knobs that point to them, so the looks are destroyed after the knobs.
    LookAndFeelInvertedSlider invertedLook;
    LookAndFeelGRSlider grLook;
    std::array<juce::Slider, 20> knobs;
};

//==============================================================================
class ControlsPage : public GalleryPage
{
public:
    explicit ControlsPage (float uiScale)
        : GalleryPage (uiScale)
    {
        setSize (scaled (460), scaled (260));

        for (auto* box : { &combo, &disabledCombo })
        {
            // Item ids count up from 1, because a combo box uses 0 for "nothing selected". Id 3 on
            // the next line is therefore "12 inch".
            box->addItemList ({ "7 inch", "10 inch", "12 inch" }, 1);
            box->setSelectedId (3, juce::dontSendNotification);
        }

        // Disabled after the selection is made, so that the box shows a chosen item in its
        // inactive colours.
        disabledCombo.setEnabled (false);
        place (combo, 10, 10, 140, 26);
        place (disabledCombo, 160, 10, 140, 26);

        plainLabel.setText ("Plain label", juce::dontSendNotification);
        editableLabel.setText ("Editable label", juce::dontSendNotification);
        editableLabel.setEditable (true);
        disabledLabel.setText ("Disabled editable", juce::dontSendNotification);
        // Editable and disabled together, to set it apart from the plain label, which is enabled
        // but cannot be edited.
        disabledLabel.setEditable (true);
        disabledLabel.setEnabled (false);
        place (plainLabel, 10, 50, 140, 26);
        place (editableLabel, 160, 50, 140, 26);
        place (disabledLabel, 310, 50, 140, 26);

        // Bound to parameters, as an editor binds them, so the text boxes show their texts.
        for (auto* slider : { &knob, &linear, &bar })
            slider->scale = scale;

        knob.setName ("Level");
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        // The text box size is in real pixels, so it is scaled by hand here, while the bounds
        // given to place are not.
        knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, scaled (70), scaled (25));
        knob.setParameter (&level, 0);
        place (knob, 10, 90, 110, 110);

        linear.setSliderStyle (juce::Slider::LinearHorizontal);
        linear.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        linear.setParameter (&position, 1);
        place (linear, 140, 100, 300, 30);

        bar.setSliderStyle (juce::Slider::LinearBar);
        bar.setTextBoxStyle (juce::Slider::TextBoxLeft, false, scaled (60), scaled (24));
        bar.setParameter (&trim, 2);
        place (bar, 140, 150, 300, 24);

        // The last argument is the position at which the tab is inserted, so 0 and 1 keep the
        // order in which they are written.
        tabs.addTab ("Lathe", juce::Colour (Palette::darkGrey), 0);
        tabs.addTab ("Inspection", juce::Colour (Palette::darkGrey), 1);
        tabs.setCurrentTabIndex (0);
        place (tabs, 140, 190, 300, 30);
    }

private:
    juce::ComboBox combo, disabledCombo;
    juce::Label plainLabel, editableLabel, disabledLabel;
    // The sliders are given the addresses of these parameters, so they are declared before the
    // sliders and outlive them on destruction.
    Parameter level { "Level", "Level", "%", 0.0, 100.0, 60.0, 1 };
    Parameter position { "Position", "Position", "%", 0.0, 100.0, 30.0, 1 };
    Parameter trim { "Trim", "Trim", "dB", -12.0, 12.0, -3.0, 1 };
    BetterSlider knob, linear, bar;
    juce::TabbedButtonBar tabs { juce::TabbedButtonBar::TabsAtTop };
};

//==============================================================================
/** A popup menu's background and items, painted straight through the look. */
class MenuPage : public GalleryPage
{
public:
    explicit MenuPage (float uiScale)
        : GalleryPage (uiScale)
    {
        // The menu's height comes from the look, so it is summed up rather than fixed. The 40 is a
        // border of 20 above and below, as the width of 260 is 20 + 220 + 20.
        setSize (scaled (260), scaled (40) + totalHeight());
    }

    void paint (juce::Graphics& g) override
    {
        GalleryPage::paint (g);

        const auto width = scaled (220);
        const juce::Rectangle<int> menuArea (scaled (20), scaled (20), width, totalHeight());

        {
            // The background is drawn from the origin, so the origin is moved to the menu's
            // corner. The block ends the saved state before the items are drawn, since their areas
            // are in page coordinates and would otherwise be shifted twice.
            const juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (menuArea.getPosition());
            look.drawPopupMenuBackground (g, menuArea.getWidth(), menuArea.getHeight());
        }

        // Each item is put directly below the one before. The heights come from the same function
        // that totalHeight sums, so the last item ends exactly at the bottom of the background.
        auto y = menuArea.getY();

        for (const auto& item : items())
        {
            const auto height = itemHeight (item);
            // The two null pointers stand for no icon and no text colour of the item's own.
            look.drawPopupMenuItem (g, { menuArea.getX(), y, width, height }, item.separator, item.active, item.highlighted, item.ticked, item.subMenu, item.text, item.shortcut, nullptr, nullptr);
            y += height;
        }
    }

private:
    struct Item
    {
        const char* text;
        // The initialisers in items() fill these in order, so a row may stop early and take the
        // defaults for the rest: { "Ticked item", false, true, false, true } is active, not
        // highlighted and ticked. Reordering the fields would silently change those rows.
        bool separator = false, active = true, highlighted = false, ticked = false, subMenu = false;
        const char* shortcut = "";
    };

    static std::vector<Item> items()
    {
        return { { "Save As New Preset...", false, true, false, false, false, "Ctrl+S" },
                 { "Highlighted item", false, true, true },
                 { "Inactive item", false, false },
                 { "Inactive highlighted", false, false, true },
                 { "", true },
                 { "Ticked item", false, true, false, true },
                 { "Sub-menu", false, true, false, false, true } };
    }

    int itemHeight (const Item& item)
    {
        int width = 0, height = 0;
        // The 0 prescribes no standard height, which leaves the height to the look. The width is
        // reported too but not used, because the page draws its items at a fixed width.
        look.getIdealPopupMenuItemSize (item.text, item.separator, 0, width, height);
        return height;
    }

    int totalHeight()
    {
        int total = 0;

        // Adds up the same list that paint walks through, so an item added to items() also
        // enlarges the page.
        for (const auto& item : items())
            total += itemHeight (item);

        return total;
    }
};

//==============================================================================
class ToolkitPanelsPage : public GalleryPage
{
public:
    explicit ToolkitPanelsPage (float uiScale)
        : GalleryPage (uiScale)
    {
        setSize (scaled (420), scaled (140));
    }

    void paint (juce::Graphics& g) override
    {
        GalleryPage::paint (g);

        for (int i = 0; i < 2; ++i)
        {
            // Restores the origin after each box. Without it the second move would add to the
            // first, and the right box would start at 225, 20 instead of 215, 10.
            const juce::Graphics::ScopedSaveState state (g);
            g.setOrigin ({ scaled ((float) (10 + 205 * i)), scaled (10) });
            // The boxes differ only in the last argument, which is true for the left one.
            look.drawBevelBox (g, 0, 0, scaled (195), scaled (120), i == 0);
        }
    }
};

//==============================================================================
/** The ten typeface slots and the icon glyphs that the product uses. */
class TypePage : public GalleryPage
{
public:
    explicit TypePage (float uiScale)
        : GalleryPage (uiScale)
    {
        setSize (scaled (520), scaled (420));
    }

    void paint (juce::Graphics& g) override
    {
        GalleryPage::paint (g);
        g.setColour (juce::Colour (Palette::white));

        // Indexed by slot number in the loop below, so there has to be a name for every slot up to
        // numSlots, in the order of the slots.
        const char* slotNames[] = { "Light", "Light Italic", "Regular", "Italic", "Semibold", "Semibold Italic", "Bold", "Bold Italic", "ExtraBold (bold data)", "ExtraBold Italic (bold italic data)" };
        auto& registry = FontRegistry::getInstance();

        for (int slot = 0; slot < FontRegistry::numSlots; ++slot)
        {
            // The typeface is taken from the registry by slot and only then given a height, so a
            // style is chosen by its own typeface and not by bold or italic flags.
            g.setFont (juce::Font (registry.getTypeface ((FontRegistry::Slot) slot)).withHeight (17.0f * scale));
            g.drawText (juce::String (slotNames[slot]) + ": Lacquer 33 1/3 RPM",
                        scaled (10),
                        scaled ((float) (10 + 26 * slot)),
                        scaled (500),
                        scaled (24),
                        juce::Justification::centredLeft);
        }

        const int codePoints[] = { 0xf004, 0xf00c, 0xf00d, 0xf013, 0xf021, 0xf041, 0xf048, 0xf051, 0xf053, 0xf054, 0xf060, 0xf061, 0xf062, 0xf063, 0xf067, 0xf072, 0xf07c, 0xf099, 0xf09a, 0xf0ac, 0xf0ad, 0xf0c7, 0xf0d7, 0xf0d8, 0xf0e7, 0xf10c, 0xf111, 0xf128, 0xf12a, 0xf13e, 0xf188, 0xf1f8, 0xf27e };

        for (size_t i = 0; i < std::size (codePoints); ++i)
        {
            // Wraps after 17 glyphs: index 20 gives column 3 and row 1, hence x = 100 and y = 324
            // before scaling. The last column ends at 518 of 520, and the height has room for four
            // such rows.
            const auto column = (int) i % 17, row = (int) i / 17;
            drawIconGlyph (g, codePoints[i], 20.0f * scale, juce::Rectangle<int> (scaled ((float) (10 + 30 * column)), scaled ((float) (290 + 34 * row)), scaled (28), scaled (28)).toFloat());
        }
    }
};

//==============================================================================
class PalettePage : public GalleryPage
{
public:
    explicit PalettePage (float uiScale)
        : GalleryPage (uiScale)
    {
        setSize (scaled (520), scaled (160));
    }

    void paint (juce::Graphics& g) override
    {
        // Fills with the palette's own colour in place of the base page's background. The darkGrey
        // swatch therefore merges with it and is recognised by its name alone.
        g.fillAll (juce::Colour (Palette::darkGrey));

        const std::pair<const char*, juce::uint32> colours[] = {
            { "white", Palette::white }, { "black", Palette::black }, { "darkGrey", Palette::darkGrey }, { "grey", Palette::grey }, { "lightBlue", Palette::lightBlue }, { "blue", Palette::blue }, { "orange", Palette::orange }, { "pink", Palette::pink }, { "red", Palette::red }, { "lavender", Palette::lavender }, { "nearBlack", Palette::nearBlack }, { "whiteMuted", Palette::whiteMuted }
        };

        g.setFont (FontRegistry::getRegularFont (11.0f * scale));

        for (size_t i = 0; i < std::size (colours); ++i)
        {
            // Twelve swatches with a pitch of 42 end at 10 + 42 * 11 + 38 = 510 of 520. A
            // thirteenth would run over the edge, so it needs a wider page or a second row.
            const juce::Rectangle<int> swatch (scaled ((float) (10 + 42 * (int) i)), scaled (10), scaled (38), scaled (38));
            g.setColour (juce::Colour (colours[i].second));
            g.fillRect (swatch);
            g.setColour (juce::Colour (Palette::grey));
            // The name goes into a strip as wide as the swatch. Fitted text is squeezed to stay on
            // its single line, which the longer names may need.
            g.drawFittedText (colours[i].first, swatch.withY (swatch.getBottom()).withHeight (scaled (16)), juce::Justification::centred, 1);
        }

        const ColourRamp* ramps[] = { &Palette::rampLightBlue, &Palette::rampDarkToOrange };

        for (int r = 0; r < 2; ++r)
        {
            const auto top = scaled ((float) (80 + 34 * r));

            // Draws the ramp in columns one pixel wide, so a larger page samples it more finely.
            // The position starts at 0 and stops just short of 1: with 500 columns the last is 499
            // / 500 = 0.998.
            for (int x = 0; x < scaled (500); ++x)
            {
                g.setColour (ramps[r]->colourAt ((float) x / (float) scaled (500)));
                g.fillRect (scaled (10) + x, top, 1, scaled (28));
            }
        }
    }
};

//==============================================================================
/** The generated images: the LED strip of the page's scale and the two knob textures. */
class ImagesPage : public GalleryPage
{
public:
    explicit ImagesPage (float uiScale)
        : GalleryPage (uiScale)
    {
        // Only the left border is scaled, because the images are shown at fixed pixel sizes. The
        // sum follows the layout in paint: 50 for the strip, a gap of 20, 400 for the noise, a gap
        // of 10, 200 for the cap and a border of 10.
        setSize (scaled (10) + 50 + 20 + 400 + 10 + 200 + 10, 420);
    }

    void paint (juce::Graphics& g) override
    {
        GalleryPage::paint (g);

        // The limits lie between the scales the strips are made for: 1.0 takes the first, 1.25 the
        // second and 1.5 the third. A scale of exactly 1.1 already takes the second.
        const auto* name = scale < 1.1f ? "led100_png" : scale < 1.4f ? "led125_png"
                                                                      : "led150_png";
        int size = 0;
        const auto* data = BinaryData::getNamedResource (name, size);
        // The cache keeps the decoded image, so repeated painting need not decode the data each
        // time.
        const auto led = juce::ImageCache::getFromMemory (data, size);
        g.drawImageAt (led, scaled (10), 10);

        const auto noise = juce::ImageCache::getFromMemory (BinaryData::Knob_Noise_png, BinaryData::Knob_Noise_pngSize);
        // Stretched to the 400-pixel square, whereas the strip and the cap are drawn at their own
        // size.
        g.drawImage (noise, juce::Rectangle<int> (scaled (10) + 70, 10, 400, 400).toFloat());

        const auto cap = juce::ImageCache::getFromMemory (BinaryData::Knob_Metallic_Highlight_png, BinaryData::Knob_Metallic_Highlight_pngSize);
        g.drawImageAt (cap, scaled (10) + 480, 10);
    }
};

template <typename Page>
GalleryEntry entry (const char* name)
{
    // The lambda captures nothing and builds a new page on each call, which the caller then owns.
    // Its return type is spelled out so that the pointer to the page converts to one to a
    // component.
    return { name, [] (float scale) -> std::unique_ptr<juce::Component>
             { return std::make_unique<Page> (scale); } };
}
} // namespace

std::vector<GalleryEntry> getToolkitGalleryEntries()
{
    // The page classes are local to this source file, so this list is the way by which other code
    // reaches them.
    return { entry<ButtonsPage> ("toolkit-buttons"),
             entry<KnobsPage> ("toolkit-knobs"),
             entry<ControlsPage> ("toolkit-controls"),
             entry<MenuPage> ("toolkit-menu"),
             entry<ToolkitPanelsPage> ("toolkit-panels"),
             entry<TypePage> ("toolkit-type"),
             entry<PalettePage> ("toolkit-palette"),
             entry<ImagesPage> ("toolkit-images") };
}

#include "GalleryPage.h"
#include "WindowPictures.h"

#include "BinaryData.h"
#include "common/TemporaryHome.h"
#include "gui/shell/editor/QuendrelLabsEditor.h"
#include "gui/shell/overlays/AddUserPresetOverlay.h"
#include "gui/shell/overlays/DynamicHelpOverlay.h"
#include "gui/shell/settings/SettingsOverlay.h"
#include "gui/toolkit/fonts/FontRegistry.h"
#include "processor/QvnCorvantaVmAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
/** A menu laid out as its look lays a popup out: its items' ideal sizes, one below the other. */
struct MenuPicture
{
    MenuPicture (juce::LookAndFeel& menuLook, const juce::PopupMenu& menuToDraw, int itemHeight = 0)
        : look (menuLook)
        , menu (menuToDraw)
        , standardItemHeight (itemHeight)
    {
        for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
        {
            const auto size = measure (items.getItem());
            width = juce::jmax (width, size.x);
            height += size.y;
        }
    }

    /** Draws the menu with its top left at origin, width wide (at least its own width). */
    void draw (juce::Graphics& g, juce::Point<int> origin, int drawnWidth, int tickedId, int highlightedId) const
    {
        drawnWidth = juce::jmax (drawnWidth, width);

        {
            const juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (origin);
            g.reduceClipRegion (0, 0, drawnWidth, height);
            look.drawPopupMenuBackground (g, drawnWidth, height);
        }

        auto y = origin.y;

        for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
        {
            const auto& item = items.getItem();
            const auto itemHeight = measure (item).y;
            look.drawPopupMenuItem (g, { origin.x, y, drawnWidth, itemHeight }, item.isSeparator, item.isEnabled, item.itemID != 0 && item.itemID == highlightedId, item.isTicked || (item.itemID != 0 && item.itemID == tickedId), false, item.text, {}, nullptr, nullptr);
            y += itemHeight;
        }
    }

    juce::Point<int> measure (const juce::PopupMenu::Item& item) const
    {
        int itemWidth = 0, itemHeight = 0;
        look.getIdealPopupMenuItemSize (item.text, item.isSeparator, standardItemHeight, itemWidth, itemHeight);
        return { itemWidth, itemHeight };
    }

    juce::LookAndFeel& look;
    const juce::PopupMenu& menu;
    const int standardItemHeight;
    int width = 0, height = 0;
};

/** The editor base as a product shows it, on the product's processor, at the product's base
    size: its clock stopped and the curtain gone, so the picture is the same every time. Each
    state is reached through the tick, as the editor reaches it.
*/
class GalleryEditor : public QuendrelLabsEditor
{
public:
    // The product's editor: 1096 x 664 below the toolbar at scale 1.0.
    static constexpr int productBodyWidth = 1096, productBodyHeight = 664;

    GalleryEditor (QuendrelLabsAudioProcessor& processorToShow, float uiScale)
        : QuendrelLabsEditor (processorToShow)
    {
        timerThread.stopThread (clockStopWaitMs);
        baseWidth = productBodyWidth;
        baseHeight = productBodyHeight;
        setUiScale (uiScale);

        while (getTickCount() < 4)
            timerTick();
    }

    /** The update banner, as a day after the last one. */
    void offerUpdate (const juce::String& version)
    {
        labsProcessor.getGlobalSettings().getParameter (GlobalParamList::showUpdateNotifications).setValue (1.0, true);
        updateAvailable = true;
        latestVersion = version;
        popupCounter = popupTestTick - 1;
        timerTick();
    }

    /** The latency banner; its text depends on the plug-in format. */
    void changeLatency()
    {
        labsProcessor.prepareToPlay (48000.0, 512);
        labsProcessor.requestLatency (labsProcessor.getLatencySamples() == 512 ? 1024 : 512);
        timerTick();
    }

    void showStateB()
    {
        paramController.copyAToB();
        paramController.switchToB();
        timerTick();
    }

    /** A value changed from the editor: something to undo and a preset that differs. */
    void changeAValue()
    {
        paramController.setParameterFromEditor (0, 0.8f);
        timerTick();
    }

    /** A user preset stored in the first user slot, and selected. */
    void storeUserPreset (const juce::String& name)
    {
        paramController.storeUserPreset (paramController.getManager().getFactoryPresetCount(), name);
        timerTick();
    }

    /** The help toggle clicked on: it opens the hover help over the editor. */
    void switchHelpOn()
    {
        helpButton.setToggleState (true, juce::sendNotificationSync);
        timerTick();
    }

    void openSettingsPage() { openSettings(); }

    juce::PopupMenu createContextMenu()
    {
        juce::PopupMenu menu;
        addContextMenuItems (menu);
        return menu;
    }

    juce::Rectangle<int> getUndoButtonBounds() const { return undoButton.getBounds(); }
    juce::Rectangle<int> getPresetBoxBounds() const { return presetBox.getBounds(); }
    juce::String getUndoTooltip() { return undoButton.getTooltip(); }
    LookAndFeelToolbar& getToolbarLook() noexcept { return toolbarLook; }
    PresetComboBox& getPresetBox() noexcept { return presetBox; }
};

/** The product's processor as the given plug-in format makes it. */
std::unique_ptr<QvnCorvantaVmAudioProcessor> makeProcessor (juce::AudioProcessor::WrapperType format)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (format);
    auto processor = std::make_unique<QvnCorvantaVmAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

/** The editor on a processor of its own, with the settings in a folder of the page's own, so
    drawing the gallery leaves the user's settings alone.
*/
class EditorPage : public GalleryPage
{
public:
    explicit EditorPage (float uiScale, juce::AudioProcessor::WrapperType format = juce::AudioProcessor::wrapperType_Undefined)
        : GalleryPage (uiScale)
        , processor (makeProcessor (format))
        , editor (*processor, uiScale)
    {
        addAndMakeVisible (editor);
        setSize (editor.getWidth(), editor.getHeight());
    }

    ~EditorPage() override
    {
        WindowPictures::closeMenusAndMessageBoxes();
        removeChildComponent (&editor);
    }

protected:
    TemporaryHome home; // first: the processor reads its settings from it
    std::unique_ptr<QvnCorvantaVmAudioProcessor> processor;
    GalleryEditor editor;
};

/** The toolbar with state B active, so the other toggles show. */
class EditorStateBPage : public EditorPage
{
public:
    explicit EditorStateBPage (float uiScale)
        : EditorPage (uiScale)
    {
        editor.showStateB();
    }
};

/** The update banner across the toolbar. */
class EditorBannerPage : public EditorPage
{
public:
    explicit EditorBannerPage (float uiScale)
        : EditorPage (uiScale)
    {
        editor.offerUpdate ("1.0.6");
    }
};

/** The latency banner: the restart text of the hosts that take a new latency only at the next
    prepare, or the short one of VST2 and VST3.
*/
template <juce::AudioProcessor::WrapperType format>
class EditorLatencyPage : public EditorPage
{
public:
    explicit EditorLatencyPage (float uiScale)
        : EditorPage (uiScale, format)
    {
        editor.changeLatency();
    }
};

/** After a change: undo is enabled and its tooltip, in the toolbar's look, tells what it
    would undo.
*/
class EditorEditedPage : public EditorPage
{
public:
    explicit EditorEditedPage (float uiScale)
        : EditorPage (uiScale)
    {
        editor.changeAValue();
    }

    void paintOverChildren (juce::Graphics& g) override
    {
        auto& toolbarLook = editor.getToolbarLook();
        const auto tip = editor.getUndoTooltip();
        const auto anchor = editor.getUndoButtonBounds().getBottomLeft() + juce::Point<int> (scaled (4), scaled (12));
        const auto area = toolbarLook.getTooltipBounds (tip, anchor, getLocalBounds());

        const juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (area.getPosition());
        g.reduceClipRegion (0, 0, area.getWidth(), area.getHeight());
        toolbarLook.drawTooltip (g, tip, area.getWidth(), area.getHeight());
    }
};

/** The list of preset slots as it drops from the box: the factory slots, a separator, the
    user slots, only the stored one enabled and selected.
*/
class EditorPresetListPage : public EditorPage
{
public:
    explicit EditorPresetListPage (float uiScale)
        : EditorPage (uiScale)
    {
        editor.storeUserPreset ("Warm Master");
    }

    void paintOverChildren (juce::Graphics& g) override
    {
        auto& box = editor.getPresetBox();
        const MenuPicture list (editor.getToolbarLook(), *box.getRootMenu(), box.getHeight());
        list.draw (g, box.getBounds().getBottomLeft(), box.getWidth(), box.getSelectedId(), 0);
    }
};

/** The toolbar's help regions outlined and named, with the bubble the hover help shows below
    the preset region.
*/
class EditorHelpPage : public EditorPage
{
public:
    explicit EditorHelpPage (float uiScale)
        : EditorPage (uiScale)
        , help (processor->getProductInfo().name)
    {
        editor.registerHelpRegions (help);

        HelpSources sources;
        sources.loadResources (BinaryData::getNamedResource);

        const auto& shown = help.getRegions().getReference (1);
        showHelpTip (tip, sources, shown.key, shown.side, shown.area);
    }

    void paintOverChildren (juce::Graphics& g) override
    {
        const auto font = FontRegistry::getRegularFont (11.0f * scale);
        const auto lineHeight = scaled (14);
        g.setFont (font);

        // Each name whole, under its region: on the first line below it that the names
        // left of it leave free.
        auto regions = help.getRegions();
        std::sort (regions.begin(), regions.end(), [] (const HelpRegion& a, const HelpRegion& b)
                   { return a.area.getX() < b.area.getX(); });
        juce::Array<int> lineEnds;

        for (const auto& region : regions)
        {
            g.setColour (juce::Colour (0xffffa500));
            g.drawRect (region.area, juce::jmax (1, scaled (1)));

            const auto width = (int) std::ceil (font.getStringWidthFloat (region.key)) + 1;
            const auto x = juce::jmin (region.area.getX(), getWidth() - width);
            int line = 0;

            while (line < lineEnds.size() && lineEnds[line] > x)
                ++line;

            lineEnds.set (line, x + width + scaled (4));
            g.setColour (juce::Colours::white);
            g.drawText (region.key, x, region.area.getBottom() + line * lineHeight, width, lineHeight, juce::Justification::centredLeft, false);
        }
    }

private:
    DynamicHelpOverlay help;
    DynamicHelpTip tip;
};

/** The help toggle switched on: the hover help lies over the editor, waiting for the pointer. */
class EditorHelpOnPage : public EditorPage
{
public:
    explicit EditorHelpOnPage (float uiScale)
        : EditorPage (uiScale)
    {
        editor.switchHelpOn();
    }
};

/** The right-click menu as the editor opens it at the pointer. On a screen too small for it
    (too short for one column, too narrow for two) the menu scrolls: an item down the list is
    shown, with the arrows above and below.
*/
template <bool smallScreen>
class EditorContextMenuPage : public EditorPage
{
public:
    explicit EditorContextMenuPage (float uiScale)
        : EditorPage (uiScale)
    {
        if (smallScreen)
            setSize (getWidth(), editor.getToolbarHeight() + scaled (90));

        screen.setInterceptsMouseClicks (false, false);
        screen.setBounds (smallScreen ? juce::Rectangle<int> (scaled (380), 0, scaled (300), getHeight()) : getLocalBounds());
        addAndMakeVisible (screen);

        // The page stands in for the screen: its coordinates are the screen's.
        const juce::Rectangle<int> pointer (scaled (420), smallScreen ? scaled (40) : scaled (160), 0, 0);
        auto options = juce::PopupMenu::Options().withParentComponent (&screen).withTargetScreenArea (pointer);

        if (smallScreen)
            options = options.withItemThatMustBeVisible (QuendrelLabsEditor::renameInstance);

        editor.createContextMenu().showMenuAsync (options, [] (int) {});
    }

    ~EditorContextMenuPage() override
    {
        WindowPictures::closeMenusAndMessageBoxes();
    }

private:
    juce::Component screen; // the part of the screen the menu may use
};

/** Pictures of whole desktop windows that the editor opens, on the desktop's grey. */
class EditorWindowsPage : public EditorPage
{
public:
    using EditorPage::EditorPage;

protected:
    /** Shows the pictures in place of the editor. */
    void showPictures()
    {
        editor.setVisible (false);
        addAndMakeVisible (pictures);
        setSize (pictures.getWidth(), pictures.getHeight());
    }

    WindowPictures::Strip pictures { juce::Colour (0xff5a5a5a), 20 };
};

/** A dialog as one window: its title bar, its close button and the page inside. */
template <int command>
class EditorDialogPage : public EditorWindowsPage
{
public:
    explicit EditorDialogPage (float uiScale)
        : EditorWindowsPage (uiScale)
    {
        if (command == QuendrelLabsEditor::addUserPreset)
        {
            editor.performAction (command);

            if (auto* page = dynamic_cast<AddUserPresetOverlay*> (editor.getDialogPage()))
            {
                page->nameField.setText ("Warm Master", false);
                page->textEditorTextChanged (page->nameField);
            }
        }
        else
        {
            editor.openSettingsPage();
        }

        if (auto* dialog = editor.getDialog())
            pictures.add (WindowPictures::take (*dialog));

        showPictures();
    }
};

/** The message boxes of the settings page, each as it opens: a notice and a question. */
class MessageBoxesPage : public EditorWindowsPage
{
public:
    explicit MessageBoxesPage (float uiScale)
        : EditorWindowsPage (uiScale)
    {
        editor.openSettingsPage();

        if (auto* page = dynamic_cast<SettingsOverlay*> (editor.getDialogPage()))
        {
            page->oldStepToggle.setToggleState (true, juce::sendNotificationSync);
            addNewestBox();
            page->deleteLocalData();
            addNewestBox();
        }

        showPictures();
    }

private:
    void addNewestBox()
    {
        if (auto* box = dynamic_cast<juce::AlertWindow*> (WindowPictures::getNewestModal()))
            pictures.add (WindowPictures::take (*box));

        WindowPictures::closeMenusAndMessageBoxes();
    }
};

/** The preset menu with every item available but "Delete", painted through the box's look. */
class PresetMenuPage : public GalleryPage
{
public:
    explicit PresetMenuPage (float uiScale)
        : GalleryPage (uiScale)
    {
        box.setScale (uiScale);
        box.resetEnabled = box.hasUserSlots = box.revertDefaultEnabled = true;
        menu = box.createPresetMenu();

        const MenuPicture picture (box.menuLook, menu);
        menuWidth = picture.width + scaled (20);
        setSize (menuWidth + scaled (20), picture.height + scaled (20));
    }

    void paint (juce::Graphics& g) override
    {
        GalleryPage::paint (g);
        const MenuPicture picture (box.menuLook, menu);
        picture.draw (g, { scaled (10), scaled (10) }, menuWidth, 0, PresetComboBox::saveAsNewUserPreset);
    }

private:
    PresetComboBox box;
    juce::PopupMenu menu;
    int menuWidth = 0;
};
} // namespace

std::vector<GalleryEntry> getEditorGalleryEntries()
{
    return { makeGalleryEntry<EditorPage> ("editor-toolbar"),
             makeGalleryEntry<EditorStateBPage> ("editor-toolbar-b"),
             makeGalleryEntry<EditorEditedPage> ("editor-toolbar-edited"),
             makeGalleryEntry<EditorBannerPage> ("editor-banner"),
             makeGalleryEntry<EditorLatencyPage<juce::AudioProcessor::wrapperType_Undefined>> ("editor-latency"),
             makeGalleryEntry<EditorLatencyPage<juce::AudioProcessor::wrapperType_VST3>> ("editor-latency-short"),
             makeGalleryEntry<EditorPresetListPage> ("editor-preset-list"),
             makeGalleryEntry<EditorHelpPage> ("editor-help-regions"),
             makeGalleryEntry<EditorHelpOnPage> ("editor-help-on"),
             makeGalleryEntry<EditorContextMenuPage<false>> ("editor-context-menu"),
             makeGalleryEntry<EditorContextMenuPage<true>> ("editor-context-menu-scrolling"),
             makeGalleryEntry<PresetMenuPage> ("editor-preset-menu"),
             makeGalleryEntry<EditorDialogPage<QuendrelLabsEditor::addUserPreset>> ("dialog-create-preset"),
             makeGalleryEntry<EditorDialogPage<0>> ("dialog-settings"),
             makeGalleryEntry<MessageBoxesPage> ("message-boxes") };
}

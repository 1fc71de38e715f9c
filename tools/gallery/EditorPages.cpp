#include "GalleryPage.h"

#include "BinaryData.h"
#include "common/TemporaryHome.h"
#include "gui/shell/editor/QuendrelLabsEditor.h"
#include "gui/shell/overlays/DynamicHelpOverlay.h"
#include "processor/QvnCorvantaVmAudioProcessor.h"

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

/** The editor base as a product shows it, on the product's processor: a body as wide as the
    product's, its clock stopped and the curtain gone, so the picture is the same every time.
    Each state is reached through the tick, as the editor reaches it.
*/
class GalleryEditor : public QuendrelLabsEditor
{
public:
    GalleryEditor (QuendrelLabsAudioProcessor& processorToShow, float uiScale, int bodyWidth)
        : QuendrelLabsEditor (processorToShow)
    {
        timerThread.stopThread (clockStopWaitMs);
        baseWidth = bodyWidth;
        baseHeight = 40;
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

    /** The latency banner of a host that takes a new latency only at the next prepare. */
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

    juce::Rectangle<int> getUndoButtonBounds() const { return undoButton.getBounds(); }
    juce::Rectangle<int> getPresetBoxBounds() const { return presetBox.getBounds(); }
    juce::String getUndoTooltip() { return undoButton.getTooltip(); }
    LookAndFeelToolbar& getToolbarLook() noexcept { return toolbarLook; }
    PresetComboBox& getPresetBox() noexcept { return presetBox; }
};

/** The editor on a processor of its own, with the settings in a folder of the page's own, so
    drawing the gallery leaves the user's settings alone. Room below the editor is for what
    opens from its toolbar.
*/
class EditorPage : public GalleryPage
{
public:
    static constexpr int productBodyWidth = 620;

    explicit EditorPage (float uiScale, int bodyWidth = productBodyWidth)
        : GalleryPage (uiScale)
        , editor (processor, uiScale, bodyWidth)
    {
        addAndMakeVisible (editor);
        setSize (editor.getWidth(), editor.getHeight());
    }

    ~EditorPage() override { removeChildComponent (&editor); }

protected:
    void addRoomBelow (int nominalHeight) { setSize (getWidth(), editor.getBottom() + scaled ((float) nominalHeight)); }

    TemporaryHome home; // first: the processor reads its settings from it
    QvnCorvantaVmAudioProcessor processor;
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

/** The latency banner with the restart text, its longest. */
class EditorLatencyPage : public EditorPage
{
public:
    explicit EditorLatencyPage (float uiScale)
        : EditorPage (uiScale)
    {
        editor.changeLatency();
    }
};

/** A narrow editor after a change: the preset box takes the space left, undo is enabled and
    its tooltip, in the toolbar's look, tells what it would undo.
*/
class EditorEditedPage : public EditorPage
{
public:
    explicit EditorEditedPage (float uiScale)
        : EditorPage (uiScale, 400)
    {
        editor.changeAValue();
        addRoomBelow (40);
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

        const MenuPicture list (editor.getToolbarLook(), *editor.getPresetBox().getRootMenu(), editor.getPresetBoxBounds().getHeight());
        setSize (getWidth(), editor.getBottom() + list.height + scaled (10));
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
        , help (processor.getProductInfo().name)
    {
        addRoomBelow (150);
        editor.registerHelpRegions (help);

        HelpSources sources;
        sources.loadResources (BinaryData::getNamedResource);

        const auto& shown = help.getRegions().getReference (1);
        const auto entry = sources.lookUp (shown.key);
        tip.setScale (uiScale);
        tip.setContent (entry.title, entry.description, shown.side, shown.area);

        const auto placement = DynamicHelpOverlay::positionTip (shown.area, shown.side, tip.getBubbleSize(), uiScale, { getLocalBounds() });
        tip.setDisplayOffset (placement.displayOffset);
        tip.setBounds (placement.bubble.expanded (DynamicHelpTip::getWindowMargin (uiScale)));
        tip.getDescriptionBox().setVisible (true);
        addAndMakeVisible (tip);
    }

    void paintOverChildren (juce::Graphics& g) override
    {
        g.setFont (11.0f * scale);

        for (const auto& region : help.getRegions())
        {
            g.setColour (juce::Colour (0xffffa500));
            g.drawRect (region.area, juce::jmax (1, scaled (1)));
            g.setColour (juce::Colours::white);
            g.drawText (region.key, region.area.translated (0, region.area.getHeight()).withHeight (scaled (14)), juce::Justification::centredLeft, false);
        }
    }

private:
    DynamicHelpOverlay help;
    DynamicHelpTip tip;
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
             makeGalleryEntry<EditorLatencyPage> ("editor-latency"),
             makeGalleryEntry<EditorPresetListPage> ("editor-preset-list"),
             makeGalleryEntry<EditorHelpPage> ("editor-help-regions"),
             makeGalleryEntry<PresetMenuPage> ("editor-preset-menu") };
}

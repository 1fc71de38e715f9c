#include "GalleryPage.h"

#include "common/TemporaryHome.h"
#include "gui/shell/editor/QuendrelLabsEditor.h"
#include "processor/QvnCorvantaVmAudioProcessor.h"

namespace
{
/** The editor base as a product shows it, on the product's processor: a body as wide as the
    product's, its clock stopped and the curtain gone, so the picture is the same every time.
*/
class GalleryEditor : public QuendrelLabsEditor
{
public:
    GalleryEditor (QuendrelLabsAudioProcessor& processorToShow, float uiScale)
        : QuendrelLabsEditor (processorToShow)
    {
        timerThread.stopThread (clockStopWaitMs);
        baseWidth = 620;
        baseHeight = 40;
        setUiScale (uiScale);

        while (getTickCount() < 4)
            timerTick();
    }

    /** The update banner through the tick, as a day after the last one. */
    void offerUpdate (const juce::String& version)
    {
        labsProcessor.getGlobalSettings().getParameter (GlobalParamList::showUpdateNotifications).setValue (1.0, true);
        updateAvailable = true;
        latestVersion = version;
        popupCounter = popupTestTick - 1;
        timerTick();
    }

    void showStateB()
    {
        paramController.copyAToB();
        paramController.switchToB();
        timerTick();
    }
};

/** The editor on a processor of its own, with the settings in a folder of the page's own, so
    drawing the gallery leaves the user's settings alone.
*/
class EditorPage : public GalleryPage
{
public:
    explicit EditorPage (float uiScale)
        : GalleryPage (uiScale)
        , editor (processor, uiScale)
    {
        addAndMakeVisible (editor);
        setSize (editor.getWidth(), editor.getHeight());
    }

    ~EditorPage() override { removeChildComponent (&editor); }

protected:
    TemporaryHome home; // first: the processor reads its settings from it
    QvnCorvantaVmAudioProcessor processor;
    GalleryEditor editor;
};

/** The toolbar with state B active and a preset changed, so the other toggles show. */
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

        int width = 0;

        for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
        {
            int itemWidth = 0, itemHeight = 0;
            const auto& item = items.getItem();
            box.menuLook.getIdealPopupMenuItemSize (item.text, item.isSeparator, 0, itemWidth, itemHeight);
            width = juce::jmax (width, itemWidth);
            height += itemHeight;
        }

        menuWidth = width + scaled (20);
        setSize (menuWidth + scaled (20), height + scaled (20));
    }

    void paint (juce::Graphics& g) override
    {
        GalleryPage::paint (g);
        auto& menuLook = box.menuLook;
        const auto origin = scaled (10);

        {
            const juce::Graphics::ScopedSaveState state (g);
            g.setOrigin ({ origin, origin });
            g.reduceClipRegion (0, 0, menuWidth, height);
            menuLook.drawPopupMenuBackground (g, menuWidth, height);
        }

        auto y = origin;

        for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
        {
            const auto& item = items.getItem();
            int itemWidth = 0, itemHeight = 0;
            menuLook.getIdealPopupMenuItemSize (item.text, item.isSeparator, 0, itemWidth, itemHeight);
            menuLook.drawPopupMenuItem (g, { origin, y, menuWidth, itemHeight }, item.isSeparator, item.isEnabled, item.itemID == PresetComboBox::saveAsNewUserPreset, item.isTicked, false, item.text, {}, nullptr, nullptr);
            y += itemHeight;
        }
    }

private:
    PresetComboBox box;
    juce::PopupMenu menu;
    int menuWidth = 0, height = 0;
};
} // namespace

std::vector<GalleryEntry> getEditorGalleryEntries()
{
    return { makeGalleryEntry<EditorPage> ("editor-toolbar"),
             makeGalleryEntry<EditorStateBPage> ("editor-toolbar-b"),
             makeGalleryEntry<EditorBannerPage> ("editor-banner"),
             makeGalleryEntry<PresetMenuPage> ("editor-preset-menu") };
}

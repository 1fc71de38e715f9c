#include "GalleryPage.h"

#include "common/TemporaryHome.h"
#include "gui/shell/editor/QuendrelLabsEditor.h"
#include "gui/shell/settings/SettingsOverlay.h"
#include "processor/QvnCorvantaVmAudioProcessor.h"

namespace
{
/** An editor whose clock is stopped, so the page shows the same every time. */
struct StillEditor : QuendrelLabsEditor
{
    StillEditor (QuendrelLabsAudioProcessor& processorToShow, float uiScale)
        : QuendrelLabsEditor (processorToShow)
    {
        timerThread.stopThread (clockStopWaitMs);
        setUiScale (uiScale);
    }
};

/** The settings page on one tab, on the product's processor in a home of its own: VST3,
    a latency at 48 kHz, and an update check three days ago that found nothing new.
*/
class SettingsTabPage : public GalleryPage
{
public:
    SettingsTabPage (float uiScale, SettingsOverlay::Tab tab)
        : GalleryPage (uiScale)
        , editor (processor, uiScale)
        , page ("SETTINGS", (int) juce::AudioProcessor::wrapperType_VST3, processor.getParamController(), editor)
    {
        auto& controller = processor.getParamController();
        controller.setSetting (QuendrelLabsEditor::Settings::lastCheckSection, QuendrelLabsEditor::Settings::versionKey, processor.getProductInfo().version);
        controller.setSetting (QuendrelLabsEditor::Settings::lastCheckSection, QuendrelLabsEditor::Settings::timeKey, juce::String (juce::Time::currentTimeMillis() - 3 * 86400000LL));

        page.setValues (0, 100, 0, true, uiScale, 3870, 48000.0, false);
        page.setScale (uiScale);
        page.showTab (tab);
        addAndMakeVisible (page);
        setSize (page.getWidth(), page.getHeight());
    }

    ~SettingsTabPage() override
    {
        page.showTab (0);
        removeChildComponent (&page);
    }

private:
    TemporaryHome home; // first: the processor reads its settings from it
    QvnCorvantaVmAudioProcessor processor;
    StillEditor editor;
    SettingsOverlay page;
};

template <SettingsOverlay::Tab tab>
struct TabPage : SettingsTabPage
{
    explicit TabPage (float uiScale)
        : SettingsTabPage (uiScale, tab)
    {
    }
};
} // namespace

std::vector<GalleryEntry> getSettingsGalleryEntries()
{
    return { makeGalleryEntry<TabPage<SettingsOverlay::slidersTab>> ("settings-sliders"),
             makeGalleryEntry<TabPage<SettingsOverlay::graphicsTab>> ("settings-graphics"),
             makeGalleryEntry<TabPage<SettingsOverlay::processingTab>> ("settings-processing"),
             makeGalleryEntry<TabPage<SettingsOverlay::localDataTab>> ("settings-local-data"),
             makeGalleryEntry<TabPage<SettingsOverlay::updatesTab>> ("settings-updates"),
             makeGalleryEntry<TabPage<SettingsOverlay::helpTab>> ("settings-help"),
             makeGalleryEntry<TabPage<SettingsOverlay::aboutTab>> ("settings-about") };
}

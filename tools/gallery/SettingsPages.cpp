#include "GalleryPage.h"

#include "common/TemporaryHome.h"
#include "gui/shell/editor/QuendrelLabsEditor.h"
#include "gui/shell/network/UpdateCheck.h"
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

/** What the last update check left behind. */
enum class LastCheck
{
    nothingNew, // three days ago, no newer version
    newerVersion, // three days ago, a newer version: the Updates tab shows its badge
    never, // as after the first start
    failed // the service did not answer
};

/** The settings page on one tab, on the product's processor in a home of its own: VST3 and a
    latency at 48 kHz.
*/
class SettingsTabPage : public GalleryPage
{
public:
    SettingsTabPage (float uiScale, SettingsOverlay::Tab tab, LastCheck lastCheck)
        : GalleryPage (uiScale)
        , editor (processor, uiScale)
        , page ("SETTINGS", (int) juce::AudioProcessor::wrapperType_VST3, processor.getParamController(), editor)
    {
        // After the editor's start-up bookkeeping, before the page reads it.
        setLastCheck (lastCheck);
        page.setValues (0, 100, 0, true, uiScale, 3870, 48000.0, false);
        page.setScale (uiScale);
        page.showTab (tab);

        if (lastCheck == LastCheck::failed)
            page.showUpdateStatus (UpdateCheck::describeFailure (AsyncUrl::Failure::errorStatus, 503));

        addAndMakeVisible (page);
        setSize (page.getWidth(), page.getHeight());
    }

    ~SettingsTabPage() override
    {
        page.showTab (0);
        removeChildComponent (&page);
    }

private:
    void setLastCheck (LastCheck lastCheck)
    {
        using Settings = QuendrelLabsEditor::Settings;
        auto& controller = processor.getParamController();
        const auto& version = processor.getProductInfo().version;
        controller.setSetting (Settings::lastCheckSection, Settings::versionKey, lastCheck == LastCheck::newerVersion ? "1.0.6" : version);

        if (lastCheck != LastCheck::never)
            controller.setSetting (Settings::lastCheckSection, Settings::timeKey, juce::String (juce::Time::currentTimeMillis() - 3 * 86400000LL));
    }

    TemporaryHome home; // first: the processor reads its settings from it
    QvnCorvantaVmAudioProcessor processor;
    StillEditor editor;
    SettingsOverlay page;
};

template <SettingsOverlay::Tab tab, LastCheck lastCheck = LastCheck::nothingNew>
struct TabPage : SettingsTabPage
{
    explicit TabPage (float uiScale)
        : SettingsTabPage (uiScale, tab, lastCheck)
    {
    }
};
} // namespace

std::vector<GalleryEntry> getSettingsGalleryEntries()
{
    using Tab = SettingsOverlay;

    return { makeGalleryEntry<TabPage<Tab::slidersTab>> ("settings-sliders"),
             makeGalleryEntry<TabPage<Tab::graphicsTab>> ("settings-graphics"),
             makeGalleryEntry<TabPage<Tab::processingTab>> ("settings-processing"),
             makeGalleryEntry<TabPage<Tab::localDataTab>> ("settings-local-data"),
             makeGalleryEntry<TabPage<Tab::updatesTab>> ("settings-updates"),
             makeGalleryEntry<TabPage<Tab::updatesTab, LastCheck::newerVersion>> ("settings-updates-available"),
             makeGalleryEntry<TabPage<Tab::updatesTab, LastCheck::never>> ("settings-updates-never-checked"),
             makeGalleryEntry<TabPage<Tab::updatesTab, LastCheck::failed>> ("settings-updates-failed"),
             makeGalleryEntry<TabPage<Tab::helpTab>> ("settings-help"),
             makeGalleryEntry<TabPage<Tab::aboutTab>> ("settings-about") };
}

#pragma once

#include "gui/shell/editor/DesktopFileChooser.h"
#include "gui/shell/overlays/WindowOverlay.h"
#include "gui/shell/package/LocalDataPackage.h"
#include "gui/toolkit/looks/overlay/LfTextEditor.h"
#include "gui/toolkit/looks/overlay/LookAndFeelOverlayCheckbox.h"
#include "gui/toolkit/looks/overlay/LookAndFeelOverlaySymbol.h"
#include "gui/toolkit/widgets/MenuMarker.h"
#include "gui/toolkit/widgets/MouseToggleButton.h"

#include <array>
#include <functional>

class LocalDataImport;
class ParamController;
class QuendrelLabsEditor;

/**
    The "SETTINGS" page: a tab strip on the left and one page of controls at a time.

    Most controls only send an action ("changeSettings_..."), and the editor applies the
    change and stores it. The page itself writes the frame rate, the two load flags of the
    AAX build and everything of the local data (export, import, delete, reveal).

    Message thread only. Nothing waits: file choices and questions come back through
    callbacks, which do nothing once the page is gone, and an import unpacks and installs on
    a thread of its own, with a progress note in place of the import note. The local data buttons stay
    disabled while one of them waits or an import runs; closing the page stops the import.
*/
class SettingsOverlay : public WindowOverlay,
                        public juce::Slider::Listener
{
public:
    enum Tab
    {
        slidersTab,
        graphicsTab,
        processingTab,
        aaxConfigTab,
        localDataTab,
        updatesTab,
        helpTab,
        aboutTab,
        numTabs
    };

    static const std::array<const char*, numTabs> settingsTabNames;

    static constexpr int baseWidth = 460, baseHeight = 360;
    static constexpr int defaultFrameRate = 25;
    static constexpr int defaultSensitivity = 100;

    /** The maker's addresses; the tutorial has none, so its link stays disabled. The product
        page is the editor's. */
    static constexpr const char* manualAddress = "https://www.quendrel-labs.example/corvanta-kvo/manual";
    static constexpr const char* tutorialAddress = "";
    static constexpr const char* bugReportAddress = "https://www.quendrel-labs.example/support/bug-report";
    static constexpr const char* facebookAddress = "https://www.quendrel-labs.example/facebook";
    static constexpr const char* twitterAddress = "https://www.quendrel-labs.example/twitter";
    static constexpr const char* supportMailbox = "support@quendrel-labs.example";

    /** The plug-in format is JUCE's wrapper type of the loaded plug-in. */
    SettingsOverlay (const juce::String& title, int pluginFormat, ParamController&, QuendrelLabsEditor&);
    ~SettingsOverlay() override;

    /** The editor's values, set without notifications, right after construction. */
    void setValues (int sliderMode, int dragSensitivity, int incrementMode, bool checkForUpdates, float uiScale, int latencySamples, double sampleRate, bool highestQuality);

    /** Shows one page; a page opened later in this process opens on it again. */
    void showTab (int index);
    int getShownTab() const noexcept { return shownTab; }

    /** The Updates page's status: an error, or what the last stored check found. */
    void showUpdateStatus (const juce::String& error);

    /** The About page's text and the Processing page's latency text. */
    void buildAboutText();

    /** Shows the Updates tab's badge while the editor knows of a newer version. */
    void refreshUpdateBadge();

    float getSelectedScale() const;
    int getDragSensitivity() const;
    int getMouseToggleState() const;
    bool isLinearDrag() const;

    void setScale (float newScale) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;

    //==============================================================================
    // The local data of the maker's folder.

    void exportLocalData();
    void importLocalData();
    void deleteLocalData();
    void revealLocalData();

    /** From the import's start until its outcome is shown. */
    bool isImporting() const noexcept { return localDataImport != nullptr; }

    /** What a file choice asks for; the answer is a file, or no file when cancelled. */
    struct FileRequest
    {
        juce::String title;
        juce::File startFolder;
        juce::String pattern;
        bool saving = false;
        juce::String fileName; // offered by a save dialog
    };

    using FileChooserFunction = std::function<void (const FileRequest&, std::function<void (const juce::File&)>)>;

    /** While it lives, every page asks this function instead of the system's file chooser. */
    class ScopedFileChooser
    {
    public:
        explicit ScopedFileChooser (FileChooserFunction);
        ~ScopedFileChooser();

    private:
        FileChooserFunction previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedFileChooser)
    };

    //==============================================================================
    // Controls, in page order; the editor reads some of them when it handles the actions.

    juce::Label continuousDragHeading, dragSensitivityHeading, mouseConfigurationHeading;
    juce::ToggleButton linearToggle { "Linear" }, velocityToggle { "Velocity" };
    juce::Slider sensitivitySlider;
    juce::ToggleButton invertToggle { "Invert Left/Right Buttons" };
    MouseToggleButton mousePicture;

    juce::Label scaleHeading, frameRateHeading;
    std::array<juce::ToggleButton, 3> scaleToggles;
    juce::Slider frameRateSlider;

    juce::Label processingHeading;
    juce::TextEditor latencyBox;
    juce::ToggleButton highestQualityToggle { "Highest quality rendering" };

    juce::Label aaxHeading;
    juce::TextEditor aaxNote, oldStepDescription, legacyIdDescription;
    juce::ToggleButton oldStepToggle { "Force old step mode" }, legacyIdToggle { "Force legacy plugin ID compatibility" };

    juce::Label localDataHeading, exportHeading, importHeading;
    juce::TextButton deleteButton, revealButton, exportButton { "Export Zip" }, importButton { "Import Zip" };
    juce::TextEditor managementNote, exportNote, importNote;

    juce::Label productUpdatesHeading, automaticLookupsHeading;
    juce::TextEditor statusBox;
    juce::TextButton checkNowButton { "Check for updates" }, downloadButton { "Download latest version" };
    juce::ToggleButton dailyCheckToggle { "Check for updates (once per day)" };

    juce::Label helpHeading;
    juce::TextButton manualButton { "User manual" }, tutorialButton { "Official video tutorial" }, bugReportButton { "Report a bug" }, supportButton { "Support" };

    juce::Label productNameLabel;
    juce::ShapeButton emblem;
    juce::TextButton websiteButton, facebookButton, twitterButton;
    juce::TextEditor aboutBox;

    std::array<juce::Component, numTabs> pages;
    juce::Component content;
    std::array<juce::ToggleButton, numTabs> tabButtons;
    MenuMarker updateBadge;

private:
    void addToPage (Tab, juce::Component&);
    void setUpHeading (Tab, juce::Label&, const juce::String& text);
    void setUpTextBox (Tab, juce::TextEditor&, const juce::String& text, bool scrolls = false);
    void setUpButton (Tab, juce::Button&, juce::LookAndFeel&, const juce::String& tooltip = {});
    void setUpSlider (juce::Slider&, double maximum, double defaultValue, const juce::String& suffix);
    void layOutLocalDataPage (int width);
    void setLatencyText();
    int length (float nominal) const noexcept;

    void checkConfigFolderAccess();
    void flagToggled (juce::ToggleButton&);

    void chooseFile (const FileRequest&, std::function<void (SettingsOverlay&, const juce::File&)> then);
    void setLocalDataBusy (bool busy);
    void showInformation (const juce::String& title, const juce::String& message);
    void startImport (const juce::File& packageFile);
    void finishImport (const LocalDataPackage::Result& imported);
    void reloadAfterImport();
    void resetAfterDelete();

    LfTextEditor textBoxLook;
    LookAndFeelOverlayCheckbox checkboxLook;
    LookAndFeelOverlaySymbol iconLook;

    const int pluginFormat;
    ParamController& paramController;
    QuendrelLabsEditor& editor;
    int latencySamples = 0;
    double sampleRate = 0.0;
    int shownTab = 0;

    DesktopFileChooser fileChooser;
    std::unique_ptr<LocalDataImport> localDataImport;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsOverlay)
};

#pragma once

#include "framework/QuendrelLabsAudioProcessor.h"
#include "gui/shell/QVNDialog.h"
#include "gui/shell/editor/Curtain.h"
#include "gui/shell/editor/PresetComboBox.h"
#include "gui/shell/network/AsyncUrl.h"
#include "gui/shell/overlays/InfoBanner.h"
#include "gui/shell/overlays/WindowOverlay.h"
#include "gui/toolkit/looks/LookAndFeelContextMenu.h"
#include "gui/toolkit/looks/overlay/LookAndFeelOverlay.h"
#include "gui/toolkit/looks/toolbar/LookAndFeelToolbar.h"
#include "gui/toolkit/looks/toolbar/LookAndFeelToolbarAB.h"
#include "gui/toolkit/looks/toolbar/LookAndFeelToolbarBA.h"
#include "gui/toolkit/looks/toolbar/LookAndFeelToolbarSymbol.h"
#include "gui/toolkit/sliders/BetterSlider.h"
#include "gui/toolkit/widgets/ClickedTextFieldFocus.h"

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

class DeleteUserPresetOverlay;
class DynamicHelpOverlay;
class OverwriteUserPresetOverlay;

/**
    The maker's editor base, from which a product's editor derives. It owns what every
    product editor shows and does the same way: the toolbar (undo and redo, the preset box
    with previous and next, the A/B toggle with its copy button, help, settings and the
    product page), the UI scale (1.0, 1.25 or 1.5) and its way to every look, control and
    page, the mouse settings of the registered sliders, one overlay, one dialog and one
    banner at a time, its own frame clock and tick, the update check, and the news (told
    once) that settings cannot be saved.

    A product editor appends its sliders to controls, sets baseWidth and baseHeight and ends
    its constructor with setUiScale (scale). Its tick does its own work and calls the base's
    last. Everything runs on the message thread but the clock thread and the request thread.

    The clock is a thread of the editor's own that posts one message per frame period and
    waits until the message has run the tick. A message reaches its editor only while the
    editor is live: editors are known by serial number, so a message left over from a
    destroyed editor never reaches another one built at the same address.
*/
class QuendrelLabsEditor : public juce::AudioProcessorEditor,
                           public juce::Slider::Listener,
                           public juce::Button::Listener,
                           public juce::TextEditor::Listener,
                           public juce::ComboBox::Listener,
                           public juce::ChangeListener,
                           public juce::KeyListener,
                           public juce::ActionListener,
                           public AsyncUrl::Listener,
                           public QVNDialog::Listener
{
public:
    /** Sleeps a frame period, posts one tick message and waits until it and the messages
        the tick posted have run (at most maxWaitSteps x waitStepMs), so that at most one tick
        per editor is queued and the message thread has each period to itself.
    */
    class TimerThread : public juce::Thread
    {
    public:
        static constexpr int waitStepMs = 10;
        static constexpr int maxWaitSteps = 50;

        TimerThread();

        void run() override;

        int getPeriodMs() const noexcept { return periodMs; }

        /** Messages posted since the thread was built. */
        int getMessagesPosted() const noexcept { return messagesPosted; }

    private:
        friend class QuendrelLabsEditor;

        juce::uint64 ownerSerial = 0; // the editor, as liveEditors knows it
        int periodMs = 40;
        std::atomic<int> messagesPosted { 0 };
    };

    /** One tick on its way to the message thread. The clock thread holds one reference while
        it waits for done, the message queue the other. Delivered twice: first it runs the
        tick, then, queued behind what the tick posted, it signals done.
    */
    class TimerThreadMessage : public juce::MessageManager::MessageBase
    {
    public:
        explicit TimerThreadMessage (juce::uint64 editorSerial);

        void messageCallback() override;

        const juce::uint64 editorSerial;
        juce::WaitableEvent done;

    private:
        bool tickRun = false; // message thread only
    };

    static constexpr int minimumFrameRate = 5;
    static constexpr int maximumFrameRate = 100;
    static constexpr int defaultFrameRate = 25;
    static constexpr int clockStopWaitMs = 5000;
    static constexpr int tooltipDelayMs = 700;
    static constexpr int tickCountLimit = 50;
    static constexpr int updateCheckTick = 30;
    static constexpr int popupCycleTicks = 200;
    static constexpr int popupTestTick = 100;
    static constexpr juce::int64 updateBannerIntervalMs = 24 * 60 * 60 * 1000;
    static constexpr juce::int64 settingsReloadIntervalMs = 1000;

    explicit QuendrelLabsEditor (QuendrelLabsAudioProcessor&);
    ~QuendrelLabsEditor() override;

    //==============================================================================
    /** The per-frame work: start-up, shared settings, dispatch, toolbar, presets, banners.
        A product's tick does its own work first and calls this last. It returns at once when
        the editor was destroyed inside it (a host may do that when told of a new latency).
    */
    virtual void timerTick();

    /** Keeps 1.25 and 1.5; any other value gives 1.0. Scales the looks and controls, resizes
        the editor, stores the scale and scales the open overlay, banner and dialog.
    */
    virtual void setUiScale (float newScale);

    /** The looks' and the registered sliders' scale. */
    virtual void applyScaleToControls();

    void reapplyUiScale() { setUiScale (scale); }

    /** Dims and shows the product's controls; the tick calls it after the toolbar. */
    virtual void updateControlStates() {}

    /** sliderMode 0 drags by velocity (unless incrementMode is 1); sensitivity 1..200 sets the
        drag length (950 px at 1, 150 px at 200) and the velocity sensitivity; incrementMode 1
        swaps continuous and stepped behaviour.
    */
    virtual void setSliderMouseMode (int sliderMode, int sensitivity, int incrementMode);

    /** The registered sliders' text boxes become read-only. */
    virtual void makeTextBoxesReadOnly();

    /** The command ids of the menus, PresetComboBox's among them, share one range. */
    enum CommandId
    {
        resetPreset = 1,
        addUserPreset = 2,
        overwriteUserPreset = 3,
        deleteUserPreset = 4,
        copyState = 5,
        pasteState = 6,
        shareState = 7,
        overwriteDefaultPreset = 8,
        revertDefaultPreset = 9,
        uiScale100 = 20,
        uiScale125 = 21,
        uiScale150 = 22,
        renameInstance = 99
    };

    /** Runs a menu's command. A product's editor adds its own ids and hands the others on;
        0 (a dismissed menu) and unknown ids do nothing.
    */
    virtual void performAction (int id);

    /** The right-click menu: the UI scale, the instance name and the state commands. A
        product's editor adds its own items around the base's.
    */
    virtual void showContextMenu (const juce::MouseEvent&, juce::PopupMenu&);

    /** The base's items of the right-click menu, in its look: what showContextMenu shows. */
    void addContextMenuItems (juce::PopupMenu&);

    /** A menu's result reaches performAction while the editor still exists. */
    static void menuResultCallback (int result, juce::Component::SafePointer<QuendrelLabsEditor> editor);

    //==============================================================================
    // State codes: one line of text for the current parameter state.

    /** The current state's code, named after the product. */
    juce::String makeStateCode();

    virtual void copyStateToClipboard();
    virtual void pasteStateFromClipboard();

    /** Applies a code as one undo step and tells the host. Text that holds no code changes
        nothing and shows a banner, as does a named preset that could not be made.
    */
    virtual void pasteStateFromText (const juce::String& code);

    /** The toolbar's help regions; a product's editor adds its own after calling this. */
    virtual void registerHelpRegions (DynamicHelpOverlay&);

    /** For product editors; the base never calls them. */
    virtual bool reservedFlag() { return false; }
    virtual void reservedHook() {}

    //==============================================================================
    // Hosting: one overlay, one dialog and one banner at a time. Each asks to be closed
    // with a change message; their action messages go to actionListenerCallback.

    /** Replaces the overlay; it covers the editor and the tooltips are off while it shows. */
    void showOverlay (std::unique_ptr<AbstractOverlay>);
    void closeOverlay();

    /** Replaces the dialog: a window around the page, centred over the editor, in this
        editor's overlay look and scale.
    */
    void showDialog (std::unique_ptr<WindowOverlay> page);
    void closeDialog();

    /** Replaces the banner across the toolbar; a time-out of 0 keeps it until clicked. With
        closesOnRestart, the next prepare of the processor closes it.
    */
    void showBanner (juce::Colour, const juce::String& text, const juce::String& actionString, int timeoutMs, bool closesOnRestart);
    void closeBanner();

    AbstractOverlay* getOverlay() const noexcept { return overlay.get(); }
    QVNDialog* getDialog() const noexcept { return dialog.get(); }
    WindowOverlay* getDialogPage() const noexcept { return dialogPage; }
    InfoBanner* getBanner() const noexcept { return banner.get(); }

    /** A banner's or the overlay's change message closes it; any change message closes the
        dialog, so a page closes its own dialog this way.
    */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void dialogClosed (QVNDialog*) override;

    /** The pages' commands. One that names a page type acts only while such a page is open. */
    void actionListenerCallback (const juce::String&) override;

    //==============================================================================
    /** 0 to 4 give 5, above 100 (or negative) 100; restarts the clock at 1000 / fps ms. */
    void setFrameRate (int fps);
    int getFrameRate() const noexcept { return frameRate; }

    //==============================================================================
    // Update check

    /** Asks the version service for the newest version; dropped while a request runs. An
        unusable service address fails at once with status 0 and sends nothing.
    */
    void checkForUpdate();

    /** Compares the stored newest version with the built-in one into updateAvailable and
        latestVersion.
    */
    void compareWithLatestVersion();

    bool isUpdateAvailable() const noexcept { return updateAvailable; }
    const juce::String& getLatestVersion() const noexcept { return latestVersion; }

    void textReceived (AsyncUrl*, const juce::String& reply) override;
    void requestFailed (AsyncUrl*, const juce::String& status) override;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;

    /** A bound control's parameter index, else the index an extra control registered. */
    int getControlParameterIndex (juce::Component&) override;
    int findControlParameterIndex (juce::Component&) const;

    /** The registered parameter sliders: values with history, host gestures by host position. */
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    /** Ctrl+C copies and Ctrl+V pastes the state code, whatever other modifiers are down. */
    using juce::Component::keyPressed;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;

    /** A pop-up-menu click on the enabled editor opens the context menu. */
    void mouseDown (const juce::MouseEvent&) override;

    QuendrelLabsAudioProcessor& getProcessor() const noexcept { return labsProcessor; }
    ParamController& getParamController() const noexcept { return paramController; }
    float getUiScale() const noexcept { return scale; }
    int getToolbarHeight() const noexcept { return toolbarHeight; }

    /** The product's page, opened by the toolbar and the settings page; empty for none. */
    const juce::String& getProductPageAddress() const noexcept { return productPageAddress; }
    int getTickCount() const noexcept { return tickCount; }

    /** Whether the editor is among the live ones, which tick messages reach. */
    static bool isLive (const QuendrelLabsEditor*);

    /** The live editor of that serial, its busy count raised; null when it is gone. */
    static QuendrelLabsEditor* tryBeginTick (juce::uint64 serial);
    static void endTick (juce::uint64 serial);

    /** The settings sections and keys the editor base reads and writes. */
    struct Settings
    {
        static constexpr const char* uiScaleSection = "ui_scale";
        static constexpr const char* uiScaleKey = "scale";
        static constexpr const char* refreshRateSection = "refreshRate";
        static constexpr const char* refreshRateKey = "fps";
        static constexpr const char* sliderIncrementSection = "sliderIncrement";
        static constexpr const char* sliderIncrementKey = "mode";
        static constexpr const char* lastCheckSection = "last_update_check";
        static constexpr const char* currentVersionSection = "current_version";
        static constexpr const char* versionKey = "version";
        static constexpr const char* timeKey = "time";
        static constexpr const char* lastPopupKey = "last_popup_time";
        static constexpr const char* updateServiceSection = "update_service";
        static constexpr const char* updateServiceKey = "url";
    };

    static constexpr const char* defaultProductPage = "https://www.quendrel-labs.example/corvanta-kvo";

    /** A command that could not be done is told in this banner. */
    static constexpr juce::uint32 failureBannerColour = 0xffffa500;
    static constexpr int failureBannerMs = 6000;

protected:
    /** The number the set of live editors knows this editor by. */
    juce::uint64 getSerial() const noexcept { return serial; }

    /** setUiScale without the final repaint of the whole editor: the scale settles on a step,
        the looks, controls and size follow, the setting stores it, and the open overlay,
        banner and dialog take it.
    */
    void settleUiScale (float newScale);

    /** After a reply was stored (empty status) or a check failed (what went wrong, in
        words); the page that shows the update status follows it here.
    */
    virtual void updateStatusChanged (const juce::String& status);

    /** The toolbar's buttons, history tips and preset field as the controller stands; the
        tick runs it, and a product's page that skips the rest of the tick runs it alone. */
    void refreshHeader();

    /** The settings page, filled with the current settings, in the dialog. */
    void openSettings();

    /** The settings page's actions and the update check it asks for; false for any other. */
    bool handleSettingsAction (const juce::String& action);

    /** [update_service] url of the product settings, written with the default when missing. */
    juce::String getUpdateServiceAddress();

    /** floor (nominal x scale + 0.5), in float: px (24) is 24, 30 and 36. */
    int px (float nominal) const noexcept;

    //==============================================================================
    QuendrelLabsAudioProcessor& labsProcessor;

    LookAndFeelToolbar toolbarLook;
    LookAndFeelToolbarAB toolbarLookAB;
    LookAndFeelToolbarBA toolbarLookBA;
    LookAndFeelToolbarSymbol toolbarSymbolLook;
    LookAndFeelOverlay defaultLook; // the desktop's default while this is the newest editor
    LookAndFeelContextMenu contextMenuLook;

    juce::String latestVersion;
    bool updateAvailable = false;

    int toolbarLeftInset = 0, toolbarRightInset = 0;

    TimerThread timerThread;
    AsyncUrl updateRequest;

    int baseWidth = 400, baseHeight = 300; // below the toolbar, at scale 1.0
    int toolbarHeight = 28;
    float scale = 1.0f;

    juce::String productPageAddress { defaultProductPage }; // opened when not empty

    juce::Array<BetterSlider*> controls; // the product's sliders, not owned
    bool sliderSettingsDirty = true;
    bool dragInProgress = false;

    /** JUCE 7's tooltip window ignores its enabled state; this one shows no tip while disabled. */
    struct TooltipWindow : juce::TooltipWindow
    {
        using juce::TooltipWindow::TooltipWindow;
        juce::String getTipFor (juce::Component&) override;
    };

    TooltipWindow tooltipWindow { nullptr, tooltipDelayMs };
    Curtain curtain;
    juce::SharedResourcePointer<ClickedTextFieldFocus> clickedTextFieldFocus; // the clicked field keeps the keyboard

    juce::ToggleButton undoButton, redoButton, copyAToBButton, copyBToAButton, helpButton, settingsButton,
        stateAButton, stateBButton, previousPresetButton, nextPresetButton, productPageButton;

    PresetComboBox presetBox;
    int presetBoxWidth = -1; // -1: as wide as the toolbar allows, up to px (214)

    std::vector<std::pair<juce::Component*, int>> extraControls; // component, parameter index

    std::unique_ptr<AbstractOverlay> overlay;
    std::unique_ptr<QVNDialog> dialog;
    WindowOverlay* dialogPage = nullptr; // owned by dialog
    std::unique_ptr<InfoBanner> banner;
    bool bannerClosesOnRestart = false;

    ParamController& paramController;

    int tickCount = 0; // up to tickCountLimit
    int popupCounter = 0; // modulo popupCycleTicks
    int frameRate = defaultFrameRate;
    std::atomic<int> busyCount { 0 };

private:
    void readVersionBookkeeping();
    void readStoredScale();
    void installDefaultLook();
    void handDefaultLookOn();
    void setUpButton (juce::ToggleButton&, juce::LookAndFeel&, const juce::String& text, const juce::String& tooltip);
    void fillPresetBox();
    juce::String getStoredLatestVersion();

    void runStartUp();
    void followSharedSettings();
    void dispatchPendingParameterChanges();
    void applySliderSettings();
    void refreshToolbar();
    void refreshHistoryTooltips();
    void refreshPresetNames();
    void refreshPresetSelection();
    void closeBannerOnRestart();
    void showLatencyChange(); // may destroy the editor: the host learns of the latency
    void tellUnsavedSettings();
    void offerUpdate();
    void refreshChangedDefaults();

    void notifyAndFlush();
    void showFailure (const juce::String& text);
    void openHelp();
    void openProductPage();
    int getSliderParameterIndex (juce::Slider*) const;
    void createUserPreset (const juce::String& name);
    void overwriteCurrentUserPreset (const OverwriteUserPresetOverlay&);
    void deleteCurrentUserPreset (const DeleteUserPresetOverlay&);
    juce::String getStateCodeTag() const;

    const juce::uint64 serial;
    int settingsGeneration = 0;
    juce::int64 lastSettingsReloadMs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuendrelLabsEditor)
};

#pragma once

#include "gui/editor/feed/DiscStatistics.h"
#include "gui/editor/feed/DiscStatisticsLoad.h"
#include "gui/editor/feed/GrooveWindow.h"
#include "gui/editor/frequency/CVPlotLegend.h"
#include "gui/editor/frequency/FrequencyMagnitudeDisplay.h"
#include "gui/editor/live/LevelReadouts.h"
#include "gui/editor/live/RefreshClock.h"
#include "gui/editor/live/RequestPlan.h"
#include "gui/editor/main/Background.h"
#include "gui/editor/markers/HostMarkerExport.h"
#include "gui/editor/markers/MarkerPanel.h"
#include "gui/editor/panels/ModelConfigPanel.h"
#include "gui/editor/timeline/DiscModelProgressBar.h"
#include "gui/editor/timeline/PlayheadProgressBar.h"
#include "gui/editor/timeline/PlayheadProgressBarTooltipOverlay.h"
#include "gui/editor/turntable/Turntable.h"
#include "gui/editor/units/MeterUnits.h"
#include "gui/inspection/microscope/CoarseRecord.h"
#include "gui/inspection/page/InspectionPage.h"
#include "gui/shell/editor/QuendrelLabsEditor.h"
#include "gui/toolkit/colours/ColourRamp.h"
#include "gui/toolkit/looks/LookAndFeelCustom.h"
#include "gui/toolkit/looks/custom/LookAndFeelCustomSymbol.h"
#include "gui/toolkit/looks/custom/LookAndFeelDiscIconButton.h"
#include "gui/toolkit/looks/custom/LookAndFeelGRSlider.h"
#include "gui/toolkit/looks/custom/LookAndFeelInvertedSlider.h"
#include "gui/toolkit/looks/custom/LookAndFeelLargeLabel.h"
#include "gui/toolkit/looks/custom/LookAndFeelList.h"
#include "gui/toolkit/looks/custom/LookAndFeelMicroscopeIconButton.h"
#include "gui/toolkit/looks/custom/LookAndFeelNakedButton.h"
#include "gui/toolkit/meters/BoxMeter.h"
#include "gui/toolkit/meters/LevelMeterComponent.h"
#include "gui/toolkit/meters/LevelMeterScale.h"
#include "gui/toolkit/meters/LinearMeter.h"
#include "gui/toolkit/meters/MainMeterBackground.h"
#include "gui/toolkit/meters/TempBoxMeter.h"
#include "gui/toolkit/sliders/BetterSlider.h"
#include "gui/toolkit/sliders/RotaryVUSlider2.h"
#include "gui/toolkit/threads/JobThread.h"
#include "gui/toolkit/widgets/ComboSlider.h"
#include "gui/toolkit/widgets/LEDComponent.h"
#include "processor/GuiDataId.h"
#include "processor/QvnCorvantaVmAudioProcessor.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct SideState;

/** The product's editor: the toolbar of the editor base, and below it either the lathe page,
    built here widget by widget, or the inspection page of the groove microscope and the disc
    statistics, which takes its place.

    The editor owns every child by value. Looks come first, so that each outlives the widgets
    that use it; within a parent, a child added later lies above the ones added before. The
    processor, its ParamController and its DataInterface stay the processor's.

    While an editor lives the processor captures the groove, and its page is 0 when the editor
    has just been built. Everything here runs on the message thread.
*/
class QvnCorvantaVmAudioProcessorEditor : public QuendrelLabsEditor,
                                          public GenericMeter::Listener,
                                          public MarkerPanelListContent::Listener,
                                          public InspectionPage::Listener,
                                          public LevelMeterComponent::Listener,
                                          public CVPlotLegend::Listener
{
public:
    explicit QvnCorvantaVmAudioProcessorEditor (QvnCorvantaVmAudioProcessor&);
    ~QvnCorvantaVmAudioProcessorEditor() override;

    //==============================================================================
    // Scale and layout

    /** 1.25 and 1.5 are kept, any other value gives 1.0; the looks and children take the
        scale, the editor its size, and the setting stores it.
    */
    void setUiScale (float newScale) override;
    void applyScaleToControls() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Places the side buttons for shownSideCount sides and the two small buttons after them. */
    void layoutSideButtons();

    /** Places the time line, its tooltip box and the side-time widgets; setupMode moves the
        end-of-side group right.
    */
    void layoutTransportArea();

    /** floor (length x UI scale + 0.5). */
    int scaled (float length) const noexcept;
    float scaledFloat (float length) const noexcept;

    //==============================================================================
    // The processor's channel

    QvnCorvantaVmAudioProcessor& getLatheProcessor() const noexcept { return latheProcessor; }

    /** Returns when the processor has carried the command out under its callback lock. */
    void sendCommand (GuiControlId id);
    void sendCommandValue (GuiControlId id, const juce::var& value);

    //==============================================================================
    // Listener callbacks

    void meterClicked (GenericMeter*) override;
    void meterMenuRequested (const juce::MouseEvent&, GenericMeter*) override;
    void markersChanged() override;
    void jumpToMarker (int markerNumber) override;
    void closePage() override;
    void refreshDiscStatistics() override;
    void projectNameChanged (juce::TextEditor&) override;
    void showContextMenu (const juce::MouseEvent&) override;
    void levelMeterMenuRequested (LevelMeterComponent*, const juce::MouseEvent&) override;
    void legendRightClicked (CVPlotLegend*, const juce::MouseEvent&) override;

    /** The caller's items, "Copy Special" and "Paste Special" for one group of parameters,
        then the base's items; shown at the mouse, the choice going to performAction.
    */
    void showContextMenu (const juce::MouseEvent&, juce::PopupMenu&) override;

    //==============================================================================
    // Meter units and help

    /** Writes the current units' row into a groove or head meter: caption, unit, scale,
        limits; any other meter only repaints.
    */
    void updateMeterScales (GenericMeter& meter);

    /** Metric or imperial, lines or distance, as the parameters stand. */
    MeterUnits getMeterUnits() const;

    /** The toolbar's regions, then "qualityButton" and "metricImperialButton", then the lathe
        page's regions for the state the editor is in (none while the inspection page shows).
    */
    void registerHelpRegions (DynamicHelpOverlay&) override;

    //==============================================================================
    // The refresh, the reactions to the user and the dimming, each in a source of its own

    /** Mirrors changed parameters, shows what the processor handed over since the last tick,
        asks for the next tick's values, then runs the base's tick (lathe page only). */
    void timerTick() override;
    void updateControlStates() override;

    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void performAction (int id) override;

    /** 0 the lathe page, 1 the groove microscope, 2 the disc statistics. The microscope opens
        on the groove captured last, finished for showing; the disc statistics on the active
        side's model. Any index refreshes the page's project name. */
    void showPage (int index);

    /** The groove capture the microscope opens on is still being fetched and finished, off the
        message thread; the page shows it once it is ready. */
    bool isLoadingGrooveCapture() const noexcept { return grooveCaptureLoads > 0; }

    /** The disc statistics of currentModel; empty while host sync is off or without a model.
        The page's play head stays, or moves to the host's place in the side. A side of hours
        takes long to build: one build at a time runs off the message thread and shows when it
        lands, while the page keeps what it showed. Inputs already shown or being built are
        not built again; a build asked for before the page was emptied, or left, never shows.
    */
    void loadDiscStatistics (bool keepPagePlayhead);

    /** Disc statistics are still being built off the message thread. */
    bool isLoadingDiscStatistics() const noexcept { return statisticsLoad.building; }

    /** Shows the widgets of the play-head mode (host or manual) and of setupMode. */
    void updateSyncModeVisibility();

    /** Alpha 1.0 when active and the component and all its parents are enabled, else 0.3. */
    void setActiveLook (juce::Component&, bool active);

    void updateModelProgressBar();
    void onQualityMenuResult (int result);

    /** The selected side's markers and every side's span, mirrored into the host's project
        where the host lets the processor edit it (REAPER).
    */
    void syncHostMarkers();
    void syncHostRegions();

    /** The refresh's own time source; tests set it. */
    RefreshClock& getRefreshClock() noexcept { return refreshClock; }

    //==============================================================================
    // Looks
    LookAndFeelCustom lookCustom;
    LookAndFeelInvertedSlider lookInvertedSlider;
    LookAndFeelNakedButton lookNakedButton;
    LookAndFeelList lookList;
    LookAndFeelCustomSymbol lookSymbol;
    LookAndFeelDiscIconButton lookDiscIcon;
    LookAndFeelMicroscopeIconButton lookMicroscopeIcon;
    LookAndFeelGRSlider lookGRSlider;
    LookAndFeelLargeLabel lookLargeLabel;

    // Pages
    Background background;
    juce::Component lathePage;
    InspectionPage inspectionPage;

    // Toolbar strip and transport area
    juce::TextButton qualityButton { "Quality" };
    juce::TextButton metricImperialButton { "Metric" };
    juce::Label playheadTitle, discTypeTitle, positionTitle, positionLabel, discStartTitle, discStartValue, discEndTitle,
        discEndValue, discPositionLabel, discPositionDiameterLabel, discDurationDiameterLabel, discDurationLabel,
        markerCountdownLabel, discConsumptionTitle, discConsumptionLabel, discCapacityTitle, discCapacityValueLabel,
        remainingBandLabel, previewBufferLabel, discCutTitle;
    juce::TextButton discTimeConfirm { "Ok" };
    juce::TextButton discTimeSetup { "Setup" };
    juce::Label fixedPositionLabel;
    BetterSlider fixedPositionSlider { "fixedPositionSlider" };
    juce::TextButton dawSyncButton { "Host" };
    juce::TextButton manualSyncButton { "Manual" };
    juce::TextButton setStartButton { "< Set" };
    juce::TextButton setEndButton { "Set >" };
    juce::TextButton editMarkerButton { "Track Marks" };
    juce::TextButton addMarkerButton;
    juce::TextButton microscopeButton { "..." };
    juce::TextButton coarseModelButton { "Disc Stats" };
    PlayheadProgressBar playheadProgressBar;
    PlayheadProgressBarTooltipOverlay playheadTooltipOverlay;

    // Preprocessors and the cut
    FrequencyMagnitudeDisplay sineToGeometryGraph;
    CVPlotLegend sineToGeometryLegend;
    juce::TextButton preprocessorActiveButton { "Processors Active" };
    juce::Label preprocessorsTitle;
    juce::TextButton bypassButton { "Bypass" };
    DiscModelProgressBar modelProgressBar;
    std::array<juce::TextButton, 2> discSideButtons;
    juce::TextButton addDiscSideButton, deleteDiscSideButton;
    ComboSlider discDiameterCombo, discRPMCombo;
    juce::Label inputTrimTitle;
    BetterSlider inputTrimSlider { "inputTrimSlider" };
    juce::TextButton excursionHPFActiveButton { "High Pass" };
    RotaryVUSlider2 excursionHPFreqSlider;
    ComboSlider excursionSlopeCombo;
    juce::TextButton ellipticalHPFActiveButton { "Elliptical" };
    RotaryVUSlider2 ellipticalHPFreqSlider;
    ComboSlider ellipticalSlopeCombo;
    juce::TextButton velocityLPFActiveButton { "Low Pass" };
    RotaryVUSlider2 velocityLPFreqSlider;
    ComboSlider velocitySlopeCombo;
    juce::TextButton latheActiveButton { "Lathe Active" };
    juce::TextButton latheModelButton;
    RotaryVUSlider2 latheGainSlider, latheStereoSlider;
    LinearMeter latheStereoMeter;

    // Meters
    MainMeterBackground meterPanel;
    ColourRamp temperatureColours { 40.0f, 80.0f, 80.0f, 100.0f, 0xffffffff, 0xffffffff, 0xfffe8fb5 };
    ColourRamp currentColours { 0.55f, 0.9f, 0.9f, 1.5f, 0xffffffff, 0xffffffff, 0xfffe8fb5 };
    ColourRamp snrColours { -26.0f, -23.0f, -23.0f, -20.0f, 0xffffffff, 0xffffffff, 0xfffecb8f };
    ColourRamp thdColours { -26.0f, -23.0f, -23.0f, -20.0f, 0xffffffff, 0xffffffff, 0xfffecb8f };
    ColourRamp correlationColours { -0.5f, -0.1f, 0.1f, 0.5f, 0xfffe8fb5, 0xff8bb9e7, 0xff8bb9e7 };
    LinearMeter latheMeterPitch, latheMeterWidth, latheMeterVelocity;
    juce::Label outputOverTitle;
    LEDComponent outputOverLED;
    TempBoxMeter latheMeterBoxTemp;
    BoxMeter latheMeterBoxCurrentL, latheMeterBoxCurrentR, latheMeterBoxTHD, latheMeterBoxSNR, ppmCutBox, vuCutBox;
    LevelMeterComponent latheOutputMeter;
    LevelMeterScale latheOutputScale;

    // Playback and monitoring
    juce::ToggleButton wearActiveButton { "Disc Wear" };
    juce::ToggleButton dustActiveButton { "Defects Level" };
    RotaryVUSlider2 wearSlider, dustSlider;
    juce::TextButton defectsActiveButton { "Defects" };
    juce::TextButton defectsEditButton { "Edit" };
    juce::TextButton pickupDeltaButton { "Delta" };
    juce::Label monitorTitle, latheMonitorTitle, pickupMonitorTitle;
    juce::TextButton monitorAButton, monitorBButton, monitorCButton, monitorDButton, monitorEButton;
    MarkerPanel markerPanel;
    Turntable turntable;
    juce::TextButton resetButton { "Reset" };
    juce::BubbleMessageComponent warningBubble;

    // Inside the two settings panels
    juce::Label grooveWidthTitle, pitchModeTitle;
    ComboSlider grooveWidthCombo, pitchModeCombo;
    juce::ToggleButton trackingManualButton;
    juce::Label trackingAngleLabel;
    BetterSlider trackingAngleSlider { "trackingAngleSlider" };
    juce::Label crackleTitle, clicksTitle;
    BetterSlider crackleSlider { "crackleSlider" };
    BetterSlider clicksSlider { "clicksSlider" };
    juce::ToggleButton noiseActiveButton { "System Noise" };
    BetterSlider noiseSlider { "noiseSlider" };
    juce::Label riaaDecoderTitle;
    ComboSlider riaaDecoderCombo;

    //==============================================================================
    // Refresh state
    bool setupMode = false; // the side start/end setup widgets show
    bool syncRefreshPending = true; // the sync-mode refresh runs on the next tick
    int shownSideIndex = -1; // last "side_selected" shown
    int shownSideCount = 0; // last "side_count" shown
    juce::String specialValueText { "..." }; // the boxes' text for LevelReadouts::silentLevelDb
    LevelReadouts::HeldPair heldVuLevels, heldPpmLevels; // dB, left and right
    double heldOvershootDb = LevelReadouts::silentLevelDb;
    double sideStart = -1.0, sideEnd = -1.0; // seconds
    RefreshClock refreshClock; // the display tick and the peak restart
    double lastRelativePosition = 0.0; // host position minus sideStart, seconds

    ModelConfigPanel simpleConfigPanel, defectsPanel;
    // Moved out of its handle: the handle goes back to the processor empty, so the audio
    // thread never holds the last reference to a model when it recycles the handle.
    std::shared_ptr<const CoarsePlacementModel> currentModel;
    MarkerSet shownMarkers;
    juce::String shownMarkersText; // the "markers" text shownMarkers were read from
    juce::String markerNote; // the last note on track marks left out or refused
    bool markerNotePending = false; // shown on the next tick a marker control shows on screen
    std::vector<double> shownSideRanges;
    std::optional<juce::uint32> exportedStateRestores; // the processor's count at the last region export since opening
    DiscStatisticsLoad statisticsLoad;
    HostMarkerExport::Placement shownMarkerPlacement; // as the host's markers were last refreshed
    QvnCorvantaVmAudioProcessor::GrooveCaptureHandle::Ptr captureBuffer;
    GrooveWindow shownGrooveWindow; // what the microscope shows of the capture
    std::function<void (uint64_t recordsCopied)> onCaptureChunkCopied; // tests watch the fetch
    // What the disc statistics show; the microscope and the waveform point into it.
    std::shared_ptr<const DiscStatistics::Built> shownStatistics = std::make_shared<DiscStatistics::Built>();
    std::function<void (const DiscStatistics::Built&)> onDiscStatisticsShown; // tests watch what shows
    bool breakerWarningShown = false;
    std::vector<int> modelSegments; // the 120 cells of modelProgressBar

protected:
    /** The knobs, bars and combos of the lathe page with their parameters, in the order the
        editor base registers the sliders.
    */
    struct SliderBinding
    {
        BetterSlider* slider;
        int parameterIndex;
    };

    std::array<SliderBinding, 13> getParameterSliders() noexcept;

private:
    void addToPage (juce::Component& parent, juce::Component& child, bool visible = true);
    void setUpLabel (juce::Label& label, juce::LookAndFeel& look, const juce::String& text, juce::Justification, juce::uint32 colour);
    void setUpButton (juce::Button& button, juce::LookAndFeel* look, bool toggles);
    void setUpKnob (RotaryVUSlider2& knob, juce::LookAndFeel& look, const juce::String& name, float ringThickness, juce::uint32 ringColour);
    void setUpCombo (ComboSlider& combo, juce::LookAndFeel& look, int parameterIndex, const juce::String& suffix = {});
    void setUpMeters();
    void bindSliders();
    void layoutMeterScales();
    void layoutTextBoxes();

    // Refresh
    void refreshSideSpan (const SideState&);
    void refreshSideButtons (const SideState&);
    void followLoadedState();
    void refreshSyncMode();
    void followPlayheadOnInspectionPage();
    void loadGrooveCapture();
    void showGrooveCapture (int generation, QvnCorvantaVmAudioProcessor::GrooveCaptureHandle::Ptr, double playheadHostTime);
    void buildDiscStatistics (const DiscStatistics::Inputs&, int request);
    /** A build of loadDiscStatistics has landed: shows it unless something newer was shown
        since, and starts the build asked for meanwhile. */
    void discStatisticsBuilt (int request, std::shared_ptr<const DiscStatistics::Built> built);
    void presentDiscStatistics (std::shared_ptr<const DiscStatistics::Built>, int request, bool withHeatMap = true);
    void placeStatisticsPlayhead (double seconds);
    void mirrorParameters();
    void switchUnits();
    void refreshLathePage (const SideState&, RefreshClock::Tick);
    void refreshMarkers (const SideState&, bool hostSync);
    void takeCoarseModel();
    void refreshHostPosition (double& cutDiameter);
    void refreshManualPosition (double& cutDiameter);
    void refreshMeters (RefreshClock::Tick);
    void refreshBreakerWarning();
    void refreshTrackingAngle (double cutDiameter);
    void refreshHostRegions();
    void refreshHostMarkers (bool markersChanged);
    /** Shows the bubble pointing at the target, which is on screen. */
    void showWarningBubble (const juce::AttributedString&, const juce::Component& target);
    void noteMarkers (const juce::String& note);
    void requestValues (const RequestPlan::State&);

    /** The model a coarse-model slot's handle holds, taken out so the handle goes back empty;
        null for a value without one. */
    static std::shared_ptr<const CoarsePlacementModel> takeModelOutOf (const juce::var&);
    bool readDouble (GuiDataId, double& out) const;
    double readElement (GuiDataId, int index) const;

    // Commands
    void setParameter (int index, float normalised);
    void setChoice (int index, int value);

    /** The monitor buttons left to right, each with the pickup type it selects. */
    std::array<std::pair<juce::Button*, int>, 5> monitorButtons() noexcept;
    void latheActiveClicked();
    void setSideRangeFromHost (bool movesStart);
    void addMarkerAtShownPosition();
    void showQualityMenu();

    /** Copies or pastes one group's partial code; false for ids of other menus. */
    bool performPartialStateAction (int id);

    QvnCorvantaVmAudioProcessor& latheProcessor;

    // Seconds of groove are copied and finished here, one load at a time; the last member, so
    // that a load still running ends before anything else of the editor goes.
    int grooveCaptureGeneration = 0, grooveCaptureLoads = 0;
    JobThread grooveCaptureLoader { "groove capture loader" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QvnCorvantaVmAudioProcessorEditor)
};

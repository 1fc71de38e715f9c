#pragma once

#include "gui/inspection/illustrations/CutterIllustration.h"
#include "gui/inspection/illustrations/LegendBox.h"
#include "gui/inspection/illustrations/LightIllustration.h"
#include "gui/inspection/microscope/MicroscopeComponent.h"
#include "gui/inspection/report/DiscReportActions.h"
#include "gui/inspection/statistics/StatsRow.h"
#include "gui/inspection/waveform/PlayHeadOverlay.h"
#include "gui/inspection/waveform/ThumbnailComponent.h"
#include "gui/inspection/waveform/ThumbnailRulers.h"
#include "gui/toolkit/components/ScalableComp.h"
#include "gui/toolkit/looks/LookAndFeelCustom.h"
#include "gui/toolkit/looks/custom/LookAndFeelCustomSymbol.h"
#include "gui/toolkit/looks/custom/LookAndFeelLargeLabel.h"
#include "gui/toolkit/looks/custom/LookAndFeelList.h"
#include "gui/toolkit/widgets/ComboSlider.h"
#include "processor/InspectionRecords.h"

#include <array>
#include <functional>

class ParamController;
class QvnCorvantaVmAudioProcessor;

/** The editor's second page: the captured groove in the microscope ("Groove Microscope"), or
    the whole disc side as a heat map with its statistics ("Disc Statistics").

    The page owns its children and lays them out at the UI scale, keeps its own play head on
    the waveform (seconds from the waveform's start) and can drive the host's play position
    where the host lets it. Its view settings are kept per mode in the product settings.

    The page is transparent: clicks reach it only where a visible child lies, so the editor's
    background stays reachable around them. It talks to its owner through its Listener, and
    runs a 20 Hz timer for its whole life (the fly animation and the zoom slider's follow).
    Message thread only.
*/
class InspectionPage : public ScalableComp,
                       public juce::Button::Listener,
                       public StatsRow::Listener,
                       public juce::Slider::Listener,
                       public juce::ComboBox::Listener,
                       public juce::TextEditor::Listener,
                       public juce::ChangeListener,
                       public PlayHeadOverlay::Listener,
                       public juce::ScrollBar::Listener,
                       public MicroscopeComponent::Listener,
                       public juce::Timer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** "Back to Lathe" was pressed. */
        virtual void closePage() = 0;
        /** The disc statistics want the side's model again. */
        virtual void refreshDiscStatistics() = 0;
        /** The project-name field changed. */
        virtual void projectNameChanged (juce::TextEditor&) = 0;
        /** A right click in the microscope view. */
        virtual void showContextMenu (const juce::MouseEvent&) = 0;
    };

    /** Why the play head moved; only moves by the user are written to the host. */
    enum MoveReason
    {
        byEditor = 0,
        byOverlayPress = 1,
        byOverlayDrag = 2,
        byMicroscopeDrag = 3,
        byPreviousRevolution = 4,
        byNextRevolution = 5,
        byStart = 6,
        byEnd = 7,
        byStatistic = 8
    };

    enum StatsRowIndex
    {
        headerRow = 0,
        diameterRow,
        excursionRow,
        widthRow,
        velocityRow,
        landRow,
        numStatsRows
    };

    static constexpr int numDiscSideButtons = 2;
    static constexpr int maxPreroll = 4;
    static constexpr int timerHz = 20;

    /** Both are the processor's and must outlive the page. */
    InspectionPage (ParamController&, QvnCorvantaVmAudioProcessor&);
    ~InspectionPage() override;

    /** Adds a listener once; notifications run from the last added to the first. */
    void addListener (Listener*);
    void removeListener (Listener*);

    //==============================================================================
    // What the editor feeds in.

    /** Groove microscope (true) or disc statistics (false); restores that mode's view. */
    void setMode (bool groove);
    bool isGrooveMode() const noexcept { return grooveMode; }

    /** The waveform's content: the captured audio, or the side's level data at 195 values a
        second; offset is the host time of its start, in seconds.
    */
    void setCapturedAudio (const juce::AudioBuffer<float>& buffer, double sampleRate, double offsetSeconds);

    /** The same for a buffer whose samples the owner keeps alive: the waveform reads it on a
        thread of its own and fills in as it goes.
    */
    void setCapturedAudio (const juce::AudioBuffer<float>& buffer, double sampleRate, double offsetSeconds, std::shared_ptr<const void> owner);

    /** Moves the page's play head (clamped to the waveform); the page hears of it later. */
    void setPlayheadTime (double seconds, int reason = byEditor);
    double getPlayheadTime() const noexcept;

    void clearStats();
    /** Positions are sample or block indices at the given rate. */
    void setStats (const ExtremaTracker& land, const ExtremaTracker& excursion, const ExtremaTracker& widthMinimum, const ExtremaTracker& widthMaximum, const ExtremaTracker& velocity, double rate);

    void setImperial (bool shouldBeImperial);
    bool isImperial() const noexcept { return imperial; }

    /** The heat-map quantity that is on, to the legend and the waveform colours. */
    void updateLegend();
    void setWidthLegendRange (double minimumMetres, double nominalMetres, double maximumMetres);
    void setExcursionLegendRange (double maximumMetres);
    void setLandLegendRange (double minimumMetres);

    void restoreViewSettings();
    void saveViewSettings();

    //==============================================================================
    // What the editor reads.

    MicroscopeComponent& getMicroscope() noexcept { return microscope; }
    const MicroscopeComponent& getMicroscope() const noexcept { return microscope; }

    /** The side indicators; the editor sets their text, toggle state and visibility. */
    juce::TextButton& getDiscSideButton (int index) { return discSideButtons[(size_t) index]; }
    juce::TextEditor& getProjectNameEditor() noexcept { return projectNameEditor; }

    /** The current mode's host choices and pre-roll (revolutions). */
    bool isReadOn() const noexcept;
    bool isWriteOn() const noexcept;
    int getPreroll (bool groove) const noexcept { return groove ? prerollGroove : prerollCoarse; }
    double getCaptureOffset() const noexcept { return captureOffset; }
    double getWidthLegendOffset() const noexcept { return widthLegendOffset; }
    bool isFlying() const noexcept { return flying; }
    bool haveSettingsBeenRestored() const noexcept { return settingsRestored; }

    /** The pre-roll menu of the current mode, its item ticked. */
    juce::PopupMenu createPrerollMenu();
    /** What a choice in the pre-roll menu does; 0 (dismissed) changes nothing. */
    void prerollChosen (int itemId);

    /** Where the page reads the time (milliseconds) and the modifier keys; the system's unless
        replaced.
    */
    void setClock (std::function<double()> millisecondClock);
    void setModifierSource (std::function<juce::ModifierKeys()> source);

    //==============================================================================
    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override {}
    void resized() override;

    using ScalableComp::setScale;
    void setScale (float newScale) override;

    void buttonClicked (juce::Button*) override;
    void statsRowPositionClicked (StatsRow&, const juce::Array<double>& positions) override;
    void statsRowClicked (StatsRow&) override;
    void sliderValueChanged (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void playHeadMoved (double seconds, int reason) override;
    void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;
    void microscopeMouseDown (const juce::MouseEvent&) override;
    void microscopeMouseDrag (const juce::MouseEvent&) override;
    void timerCallback() override;

private:
    template <typename Callback>
    void notifyListeners (Callback&&);

    juce::TextButton& readButton (bool groove) noexcept { return groove ? playheadReadGrooveButton : playheadReadCoarseButton; }
    juce::TextButton& writeButton (bool groove) noexcept { return groove ? playheadWriteGrooveButton : playheadWriteCoarseButton; }
    const juce::TextButton& readButton (bool groove) const noexcept { return groove ? playheadReadGrooveButton : playheadReadCoarseButton; }
    const juce::TextButton& writeButton (bool groove) const noexcept { return groove ? playheadWriteGrooveButton : playheadWriteCoarseButton; }
    juce::TextButton* heatMapButton (int quantity) noexcept;
    int selectedHeatMap() const noexcept;

    bool canControlTransport() const;
    double secondsPerRevolution() const noexcept;
    double waveformLength() const;

    void applyZoomAndDollyRules();
    void selectHeatMap (juce::TextButton& clicked);
    void colourStatsRows();
    void showTime (double seconds, bool fromAnimation);
    void showHeadValues (double seconds);
    void jumpTo (double seconds, int reason);
    void scrollToPlayhead();
    /** Fits the scroll bar's range to the zoom from start on; returns the start it took. */
    double fitScrollRange (double start);
    void waveformZoomChanged();
    void stopFlying() noexcept { flying = false; }
    void updateVisibility();
    void updateUnitTexts();

    ParamController& params;
    QvnCorvantaVmAudioProcessor& processor;

    // Looks first: they outlive every child that uses them.
    LookAndFeelCustom customLook;
    LookAndFeelList listLook;
    LookAndFeelCustomSymbol symbolLook;
    LookAndFeelLargeLabel largeLabelLook;

    MicroscopeComponent microscope;

public:
    // The children, by their help keys.

    juce::TextButton coarseModelRefreshButton, wireframeButton, zoomModeButton, dollyModeButton;
    juce::TextButton excursionButton, widthButton, velocityButton, landButton;
    juce::Label markerLabel;
    ComboSlider markerCombo;
    juce::TextButton viewZoomAButton, viewZoomBButton, viewZoomCButton;
    juce::TextButton viewAngleAButton, viewAngleBButton, viewAngleCButton;
    juce::Slider viewZoomSlider, flySpeedSlider;
    juce::Label flySpeedIcon, meshQualityLabel;
    ComboSlider meshQualityCombo;
    juce::TextButton jumpToPrevGrooveButton, jumpToNextGrooveButton, jumpToStartButton, jumpToEndButton;
    juce::Label dawSyncLabel;
    juce::TextButton playheadReadCoarseButton, playheadWriteCoarseButton, playheadReadGrooveButton, playheadWriteGrooveButton;
    juce::Label magnificationLabel, lightLabel, heatMapLabel, camAngleLabel;
    juce::Slider camAngleSlider, lightAngleSlider;
    LightIllustration lightIllustration;
    juce::Label titleLabel;
    juce::TextButton microscopeCloseButton, projectReportButton, reportExportButton;
    juce::TextEditor projectNameEditor;
    juce::Label discSideLabel;
    std::array<juce::TextButton, numDiscSideButtons> discSideButtons;
    ScalableComp infoArea;
    juce::OwnedArray<StatsRow> statsRows;
    CutterIllustration cutterIllustration;
    ThumbnailComponent waveform { 1 };
    ThumbnailRulers waveformRulers { waveform };
    PlayHeadOverlay playheadOverlay;
    juce::Label positionCaption, positionValueLabel, positionEndLabel;
    juce::Label revolutionCaption, revolutionValueLabel, revolutionEndLabel;
    juce::ScrollBar waveformScrollBar { false };
    juce::Slider waveformZoomSlider;
    LegendBox legendBox;

private:
    DiscReportActions reportActions;

    bool grooveMode = true;
    bool imperial = false;
    bool settingsRestored = false;
    int prerollCoarse = 0, prerollGroove = 0;
    double captureOffset = 0.0;
    double widthLegendOffset = 0.0;
    double waveformZoom = 1.0;
    int lastDragY = 0;
    float storedCamAngle = 90.0f;

    bool flying = false;
    double flyPosition = 0.0, flyTarget = 0.0;
    double lastTickMs = 0.0;

    std::function<double()> clock;
    std::function<juce::ModifierKeys()> modifierSource;
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InspectionPage)
};

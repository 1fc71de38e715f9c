#pragma once

#include "gui/shell/help/HelpRegion.h"

#include <juce_gui_basics/juce_gui_basics.h>

class DynamicHelpOverlay;

/** The hover-help areas of the lathe editor: which areas exist in its current state, under
    which key, with the bubble on which side, in the order the help looks them up (the first
    area under the mouse wins, so the open panels come first).

    The areas are the widgets' bounds moved into the editor's coordinates through their
    parents; combined areas are the smallest rectangle holding every part that has a size.
    Built afresh on every call, message thread only.
*/
struct LatheHelpRegions
{
    /** The widgets the areas come from; the editor points at its own members. A missing
        widget counts as one without size and without visibility.
    */
    struct Widgets
    {
        const juce::Component* editor = nullptr; // whose coordinates the areas are in

        // Toolbar strip
        const juce::Component *qualityButton = nullptr, *metricImperialButton = nullptr, *resetButton = nullptr;

        // Lathe settings panel
        const juce::Component *simpleConfigPanel = nullptr, *grooveWidthCombo = nullptr, *grooveWidthTitle = nullptr;
        const juce::Component *pitchModeCombo = nullptr, *pitchModeTitle = nullptr;

        // Playback defects panel
        const juce::Component *defectsPanel = nullptr, *trackingAngleSlider = nullptr, *trackingManualButton = nullptr;
        const juce::Component *wearSlider = nullptr, *wearActiveButton = nullptr, *dustSlider = nullptr, *dustActiveButton = nullptr;
        const juce::Component *crackleSlider = nullptr, *crackleTitle = nullptr, *clicksSlider = nullptr, *clicksTitle = nullptr;
        const juce::Component *noiseSlider = nullptr, *noiseActiveButton = nullptr, *riaaDecoderCombo = nullptr, *riaaDecoderTitle = nullptr;

        // Disc and side
        const juce::Component *discConsumptionTitle = nullptr, *discConsumptionLabel = nullptr;
        const juce::Component *discCapacityTitle = nullptr, *discCapacityValueLabel = nullptr, *previewBufferLabel = nullptr;
        const juce::Component *modelProgressBar = nullptr, *discDiameterCombo = nullptr, *discRPMCombo = nullptr;
        const juce::Component *discSideButtonA = nullptr, *discSideButtonB = nullptr;
        const juce::Component *addDiscSideButton = nullptr, *deleteDiscSideButton = nullptr;
        const juce::Component *microscopeButton = nullptr, *coarseModelButton = nullptr, *turntable = nullptr;

        // Transport and side times
        const juce::Component *dawSyncButton = nullptr, *manualSyncButton = nullptr, *playheadProgressBar = nullptr;
        const juce::Component *editMarkerButton = nullptr, *addMarkerButton = nullptr;
        const juce::Component *positionTitle = nullptr, *positionLabel = nullptr, *discPositionLabel = nullptr;
        const juce::Component *discPositionDiameterLabel = nullptr, *discDurationDiameterLabel = nullptr, *discDurationLabel = nullptr;
        const juce::Component *discTimeSetup = nullptr, *discTimeConfirm = nullptr;
        const juce::Component *discStartTitle = nullptr, *discStartValue = nullptr, *setStartButton = nullptr;
        const juce::Component *discEndTitle = nullptr, *discEndValue = nullptr, *setEndButton = nullptr;
        const juce::Component *fixedPositionLabel = nullptr, *fixedPositionSlider = nullptr;

        // Preprocessors and the response graph
        const juce::Component* preprocessorActiveButton = nullptr;
        const juce::Component *ellipticalHPFActiveButton = nullptr, *ellipticalHPFreqSlider = nullptr, *ellipticalSlopeCombo = nullptr;
        const juce::Component *excursionHPFActiveButton = nullptr, *excursionHPFreqSlider = nullptr, *excursionSlopeCombo = nullptr;
        const juce::Component *velocityLPFActiveButton = nullptr, *velocityLPFreqSlider = nullptr, *velocitySlopeCombo = nullptr;
        const juce::Component* sineToGeometryLegend = nullptr;

        // Cut section and meters
        const juce::Component *latheActiveButton = nullptr, *latheModelButton = nullptr, *inputTrimSlider = nullptr;
        const juce::Component *latheGainSlider = nullptr, *latheStereoSlider = nullptr, *latheStereoMeter = nullptr;
        const juce::Component *outputOverLED = nullptr, *outputOverTitle = nullptr;
        const juce::Component *latheMeterPitch = nullptr, *latheMeterWidth = nullptr, *latheMeterVelocity = nullptr;
        const juce::Component *latheMeterBoxTemp = nullptr, *latheMeterBoxCurrentL = nullptr, *latheMeterBoxCurrentR = nullptr;
        const juce::Component *latheMeterBoxTHD = nullptr, *latheMeterBoxSNR = nullptr;
        const juce::Component *latheOutputScale = nullptr, *latheOutputMeter = nullptr, *vuCutBox = nullptr, *ppmCutBox = nullptr;

        // Monitor column
        const juce::Component *bypassButton = nullptr, *pickupDeltaButton = nullptr, *defectsActiveButton = nullptr, *defectsEditButton = nullptr;
        const juce::Component *monitorAButton = nullptr, *monitorBButton = nullptr, *monitorCButton = nullptr;
        const juce::Component *monitorDButton = nullptr, *monitorEButton = nullptr;
    };

    /** What the editor knows of its state beyond the widgets' own visible flags. */
    struct State
    {
        float scale = 1.0f; // the editor's UI scale
        bool inspectionShowing = false; // the inspection page replaces the lathe page
        bool hostSync = true; // the host sync button is on
        bool setupMode = false; // the side's start and end are being set
        bool simpleConfigShowing = false; // the lathe settings panel is on screen
        bool defectsShowing = false; // the playback defects panel is on screen
    };

    /** The toolbar's product buttons, then, while the lathe page shows, its areas. The
        inspection page's own areas go after these.
    */
    static juce::Array<HelpRegion> build (const Widgets&, const State&);

    /** Appends build()'s areas to the overlay. */
    static void addTo (DynamicHelpOverlay&, const Widgets&, const State&);
};

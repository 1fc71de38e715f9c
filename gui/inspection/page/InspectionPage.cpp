#include "InspectionPage.h"

#include "framework/host/QuendrelLabsAudioPlayHead.h"
#include "framework/parameters/DistanceUnits.h"
#include "framework/parameters/NumberText.h"
#include "framework/parameters/ParamController.h"
#include "gui/inspection/page/HeatLegend.h"
#include "gui/inspection/page/InspectionLayout.h"
#include "gui/inspection/page/InspectionViewSettings.h"
#include "gui/toolkit/colours/Palette.h"
#include "gui/toolkit/fonts/FontRegistry.h"
#include "processor/DiscDimensions.h"
#include "processor/ParameterTable.h"
#include "processor/QvnCorvantaVmAudioProcessor.h"
#include "processor/TimeText.h"

#include <cmath>

namespace
{
constexpr const char* projectNameCharacters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_()[]+-*/,.;:@?!&/ ";

constexpr float dimmedAlpha = 0.3f;
constexpr float projectNameTextHeight = 14.0f; // nominal pixels: JUCE's text editor's own
constexpr double straightDown = 90.0; // camera angle, degrees
constexpr float mediumZoom = 700.0f;
constexpr float trueMagnification = 203.0f;
constexpr double maximumTickMs = 1000.0;
constexpr double nearPosition = 0.001; // seconds: a statistic position the play head stands on
constexpr double waveformZoomPixelsPerSample = 20.0;

// The unit codes the statistics rows format with.
constexpr int millimetres = (int) DistanceUnitType::millimetres;
constexpr int micrometres = (int) DistanceUnitType::micrometres;
constexpr int centimetresPerSecond = (int) DistanceUnitType::centimetresPerSecond;

juce::String glyph (juce::juce_wchar codePoint)
{
    return juce::String::charToString (codePoint);
}

juce::String degrees (int angle)
{
    return juce::String (angle) + juce::String::charToString ((juce::juce_wchar) 0xb0);
}

void setUpSlider (juce::Slider& slider, double minimum, double maximum, double skew, double value)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setRange (minimum, maximum, 0.0);
    slider.setSkewFactor (skew);
    slider.setValue (value, juce::dontSendNotification);
}

/** Up to three positions of a statistic, in seconds; empty when the statistic has no value. */
juce::Array<double> positionsOf (const ExtremaTracker& record, double rate, int maximum = 3)
{
    juce::Array<double> positions;

    for (const auto* entry : { &record.getBest(), &record.getSecond(), &record.getThird() })
    {
        if (entry->isEmpty() || positions.size() >= maximum)
            break;

        positions.add ((double) entry->index / rate);
    }

    return positions;
}
} // namespace

InspectionPage::InspectionPage (ParamController& controller, QvnCorvantaVmAudioProcessor& owner)
    : params (controller)
    , processor (owner)
    , microscope (controller)
    , reportActions (owner, controller)
    , clock ([]
             { return juce::Time::getMillisecondCounterHiRes(); })
    , modifierSource ([]
                      { return juce::ModifierKeys::getCurrentModifiersRealtime(); })
{
    const juce::Colour grey (Palette::grey), white (Palette::white);

    microscope.addListener (this);

    const auto symbolButton = [this] (juce::TextButton& button, juce::juce_wchar codePoint)
    {
        button.setButtonText (glyph (codePoint));
        button.setLookAndFeel (&symbolLook);
    };
    const auto textButton = [this] (juce::TextButton& button, const juce::String& text)
    {
        button.setButtonText (text);
        button.setLookAndFeel (&customLook);
    };
    const auto toggle = [&] (juce::TextButton& button, const juce::String& text)
    {
        textButton (button, text);
        button.setClickingTogglesState (true);
    };
    const auto label = [this] (juce::Label& l, const juce::String& text, juce::LookAndFeel& look, juce::Colour colour)
    {
        l.setText (text, juce::dontSendNotification);
        l.setLookAndFeel (&look);
        l.setColour (juce::Label::textColourId, colour);
    };

    symbolButton (coarseModelRefreshButton, 0xf021);
    toggle (wireframeButton, "Wireframe");
    toggle (zoomModeButton, "Zoom");
    zoomModeButton.setToggleState (true, juce::dontSendNotification);
    toggle (dollyModeButton, "Dolly");
    toggle (excursionButton, "Excursion");
    toggle (widthButton, "Width");
    toggle (velocityButton, "Velocity");
    toggle (landButton, "Land");

    label (markerLabel, "Reticle", listLook, grey);
    markerCombo.setLookAndFeel (&customLook);
    markerCombo.addItem ("Ruler", 1);
    markerCombo.addItem ("Hair Cross", 2);
    markerCombo.addItem ("None", 3);
    markerCombo.setJustificationType (juce::Justification::centred);
    markerCombo.setSelectedId (3, juce::dontSendNotification);

    symbolButton (viewZoomAButton, 0xf10c);
    textButton (viewZoomBButton, "III");
    textButton (viewZoomCButton, "I");
    textButton (viewAngleAButton, degrees (10));
    textButton (viewAngleBButton, degrees (15));
    textButton (viewAngleCButton, degrees (90));

    viewZoomSlider.setLookAndFeel (&customLook);
    setUpSlider (viewZoomSlider, MicroscopeComponent::minZoom, MicroscopeComponent::maxZoom, 0.2, MicroscopeComponent::defaultZoom);
    flySpeedSlider.setLookAndFeel (&customLook);
    setUpSlider (flySpeedSlider, 0.00005, 1.0, 0.3, 0.001);
    label (flySpeedIcon, glyph (0xf072), symbolLook, grey);

    label (meshQualityLabel, "Mesh Details", listLook, grey);
    meshQualityCombo.setLookAndFeel (&customLook);
    meshQualityCombo.addItemList ({ "Very Low", "Low", "Medium", "High", "Very High" }, 1);
    meshQualityCombo.setJustificationType (juce::Justification::centred);
    meshQualityCombo.setSelectedId (1, juce::dontSendNotification);

    symbolButton (jumpToPrevGrooveButton, 0xf053);
    symbolButton (jumpToNextGrooveButton, 0xf054);
    symbolButton (jumpToStartButton, 0xf048);
    symbolButton (jumpToEndButton, 0xf051);

    // A press on the text reaches the page, which opens the pre-roll menu.
    label (dawSyncLabel, "DAW Playhead Sync", listLook, grey);
    dawSyncLabel.setInterceptsMouseClicks (false, false);

    toggle (playheadReadCoarseButton, "Read");
    toggle (playheadWriteCoarseButton, "Write");
    toggle (playheadReadGrooveButton, "Read");
    toggle (playheadWriteGrooveButton, "Write");

    label (magnificationLabel, "Magnification", listLook, grey);
    label (lightLabel, "Light", listLook, grey);
    label (heatMapLabel, "Heat Map", listLook, grey);
    label (camAngleLabel, "Cam Angle", listLook, grey);

    camAngleSlider.setLookAndFeel (&customLook);
    setUpSlider (camAngleSlider, 10.0, 90.0, 0.5, straightDown);
    lightAngleSlider.setLookAndFeel (&customLook);
    setUpSlider (lightAngleSlider, 10.0, 90.0, 1.0, 10.0);

    label (titleLabel, {}, largeLabelLook, white);
    textButton (microscopeCloseButton, "Back to Lathe");

    projectNameEditor.setLookAndFeel (&customLook);
    projectNameEditor.setInputRestrictions (QvnCorvantaVmAudioProcessor::maxProjectNameLength, projectNameCharacters);
    projectNameEditor.setTextToShowWhenEmpty ("Project Name", grey);
    projectNameEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (Palette::darkGrey).withMultipliedAlpha (dimmedAlpha));

    textButton (projectReportButton, "Project Report");
    symbolButton (reportExportButton, 0xf0c7);

    label (discSideLabel, "Disc Side", listLook, grey);

    // The editor shows the selected side on them: toggles that clicks do not toggle.
    for (auto& button : discSideButtons)
    {
        textButton (button, "-");
        button.setToggleable (true);
    }

    // The area passes its clicks to the rows.
    infoArea.setInterceptsMouseClicks (false, true);
    const char* captions[] = { "", "Diameter", "Excursion", "Width", "Velocity", "Land" };

    for (int i = 0; i < numStatsRows; ++i)
    {
        auto* row = statsRows.add (new StatsRow (captions[i], i == headerRow));
        row->addListener (this);
        infoArea.addAndMakeVisible (row);

        if (i >= excursionRow)
            row->setValueColours (grey, white, white, white);
    }

    statsRows[headerRow]->setHeadText ("Head", false);
    statsRows[headerRow]->setMinText ("Min", false);
    statsRows[headerRow]->setMaxText ("Max", false);
    updateUnitTexts();

    waveform.setSolidColour (juce::Colour (Palette::lightBlue));
    waveform.setFollowZoom (true);
    playheadOverlay.setZoomSlider (&waveformZoomSlider);
    playheadOverlay.addListener (this);

    label (positionCaption, "Pos", listLook, grey);
    label (positionValueLabel, {}, listLook, white);
    label (positionEndLabel, "/  ", listLook, grey);
    label (revolutionCaption, "Rev", listLook, grey);
    label (revolutionValueLabel, {}, listLook, white);
    revolutionValueLabel.setJustificationType (juce::Justification::centredRight);
    label (revolutionEndLabel, "/  ", listLook, grey);
    revolutionEndLabel.setJustificationType (juce::Justification::centredLeft);

    waveformScrollBar.setLookAndFeel (&customLook);
    waveformScrollBar.setRangeLimits (0.0, 0.0, juce::dontSendNotification);
    waveformScrollBar.addListener (this);

    // JUCE wants a range with room in it: 1..2 until there is data to zoom into.
    waveformZoomSlider.setLookAndFeel (&customLook);
    setUpSlider (waveformZoomSlider, 1.0, 2.0, 0.2, 1.0);
    waveformZoomSlider.setColour (juce::Slider::backgroundColourId, juce::Colours::transparentBlack);

    for (auto* button : { &coarseModelRefreshButton, &wireframeButton, &zoomModeButton, &dollyModeButton, &excursionButton, &widthButton, &velocityButton, &landButton, &viewZoomAButton, &viewZoomBButton, &viewZoomCButton, &viewAngleAButton, &viewAngleBButton, &viewAngleCButton, &jumpToPrevGrooveButton, &jumpToNextGrooveButton, &jumpToStartButton, &jumpToEndButton, &playheadReadCoarseButton, &playheadWriteCoarseButton, &playheadReadGrooveButton, &playheadWriteGrooveButton, &microscopeCloseButton, &projectReportButton, &reportExportButton })
        button->addListener (this);

    lightIllustration.addListener (this);
    lightIllustration.addChangeListener (this);

    for (auto* slider : { &viewZoomSlider, &flySpeedSlider, &camAngleSlider, &lightAngleSlider, &waveformZoomSlider })
        slider->addListener (this);

    markerCombo.addListener (this);
    meshQualityCombo.addListener (this);
    projectNameEditor.addListener (this);

    // Children added later lie above: the rulers under the waveform, the overlay over it.
    for (auto* child : std::initializer_list<juce::Component*> { &microscope, &coarseModelRefreshButton, &wireframeButton, &zoomModeButton, &dollyModeButton, &excursionButton, &widthButton, &velocityButton, &landButton, &markerLabel, &markerCombo, &viewZoomAButton, &viewZoomBButton, &viewZoomCButton, &viewAngleAButton, &viewAngleBButton, &viewAngleCButton, &viewZoomSlider, &flySpeedSlider, &flySpeedIcon, &meshQualityLabel, &meshQualityCombo, &jumpToPrevGrooveButton, &jumpToNextGrooveButton, &jumpToStartButton, &jumpToEndButton, &dawSyncLabel, &playheadReadCoarseButton, &playheadWriteCoarseButton, &playheadReadGrooveButton, &playheadWriteGrooveButton, &magnificationLabel, &lightLabel, &heatMapLabel, &camAngleLabel, &camAngleSlider, &lightAngleSlider, &lightIllustration, &titleLabel, &microscopeCloseButton, &projectNameEditor, &projectReportButton, &reportExportButton, &discSideLabel, &discSideButtons[0], &discSideButtons[1], &infoArea, &cutterIllustration, &waveformRulers, &waveform, &playheadOverlay, &positionCaption, &positionValueLabel, &positionEndLabel, &revolutionCaption, &revolutionValueLabel, &revolutionEndLabel, &waveformScrollBar, &waveformZoomSlider, &legendBox })
        addAndMakeVisible (child);

    flySpeedIcon.setVisible (false);
    flySpeedSlider.setVisible (false);

    // The one initial value that is announced: its handler runs once construction is over
    // and hands the microscope and the illustration their light.
    lightAngleSlider.setValue (40.0, juce::sendNotificationAsync);

    startTimerHz (timerHz);
}

InspectionPage::~InspectionPage()
{
    if (settingsRestored)
        saveViewSettings();

    listeners.clear();
    stopTimer();
    microscope.removeListener (this);
    playheadOverlay.removeListener (this);

    for (auto* child : getChildren())
        child->setLookAndFeel (nullptr);
}

void InspectionPage::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void InspectionPage::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

template <typename Callback>
void InspectionPage::notifyListeners (Callback&& callback)
{
    // A listener may delete the page (the editor closing, say): stop there.
    const juce::Component::SafePointer<InspectionPage> alive (this);

    for (int i = listeners.size(); --i >= 0 && alive != nullptr;)
        if (auto* listener = listeners[i])
            callback (*listener);
}

void InspectionPage::setClock (std::function<double()> millisecondClock)
{
    clock = std::move (millisecondClock);
    lastTickMs = 0.0;
}

void InspectionPage::setModifierSource (std::function<juce::ModifierKeys()> source)
{
    modifierSource = std::move (source);
}

//==============================================================================
void InspectionPage::setMode (bool groove)
{
    grooveMode = groove;

    if (microscope.isGrooveMode() != groove)
        microscope.setGrooveMode (groove);

    waveform.clear();
    titleLabel.setText (groove ? "Groove Microscope" : "Disc Statistics", juce::dontSendNotification);
    updateVisibility();

    const juce::Colour grey (Palette::grey), values (groove ? Palette::white : Palette::grey);

    for (int i = excursionRow; i < numStatsRows; ++i)
        statsRows[i]->setValueColours (grey, values, values, values);

    restoreViewSettings();
    microscope.resetAnimation();
    microscope.snapAnimation();

    // Delivered later: each re-applies its quantity, the row colours and the legend.
    for (auto* button : { &widthButton, &excursionButton, &velocityButton, &landButton })
        if (button->getToggleState())
            button->triggerClick();

    resized();
}

void InspectionPage::updateVisibility()
{
    const auto disc = ! grooveMode;

    for (auto* child : std::initializer_list<juce::Component*> { &excursionButton, &widthButton, &velocityButton, &landButton, &heatMapLabel, &legendBox, &projectNameEditor, &projectReportButton, &reportExportButton, &coarseModelRefreshButton, &discSideLabel, &playheadReadCoarseButton, &playheadWriteCoarseButton })
        child->setVisible (disc);

    for (auto* child : std::initializer_list<juce::Component*> { &wireframeButton, &meshQualityLabel, &meshQualityCombo, &lightLabel, &lightAngleSlider, &lightIllustration, &cutterIllustration, &playheadReadGrooveButton, &playheadWriteGrooveButton })
        child->setVisible (grooveMode);

    // The side indicators belong to the disc statistics; there the editor shows those of the
    // sides that exist.
    if (grooveMode)
        for (auto& button : discSideButtons)
            button.setVisible (false);
}

void InspectionPage::setCapturedAudio (const juce::AudioBuffer<float>& buffer, double sampleRate, double offsetSeconds)
{
    setCapturedAudio (buffer, sampleRate, offsetSeconds, nullptr);
}

void InspectionPage::setCapturedAudio (const juce::AudioBuffer<float>& buffer, double sampleRate, double offsetSeconds, std::shared_ptr<const void> owner)
{
    captureOffset = offsetSeconds;
    updateLegend();

    if (owner != nullptr)
        waveform.loadBufferInBackground (buffer, sampleRate, std::move (owner));
    else
        waveform.loadBuffer (buffer, sampleRate);

    const auto length = waveformLength();

    if (playheadOverlay.getLength() != length)
        playheadOverlay.setLength (length);

    positionEndLabel.setText ("/  " + TimeText::formatMinutesSecondsMillis (length + offsetSeconds), juce::dontSendNotification);
    revolutionEndLabel.setText ("/  " + detail::formatFixed ((length + offsetSeconds) / secondsPerRevolution(), 1), juce::dontSendNotification);

    // The zoom reaches 20 pixels a sample; without data or width it has nowhere to go.
    const auto width = waveform.getWidth();
    const auto deepest = width > 0 && sampleRate > 0.0 ? length * sampleRate / width * waveformZoomPixelsPerSample : 0.0;

    if (deepest > 1.0)
    {
        waveformZoomSlider.setRange (1.0, deepest, 0.0);
    }
    else
    {
        waveformZoomSlider.setRange (1.0, 2.0, 0.0);
        waveformZoom = 1.0;
    }

    waveformZoomSlider.setValue (waveformZoom, juce::dontSendNotification);
    waveformZoom = waveformZoomSlider.getValue();

    const juce::Range<double> whole (0.0, juce::jmax (length, 0.0));

    if (waveformScrollBar.getRangeLimit() != whole)
        waveformScrollBar.setRangeLimits (whole, juce::dontSendNotification);

    waveformScrollBar.setCurrentRange (whole, juce::dontSendNotification);

    waveformRulers.setTimeOffset (captureOffset);
    waveformRulers.setRevolutionPeriod (secondsPerRevolution());
    scrollToPlayhead();

    if (grooveMode)
    {
        waveform.setSolidColour (juce::Colour (Palette::lightBlue));
        waveform.setDisplayChannel (-1);
    }
    else
    {
        waveform.setDisplayChannel (juce::jmax (0, selectedHeatMap()));
    }

    waveformRulers.setBaselineAtBottom (! grooveMode);
    waveform.setUpperHalfOnly (! grooveMode);
    waveformRulers.repaint();
    waveform.repaint();
}

void InspectionPage::setPlayheadTime (double seconds, int reason)
{
    const auto length = waveformLength();

    if (playheadOverlay.getLength() != length)
        playheadOverlay.setLength (length);

    playheadOverlay.setPlayhead (seconds, true, reason);
}

double InspectionPage::getPlayheadTime() const noexcept
{
    return playheadOverlay.getPlayhead();
}

void InspectionPage::clearStats()
{
    for (int i = diameterRow; i < numStatsRows; ++i)
    {
        statsRows[i]->setHeadText ("-", false);
        statsRows[i]->setMinText ("-", false);
        statsRows[i]->setMaxText ("-", false);
    }
}

void InspectionPage::setStats (const ExtremaTracker& land, const ExtremaTracker& excursion, const ExtremaTracker& widthMinimum, const ExtremaTracker& widthMaximum, const ExtremaTracker& velocity, double rate)
{
    if (! (rate > 0.0))
        return;

    const auto show = [rate] (StatsRow& row, StatsRow::Column column, const ExtremaTracker& record, int unitType, int maximumPositions)
    {
        const auto positions = positionsOf (record, rate, maximumPositions);
        row.setPositions (column, positions);

        if (positions.isEmpty())
            row.setText (column, "...", false);
        else
            row.setValue (column, (float) record.getBest().value, unitType);
    };

    show (*statsRows[excursionRow], StatsRow::max, excursion, micrometres, 3);
    show (*statsRows[widthRow], StatsRow::min, widthMinimum, micrometres, 3);
    show (*statsRows[widthRow], StatsRow::max, widthMaximum, micrometres, 3);
    show (*statsRows[velocityRow], StatsRow::max, velocity, centimetresPerSecond, 3);
    show (*statsRows[landRow], StatsRow::min, land, micrometres, 1);

    if (grooveMode)
        return;

    auto& diameter = *statsRows[diameterRow];
    const auto count = microscope.getCoarseRecordCount();

    if (count > 0)
    {
        const auto* records = microscope.getCoarseRecords();
        diameter.setMinPositions ({ (double) (count - 1) / rate });
        diameter.setMinValue ((float) (2.0 * records[count - 1].centreRadius), millimetres);
        diameter.setMaxPositions ({ 0.0 });
        diameter.setMaxValue ((float) (2.0 * records[0].centreRadius), millimetres);
    }
    else
    {
        diameter.setMinPositions ({});
        diameter.setMinText ("...", false);
        diameter.setMaxPositions ({});
        diameter.setMaxText ("...", false);
    }
}

void InspectionPage::setImperial (bool shouldBeImperial)
{
    if (imperial == shouldBeImperial)
        return;

    imperial = shouldBeImperial;
    updateLegend();

    for (auto* row : statsRows)
        row->setImperial (imperial);

    updateUnitTexts();
    repaint();
}

void InspectionPage::updateUnitTexts()
{
    statsRows[headerRow]->setUnitText ({});
    statsRows[diameterRow]->setUnitText (distanceUnitName (DistanceUnitType::millimetres, imperial));

    for (auto row : { excursionRow, widthRow, landRow })
        statsRows[row]->setUnitText (distanceUnitName (DistanceUnitType::micrometres, imperial));

    statsRows[velocityRow]->setUnitText (distanceUnitName (DistanceUnitType::centimetresPerSecond, imperial));
}

void InspectionPage::updateLegend()
{
    if (grooveMode)
    {
        waveform.setHeatGradient (HeatLegend::grooveWaveformRamp, waveform.getHeight(), 1.0, 0.0);
        return;
    }

    const auto quantity = selectedHeatMap();

    if (quantity < 0)
        return;

    const auto entry = HeatLegend::entryFor ((HeatLegend::Quantity) quantity, microscope.getHeatRamp (quantity), imperial, widthLegendOffset);
    legendBox.setLegend (entry.ramp, entry.highText, entry.normalText, entry.lowText);
    waveform.setHeatGradient (entry.ramp, waveform.getHeight(), entry.waveformScale, entry.waveformOffset);
}

void InspectionPage::setWidthLegendRange (double minimumMetres, double nominalMetres, double maximumMetres)
{
    widthLegendOffset = nominalMetres;
    microscope.setHeatRamp (MicroscopeComponent::widthHeat, HeatLegend::widthRamp (minimumMetres, nominalMetres, maximumMetres));
}

void InspectionPage::setExcursionLegendRange (double maximumMetres)
{
    microscope.setHeatRamp (MicroscopeComponent::excursionHeat, HeatLegend::excursionRamp (maximumMetres));
}

void InspectionPage::setLandLegendRange (double minimumMetres)
{
    microscope.setHeatRamp (MicroscopeComponent::landHeat, HeatLegend::landRamp (minimumMetres));
}

//==============================================================================
void InspectionPage::restoreViewSettings()
{
    const auto settings = InspectionViewSettings::load (params, grooveMode);

    microscope.setZoom (settings.zoom);
    camAngleSlider.setValue (settings.viewAngle, juce::sendNotificationAsync);
    storedCamAngle = settings.viewAngle;
    dollyModeButton.setToggleState (settings.dolly, juce::sendNotification);

    // An unchanged selection announces nothing, yet the microscope may still show its own
    // first reticle rather than the one the box shows.
    if (markerCombo.getSelectedId() == settings.reticle)
        microscope.setReticleMode (settings.reticle);

    markerCombo.setSelectedId (settings.reticle, juce::sendNotificationAsync);

    if (grooveMode)
    {
        lightAngleSlider.setValue (settings.lightPosition, juce::sendNotificationAsync);
        lightIllustration.setColourMode (settings.lightColour, true);
        wireframeButton.setToggleState (settings.wireframe, juce::sendNotification);
        meshQualityCombo.setSelectedId (settings.meshDetail, juce::sendNotificationAsync);
    }
    else
    {
        if (auto* button = heatMapButton (settings.heatMap))
            button->setToggleState (true, juce::sendNotification);

        lightIllustration.setColourMode (0, true);
    }

    // Write only where the host's transport follows, whatever was stored.
    const auto canWrite = canControlTransport();
    readButton (grooveMode).setToggleState (settings.read, juce::dontSendNotification);
    writeButton (grooveMode).setToggleState (settings.write && canWrite, juce::dontSendNotification);
    writeButton (grooveMode).setEnabled (canWrite);
    (grooveMode ? prerollGroove : prerollCoarse) = settings.preroll;

    applyZoomAndDollyRules();
    settingsRestored = true;
}

void InspectionPage::saveViewSettings()
{
    InspectionViewSettings settings;
    settings.zoom = microscope.getZoom();
    settings.viewAngle = (float) camAngleSlider.getValue();
    settings.dolly = dollyModeButton.getToggleState();
    settings.reticle = markerCombo.getSelectedId();
    settings.lightColour = lightIllustration.getColourMode();
    settings.lightPosition = (float) lightAngleSlider.getValue();
    settings.wireframe = microscope.isWireframe();
    settings.meshDetail = meshQualityCombo.getSelectedId();
    settings.heatMap = microscope.getHeatMapMode();
    settings.save (params, grooveMode);
}

bool InspectionPage::isReadOn() const noexcept
{
    return readButton (grooveMode).getToggleState();
}

bool InspectionPage::isWriteOn() const noexcept
{
    return writeButton (grooveMode).getToggleState();
}

//==============================================================================
juce::PopupMenu InspectionPage::createPrerollMenu()
{
    const auto rpm = currentDiscSpeedRpm (params);
    const auto current = grooveMode ? prerollGroove : prerollCoarse;

    juce::PopupMenu menu;
    menu.setLookAndFeel (&customLook);
    menu.addItem (1, "No pre-roll", true, current == 0);

    for (int n = 1; n <= maxPreroll; ++n)
    {
        juce::String text ("Pre-roll " + juce::String (n) + " revolution");

        if (n != 1)
            text << "s";

        text << " (" << detail::formatFixed (n * 60.0 / rpm, 1) << " seconds)";
        menu.addItem (n + 1, text, true, current == n);
    }

    return menu;
}

void InspectionPage::prerollChosen (int itemId)
{
    if (itemId < 1 || itemId > maxPreroll + 1)
        return;

    const auto revolutions = itemId - 1;
    (grooveMode ? prerollGroove : prerollCoarse) = revolutions;
    InspectionViewSettings::writePreroll (params, grooveMode, revolutions);
}

//==============================================================================
bool InspectionPage::hitTest (int x, int y)
{
    for (auto* child : getChildren())
        if (child->isVisible() && child->getBounds().contains (x, y))
            return true;

    return false;
}

void InspectionPage::mouseDown (const juce::MouseEvent& event)
{
    if (! event.mods.isRightButtonDown() || ! dawSyncLabel.getBounds().contains (event.getPosition()))
        return;

    const auto area = juce::Rectangle<int> (1, 1).withPosition (event.getScreenPosition());
    createPrerollMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&dawSyncLabel).withTargetScreenArea (area),
                                       [page = juce::Component::SafePointer<InspectionPage> (this)] (int chosen)
                                       {
                                           if (page != nullptr)
                                               page->prerollChosen (chosen);
                                       });
}

void InspectionPage::setScale (float newScale)
{
    for (auto* look : { static_cast<juce::ScalableLookAndFeel*> (&customLook), static_cast<juce::ScalableLookAndFeel*> (&listLook), static_cast<juce::ScalableLookAndFeel*> (&symbolLook), static_cast<juce::ScalableLookAndFeel*> (&largeLabelLook) })
        look->scale = newScale;

    legendBox.setScale (newScale);
    infoArea.setScale (newScale);
    waveformRulers.setScale (newScale);
    playheadOverlay.setScale (newScale);
    cutterIllustration.setScale (newScale);
    microscope.setUiScale (newScale);

    if (lightIllustration.scale != newScale)
    {
        lightIllustration.scale = newScale;
        lightIllustration.resized();
        lightIllustration.repaint();
    }

    for (auto* row : statsRows)
        row->setScale (newScale);

    // A text editor keeps the font it was given, whatever its look's scale.
    projectNameEditor.applyFontToAllText (FontRegistry::getRegularFont (projectNameTextHeight * newScale));

    ScalableComp::setScale (newScale);

    if (isShowing() && ! grooveMode)
        notifyListeners ([] (Listener& l)
                         { l.refreshDiscStatistics(); });
}

void InspectionPage::resized()
{
    ScalableComp::resized();

    const auto layout = InspectionLayout::compute (scale, getWidth(), grooveMode);

    microscope.setBounds (layout.microscope);
    markerLabel.setBounds (layout.markerLabel);
    markerCombo.setBounds (layout.markerCombo);
    magnificationLabel.setBounds (layout.magnificationLabel);
    viewZoomAButton.setBounds (layout.viewZoomButtons[0]);
    viewZoomBButton.setBounds (layout.viewZoomButtons[1]);
    viewZoomCButton.setBounds (layout.viewZoomButtons[2]);
    viewZoomSlider.setBounds (layout.viewZoomSlider);
    zoomModeButton.setBounds (layout.zoomModeButton);
    dollyModeButton.setBounds (layout.dollyModeButton);
    camAngleLabel.setBounds (layout.camAngleLabel);
    viewAngleAButton.setBounds (layout.viewAngleButtons[0]);
    viewAngleBButton.setBounds (layout.viewAngleButtons[1]);
    viewAngleCButton.setBounds (layout.viewAngleButtons[2]);
    camAngleSlider.setBounds (layout.camAngleSlider);
    lightLabel.setBounds (layout.lightLabel);
    lightIllustration.setBounds (layout.lightIllustration);
    lightAngleSlider.setBounds (layout.lightAngleSlider);
    wireframeButton.setBounds (layout.wireframeButton);
    meshQualityLabel.setBounds (layout.meshQualityLabel);
    meshQualityCombo.setBounds (layout.meshQualityCombo);
    heatMapLabel.setBounds (layout.heatMapLabel);
    excursionButton.setBounds (layout.heatMapButtons[0]);
    widthButton.setBounds (layout.heatMapButtons[1]);
    velocityButton.setBounds (layout.heatMapButtons[2]);
    landButton.setBounds (layout.heatMapButtons[3]);
    legendBox.setBounds (layout.legendBox);
    titleLabel.setBounds (layout.titleLabel);
    coarseModelRefreshButton.setBounds (layout.coarseModelRefreshButton);
    microscopeCloseButton.setBounds (layout.microscopeCloseButton);

    for (size_t i = 0; i < discSideButtons.size(); ++i)
        discSideButtons[i].setBounds (layout.discSideButtons[i]);

    discSideLabel.setBounds (layout.discSideLabel);
    infoArea.setBounds (layout.infoArea);

    for (int i = 0; i < statsRows.size(); ++i)
        statsRows[i]->setBounds (layout.statsRows[(size_t) i]);

    projectNameEditor.setBounds (layout.projectNameEditor);
    projectReportButton.setBounds (layout.projectReportButton);
    reportExportButton.setBounds (layout.reportExportButton);
    cutterIllustration.setBounds (layout.cutterIllustration);
    flySpeedIcon.setBounds (layout.flySpeedIcon);
    flySpeedSlider.setBounds (layout.flySpeedSlider);
    positionCaption.setBounds (layout.positionCaption);
    positionValueLabel.setBounds (layout.positionValueLabel);
    positionEndLabel.setBounds (layout.positionEndLabel);
    jumpToStartButton.setBounds (layout.jumpToStartButton);
    jumpToEndButton.setBounds (layout.jumpToEndButton);
    revolutionCaption.setBounds (layout.revolutionCaption);
    revolutionValueLabel.setBounds (layout.revolutionValueLabel);
    revolutionEndLabel.setBounds (layout.revolutionEndLabel);
    jumpToPrevGrooveButton.setBounds (layout.jumpToPrevGrooveButton);
    jumpToNextGrooveButton.setBounds (layout.jumpToNextGrooveButton);
    dawSyncLabel.setBounds (layout.dawSyncLabel);
    playheadReadCoarseButton.setBounds (layout.readButton);
    playheadReadGrooveButton.setBounds (layout.readButton);
    playheadWriteCoarseButton.setBounds (layout.writeButton);
    playheadWriteGrooveButton.setBounds (layout.writeButton);
    waveformZoomSlider.setBounds (layout.waveformZoomSlider);
    waveform.setBounds (layout.waveform);
    waveformRulers.setBounds (layout.waveformRulers);
    waveformRulers.setLayoutValues (layout.rulersLeftInset, layout.rulersBottomSpace, layout.rulersGap);
    playheadOverlay.setBounds (layout.playheadOverlay);
    waveformScrollBar.setBounds (layout.waveformScrollBar);
}

//==============================================================================
juce::TextButton* InspectionPage::heatMapButton (int quantity) noexcept
{
    switch (quantity)
    {
        case HeatLegend::excursion:
            return &excursionButton;
        case HeatLegend::width:
            return &widthButton;
        case HeatLegend::velocity:
            return &velocityButton;
        case HeatLegend::land:
            return &landButton;
        default:
            return nullptr;
    }
}

int InspectionPage::selectedHeatMap() const noexcept
{
    const juce::TextButton* buttons[] = { &excursionButton, &widthButton, &velocityButton, &landButton };

    for (int i = 0; i < 4; ++i)
        if (buttons[i]->getToggleState())
            return i;

    return -1;
}

bool InspectionPage::canControlTransport() const
{
    auto* playHead = dynamic_cast<QuendrelLabsAudioPlayHead*> (processor.getPlayHead());
    return playHead != nullptr && playHead->canControlTransport();
}

double InspectionPage::secondsPerRevolution() const noexcept
{
    return microscope.secondsPerRevolution();
}

double InspectionPage::waveformLength() const
{
    return waveform.getTotalLength();
}

//==============================================================================
void InspectionPage::buttonClicked (juce::Button* button)
{
    if (button == &wireframeButton)
    {
        microscope.setWireframe (wireframeButton.getToggleState());
    }
    else if (button == &excursionButton || button == &widthButton || button == &velocityButton || button == &landButton)
    {
        selectHeatMap (*static_cast<juce::TextButton*> (button));
    }
    else if (button == &zoomModeButton || button == &dollyModeButton)
    {
        auto& other = button == &zoomModeButton ? dollyModeButton : zoomModeButton;
        other.setToggleState (! button->getToggleState(), juce::dontSendNotification);
        microscope.setDollyMode (dollyModeButton.getToggleState());
        applyZoomAndDollyRules();
    }
    else if (button == &viewZoomAButton)
    {
        microscope.setZoom (microscope.fitZoom());
    }
    else if (button == &viewZoomBButton)
    {
        microscope.setZoom (mediumZoom);
    }
    else if (button == &viewZoomCButton)
    {
        microscope.setZoom (microscope.zoomForMagnification (trueMagnification));
    }
    else if (button == &viewAngleAButton || button == &viewAngleBButton || button == &viewAngleCButton)
    {
        const auto angle = button == &viewAngleAButton ? 10.0 : button == &viewAngleBButton ? 15.0
                                                                                            : straightDown;
        camAngleSlider.setValue (angle, juce::sendNotificationAsync);
    }
    else if (button == &jumpToNextGrooveButton)
    {
        jumpTo (getPlayheadTime() - secondsPerRevolution(), byPreviousRevolution);
    }
    else if (button == &jumpToPrevGrooveButton)
    {
        jumpTo (getPlayheadTime() + secondsPerRevolution(), byNextRevolution);
    }
    else if (button == &jumpToStartButton)
    {
        jumpTo (0.0, byStart);
    }
    else if (button == &jumpToEndButton)
    {
        jumpTo (waveformLength(), byEnd);
    }
    else if (button == &microscopeCloseButton)
    {
        saveViewSettings();
        stopFlying();
        notifyListeners ([] (Listener& l)
                         { l.closePage(); });
    }
    else if (button == &coarseModelRefreshButton)
    {
        notifyListeners ([] (Listener& l)
                         { l.refreshDiscStatistics(); });
        microscope.refresh (false, true);
    }
    else if (button == &projectReportButton)
    {
        reportActions.viewDiscReport (projectNameEditor.getText().trim());
    }
    else if (button == &reportExportButton)
    {
        reportActions.exportDiscReport (reportExportButton, projectNameEditor.getText().trim());
    }
    else if (button == &playheadReadCoarseButton || button == &playheadWriteCoarseButton || button == &playheadReadGrooveButton || button == &playheadWriteGrooveButton)
    {
        const auto groove = button == &playheadReadGrooveButton || button == &playheadWriteGrooveButton;
        const auto read = button == &playheadReadGrooveButton || button == &playheadReadCoarseButton;
        InspectionViewSettings::writeFlag (params, groove, read ? InspectionViewSettings::readKey (groove) : InspectionViewSettings::writeKey (groove), button->getToggleState());
        stopFlying();
    }
    else if (button == &lightIllustration)
    {
        lightIllustration.showColourMenu();
    }
}

void InspectionPage::applyZoomAndDollyRules()
{
    const auto dolly = dollyModeButton.getToggleState();

    if (! dolly)
    {
        storedCamAngle = (float) camAngleSlider.getValue();
        camAngleSlider.setValue (straightDown, juce::sendNotificationAsync);
    }
    else
    {
        camAngleSlider.setValue (storedCamAngle, juce::sendNotificationAsync);
    }

    for (auto* control : std::initializer_list<juce::Component*> { &camAngleSlider, &viewAngleAButton, &viewAngleBButton, &viewAngleCButton })
        control->setEnabled (dolly);

    for (auto* control : std::initializer_list<juce::Component*> { &camAngleSlider, &viewAngleAButton, &viewAngleBButton, &viewAngleCButton, &camAngleLabel })
        control->setAlpha (dolly ? 1.0f : dimmedAlpha);
}

void InspectionPage::selectHeatMap (juce::TextButton& clicked)
{
    const auto quantity = &clicked == &excursionButton ? 0 : &clicked == &widthButton  ? 1
                                                         : &clicked == &velocityButton ? 2
                                                                                       : 3;
    microscope.setHeatMapMode (quantity);

    // One quantity is always on: a click on the lit button leaves it lit.
    for (auto* button : { &excursionButton, &widthButton, &velocityButton, &landButton })
        button->setToggleState (false, juce::dontSendNotification);

    clicked.setToggleState (true, juce::dontSendNotification);

    if (! grooveMode)
    {
        colourStatsRows();
        waveform.setDisplayChannel (quantity);
    }

    updateLegend();
}

void InspectionPage::colourStatsRows()
{
    const juce::Colour grey (Palette::grey), white (Palette::white);
    const auto chosenRow = excursionRow + selectedHeatMap();

    statsRows[diameterRow]->setValueColours (grey, white, white, white);

    for (int i = excursionRow; i < numStatsRows; ++i)
    {
        const auto colour = i == chosenRow ? white : grey;
        statsRows[i]->setValueColours (colour, colour, colour, colour);
    }
}

//==============================================================================
void InspectionPage::sliderValueChanged (juce::Slider* slider)
{
    if (slider == &viewZoomSlider)
    {
        const auto zoom = juce::jlimit (MicroscopeComponent::minZoom, MicroscopeComponent::maxZoom, (float) viewZoomSlider.getValue());

        if (zoom != microscope.getZoom())
            microscope.setZoom (zoom);
    }
    else if (slider == &camAngleSlider)
    {
        const auto radians = (camAngleSlider.getValue() - straightDown) * juce::MathConstants<double>::pi / 180.0;
        microscope.setViewAngle (juce::jlimit (MicroscopeComponent::lowestViewAngle, MicroscopeComponent::highestViewAngle, (float) radians));
    }
    else if (slider == &lightAngleSlider)
    {
        const auto light = (float) (lightAngleSlider.getMaximum() - lightAngleSlider.getValue());
        microscope.setLightAngle (light);

        if (light != lightIllustration.getLightAngle())
            lightIllustration.setLightAngle (light);
    }
    else if (slider == &waveformZoomSlider)
    {
        waveformZoomChanged();
    }
}

void InspectionPage::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &markerCombo)
        microscope.setReticleMode (markerCombo.getSelectedId());
    else if (box == &meshQualityCombo)
        microscope.setMeshDetail (meshQualityCombo.getSelectedId() - 1);
}

void InspectionPage::textEditorTextChanged (juce::TextEditor& editor)
{
    if (&editor == &projectNameEditor)
        notifyListeners ([&editor] (Listener& l)
                         { l.projectNameChanged (editor); });
}

void InspectionPage::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &lightIllustration)
    {
        const auto colours = lightIllustration.getLightColours();
        microscope.setLightColours (colours.first, colours.second);
    }
}

//==============================================================================
void InspectionPage::statsRowPositionClicked (StatsRow& row, const juce::Array<double>& positions)
{
    if (positions.isEmpty())
        return;

    // Repeated clicks step through the occurrences, back to the first after the last.
    auto target = positions.getFirst();
    const auto playhead = getPlayheadTime();

    for (int i = 0; i < positions.size(); ++i)
    {
        if (std::abs (positions[i] - playhead) < nearPosition)
        {
            if (i + 1 < positions.size())
                target = positions[i + 1];

            break;
        }
    }

    setPlayheadTime (target, byStatistic);
    scrollToPlayhead();

    if (! grooveMode)
        statsRowClicked (row);
}

void InspectionPage::statsRowClicked (StatsRow& row)
{
    if (grooveMode)
        return;

    const auto index = statsRows.indexOf (&row);

    if (auto* button = heatMapButton (index - excursionRow); button != nullptr && index >= excursionRow)
        button->setToggleState (true, juce::sendNotification);
}

//==============================================================================
void InspectionPage::playHeadMoved (double seconds, int reason)
{
    showTime (seconds, false);

    if (reason == byEditor || ! params.getValueAsBool (hostPlayHeadSyncIndex) || ! isWriteOn())
        return;

    if (auto* playHead = dynamic_cast<QuendrelLabsAudioPlayHead*> (processor.getPlayHead()); playHead != nullptr && playHead->canControlTransport())
    {
        const auto preroll = grooveMode ? prerollGroove : prerollCoarse;
        playHead->setPosition (seconds + captureOffset - preroll * 60.0 / currentDiscSpeedRpm (params));
    }
}

void InspectionPage::showTime (double seconds, bool fromAnimation)
{
    const auto length = playheadOverlay.getLength();

    if (fromAnimation)
    {
        if (flying)
            microscope.setViewTime (seconds, length);
    }
    else if (modifierSource().isShiftDown() && ! isReadOn() && ! isWriteOn())
    {
        // Shift flies the camera to the new place instead of jumping there.
        flying = true;
        flyPosition = microscope.getViewTime();
        flyTarget = seconds;
    }
    else
    {
        flying = false;
        microscope.setViewTime (seconds, length);
    }

    playheadOverlay.setPlayhead (seconds, false, byEditor);

    const auto hostTime = seconds + captureOffset;
    positionValueLabel.setText (TimeText::formatMinutesSecondsMillis (hostTime), juce::dontSendNotification);
    revolutionValueLabel.setText (detail::formatFixed (hostTime / secondsPerRevolution(), 1), juce::dontSendNotification);

    showHeadValues (seconds);
}

void InspectionPage::showHeadValues (double seconds)
{
    const auto sample = juce::jmax (0, juce::roundToInt (microscope.getSampleRate() * seconds));
    MicroscopeComponent::ReadOut values;

    if (grooveMode)
    {
        if (const auto count = microscope.getGrooveRecordCount(); count > 0)
            values = microscope.getGrooveValuesAt (juce::jmin (sample, count - 1));

        values.excursion = std::abs (values.excursion);

        if (values.width != cutterIllustration.getGrooveWidth() || values.excursion != cutterIllustration.getExcursion())
            cutterIllustration.setCutterPosition (values.width, values.excursion);
    }
    else if (const auto count = microscope.getCoarseRecordCount(); count > 0)
    {
        values = microscope.getCoarseValuesAt (juce::jmin (sample, count - 1));
    }

    statsRows[diameterRow]->setHeadValue ((float) (2.0 * values.radius), millimetres);
    statsRows[excursionRow]->setHeadValue ((float) values.excursion, micrometres);
    statsRows[widthRow]->setHeadValue ((float) values.width, micrometres);
    statsRows[velocityRow]->setHeadValue ((float) values.velocity, centimetresPerSecond);

    if (values.hasLand)
        statsRows[landRow]->setHeadValue ((float) values.land, micrometres);
    else
        statsRows[landRow]->setHeadText ("...", false);
}

void InspectionPage::jumpTo (double seconds, int reason)
{
    playheadOverlay.setPlayhead (seconds, true, reason);
    scrollToPlayhead();
}

//==============================================================================
void InspectionPage::microscopeMouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        notifyListeners ([&event] (Listener& l)
                         { l.showContextMenu (event); });
    else
        lastDragY = event.y;
}

void InspectionPage::microscopeMouseDrag (const juce::MouseEvent& event)
{
    const auto height = microscope.getHeight();

    // The drag's scale is seconds per pixel of the view's height.
    if (height <= 0)
        return;

    const auto secondsPerPixel = (float) (microscope.secondsInView() / height);
    const auto seconds = juce::jlimit (0.0, playheadOverlay.getLength(), getPlayheadTime() + secondsPerPixel * (event.y - lastDragY));
    playheadOverlay.setPlayhead (seconds, true, byMicroscopeDrag);
    scrollToPlayhead();
    lastDragY = event.y;
}

//==============================================================================
void InspectionPage::waveformZoomChanged()
{
    waveformZoom = waveformZoomSlider.getValue();
    playheadOverlay.setView (waveformZoom, waveformScrollBar.getCurrentRangeStart());

    const auto start = fitScrollRange (waveformScrollBar.getCurrentRangeStart());
    waveform.setView (waveformZoom, start);
    waveformRulers.setView (waveformZoom, start);
    scrollToPlayhead();
}

double InspectionPage::fitScrollRange (double start)
{
    const auto visible = waveformLength() / waveformZoom;
    const auto fitted = waveformScrollBar.getRangeLimit().constrainRange ({ start, start + visible });

    if (fitted != waveformScrollBar.getCurrentRange())
        waveformScrollBar.setCurrentRange (fitted, juce::dontSendNotification);

    return waveformScrollBar.getCurrentRangeStart();
}

void InspectionPage::scrollBarMoved (juce::ScrollBar* bar, double newRangeStart)
{
    if (bar != &waveformScrollBar)
        return;

    waveform.setView (waveformZoom, newRangeStart);
    waveformRulers.setView (waveformZoom, newRangeStart);
    fitScrollRange (newRangeStart);
    playheadOverlay.setView (waveformZoom, newRangeStart);
}

void InspectionPage::scrollToPlayhead()
{
    const auto start = getPlayheadTime() - waveformLength() / waveformZoom / 2.0;
    const auto end = start + waveformScrollBar.getCurrentRangeSize();
    waveformScrollBar.setCurrentRange ({ start, juce::jmax (end, start) }, juce::sendNotificationAsync);
    scrollBarMoved (&waveformScrollBar, waveformScrollBar.getCurrentRangeStart());
}

//==============================================================================
void InspectionPage::timerCallback()
{
    const auto now = clock();

    if (lastTickMs == 0.0)
        lastTickMs = now;

    const auto elapsedMs = juce::jmin (now - lastTickMs, maximumTickMs);

    // The wheel zooms the microscope itself: the slider follows unless it is being dragged.
    if (! viewZoomSlider.isMouseButtonDown() && (float) viewZoomSlider.getValue() != microscope.getZoom())
        viewZoomSlider.setValue (microscope.getZoom(), juce::dontSendNotification);

    flySpeedIcon.setVisible (flying);
    flySpeedSlider.setVisible (flying);
    lightAngleSlider.setAlpha (microscope.isWholeDiscVisible() ? dimmedAlpha : 1.0f);

    // A move still on its way to the page decides where the camera goes: a fly step now would
    // overwrite the play head that move is delivered with.
    if (flying && ! playheadOverlay.isNotificationPending())
    {
        // The speed is seconds of groove per second.
        const auto step = flySpeedSlider.getValue() * elapsedMs * 0.001;

        if (flyTarget > flyPosition)
        {
            flyPosition += step;
            flying = flyPosition < flyTarget;
        }
        else
        {
            flyPosition -= step;
            flying = flyPosition > flyTarget;
        }

        showTime (flyPosition, true);
    }

    lastTickMs = now;
}

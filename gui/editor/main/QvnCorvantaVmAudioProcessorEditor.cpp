/*
 * Builds the product editor's component tree and ties it to the processor. The constructor stacks
 * the background, the lathe page and the inspection page, and passes nearly every control through
 * a small set-up helper that gives it its look and, for buttons and combos, registers the editor
 * as listener. Sliders are tied to their parameters in one pass from a table once they are styled.
 * Only then does the editor scale itself and tell the processor which page shows and that capture
 * is wanted; the destructor withdraws the capture request. Commands to the processor go through
 * sendCommand and sendCommandValue.
 */
#include "gui/editor/main/QvnCorvantaVmAudioProcessorEditor.h"

#include "gui/toolkit/colours/Palette.h"
#include "processor/ParameterTable.h"

namespace
{
constexpr juce::uint32 captionGrey = Palette::grey;
constexpr juce::uint32 dimCaption = 0xff444444;
constexpr juce::uint32 panelText = 0xffaaaaaa;

juce::String glyph (juce::juce_wchar codePoint)
{
    // The code points used here lie in Unicode's private use area, so they show as icons only in a
    // font that defines them; the buttons that carry them therefore take lookSymbol.
    return juce::String::charToString (codePoint);
}
} // namespace

QvnCorvantaVmAudioProcessorEditor::QvnCorvantaVmAudioProcessorEditor (QvnCorvantaVmAudioProcessor& processorToEdit)
    : QuendrelLabsEditor (processorToEdit)
    , inspectionPage (processorToEdit.getParamController(), processorToEdit)
    , latheProcessor (processorToEdit)
{
    baseWidth = 1096;
    baseHeight = 664;
    // One zeroed state for each cell of the progress bar, which receives the whole set further
    // down, before a model has come.
    modelSegments.assign ((size_t) DiscModelProgressBar::cellCount, 0);
    statisticsLoad.installedStates = processorToEdit.getInstalledStateCount();

    // The bubble joins the desktop only when it is first shown, so building an editor needs no display.
    warningBubble.setAllowedPlacement (juce::BubbleComponent::above);
    warningBubble.setColour (juce::BubbleComponent::backgroundColourId, juce::Colour (Palette::white));

    // Later children are drawn over earlier ones, so the background has to be added before the two
    // pages.
    addAndMakeVisible (background);
    addAndMakeVisible (lathePage);
    addAndMakeVisible (inspectionPage);
    // The page itself lets clicks through but its children still take them. As the background
    // passes clicks too, a click on an empty spot reaches the editor.
    lathePage.setInterceptsMouseClicks (false, true);
    inspectionPage.setInterceptsMouseClicks (false, true);
    inspectionPage.addListener (this);
    // The two pages share the same place and the editor opens on the lathe page, which is also the
    // page reported to the processor at the end of the constructor.
    inspectionPage.setVisible (false);

    // Toolbar strip
    setUpButton (qualityButton, &toolbarLook, false);
    qualityButton.setRepaintsOnMouseActivity (true);
    addAndMakeVisible (qualityButton);
    setUpButton (metricImperialButton, &toolbarLook, false);
    addAndMakeVisible (metricImperialButton);

    addToPage (lathePage, meterPanel);
    meterPanel.setInterceptsMouseClicks (false, true);

    // Transport captions and values
    setUpLabel (playheadTitle, lookNakedButton, "Playhead", juce::Justification::centredLeft, captionGrey);
    setUpLabel (positionTitle, lookNakedButton, "Position (host)", juce::Justification::centred, dimCaption);
    setUpLabel (positionLabel, lookLargeLabel, "0:00:00.000", juce::Justification::centred, 0);
    setUpLabel (discStartTitle, lookNakedButton, "Side Start", juce::Justification::centredLeft, dimCaption);
    setUpLabel (discStartValue, lookLargeLabel, {}, juce::Justification::centredLeft, 0);
    setUpLabel (discEndTitle, lookNakedButton, "Side End", juce::Justification::centredRight, dimCaption);
    setUpLabel (discEndValue, lookLargeLabel, "0:00:00.000", juce::Justification::centredRight, 0);

    for (auto* label : { &playheadTitle, &positionTitle, &positionLabel, &discStartTitle, &discStartValue, &discEndTitle, &discEndValue })
        addToPage (lathePage, *label);

    setUpButton (discTimeConfirm, &lookCustom, false);
    addToPage (lathePage, discTimeConfirm);
    setUpButton (discTimeSetup, &lookCustom, false);
    addToPage (lathePage, discTimeSetup);

    setUpLabel (fixedPositionLabel, lookLargeLabel, {}, juce::Justification::centredLeft, 0);
    addToPage (lathePage, fixedPositionLabel, false);
    fixedPositionSlider.setLookAndFeel (&lookCustom);
    fixedPositionSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    addToPage (lathePage, fixedPositionSlider, false);

    setUpLabel (discTypeTitle, lookNakedButton, "Disc Type", juce::Justification::centredLeft, captionGrey);
    addToPage (lathePage, discTypeTitle);
    // The suffix puts an inch mark after each diameter in the list; the speed list below goes
    // without one.
    setUpCombo (discDiameterCombo, lookList, discDiameterTypeIndex, "\"");
    setUpCombo (discRPMCombo, lookList, discSpeedRPMIndex);

    for (auto* combo : { &discDiameterCombo, &discRPMCombo })
    {
        combo->setColour (juce::ComboBox::textColourId, juce::Colour (Palette::white));
        combo->setColour (juce::ComboBox::arrowColourId, juce::Colour (Palette::white));
        addToPage (lathePage, *combo);
    }

    // Position, duration, countdown, usage, capacity and preview
    setUpLabel (discPositionLabel, lookLargeLabel, {}, juce::Justification::centredLeft, 0);
    setUpLabel (discPositionDiameterLabel, lookNakedButton, {}, juce::Justification::centredLeft, dimCaption);
    setUpLabel (discDurationDiameterLabel, lookNakedButton, "-", juce::Justification::centredRight, dimCaption);
    setUpLabel (discDurationLabel, lookLargeLabel, {}, juce::Justification::centredRight, 0);
    setUpLabel (markerCountdownLabel, lookNakedButton, {}, juce::Justification::centred, Palette::orange);
    setUpLabel (discConsumptionTitle, lookNakedButton, "Usage", juce::Justification::centred, captionGrey);
    setUpLabel (discConsumptionLabel, lookNakedButton, "...", juce::Justification::centred, 0);
    setUpLabel (discCapacityTitle, lookNakedButton, "Remain Time", juce::Justification::centredLeft, captionGrey);
    setUpLabel (discCapacityValueLabel, lookNakedButton, {}, juce::Justification::centredLeft, 0);
    setUpLabel (remainingBandLabel, lookNakedButton, {}, juce::Justification::centredLeft, dimCaption);
    setUpLabel (previewBufferLabel, lookNakedButton, {}, juce::Justification::centred, captionGrey);

    for (auto* label : { &discPositionLabel, &discPositionDiameterLabel, &discDurationDiameterLabel, &discDurationLabel, &markerCountdownLabel, &discConsumptionTitle, &discConsumptionLabel, &discCapacityTitle, &discCapacityValueLabel, &remainingBandLabel, &previewBufferLabel })
        addToPage (lathePage, *label);

    // Sides: the inspection page's side buttons reach the same handler as these
    for (size_t i = 0; i < discSideButtons.size(); ++i)
    {
        discSideButtons[i].setButtonText ("-");
        // Shown selected by the refresh alone: a click on the selected side must not show it off.
        // It still shows a state, so it is drawn and announced as a toggle.
        setUpButton (discSideButtons[i], &lookCustom, false);
        discSideButtons[i].setToggleable (true);
        addToPage (lathePage, discSideButtons[i]);
        inspectionPage.getDiscSideButton ((int) i).addListener (this);
    }

    addDiscSideButton.setButtonText (glyph (0xf067));
    setUpButton (addDiscSideButton, &lookSymbol, false);
    addToPage (lathePage, addDiscSideButton);
    deleteDiscSideButton.setButtonText (glyph (0xf1f8));
    setUpButton (deleteDiscSideButton, &lookSymbol, false);
    addToPage (lathePage, deleteDiscSideButton);

    // Preprocessors
    setUpButton (preprocessorActiveButton, &lookCustom, true);
    addToPage (lathePage, preprocessorActiveButton);
    setUpLabel (preprocessorsTitle, lookLargeLabel, "PREPROCESSORS", juce::Justification::centredLeft, captionGrey);
    addToPage (lathePage, preprocessorsTitle);
    addToPage (lathePage, sineToGeometryGraph);
    sineToGeometryLegend.setDisplay (&sineToGeometryGraph);
    sineToGeometryLegend.addListener (this);
    addToPage (lathePage, sineToGeometryLegend);

    setUpLabel (inputTrimTitle, lookLargeLabel, "In", juce::Justification::centredLeft, captionGrey);
    addToPage (lathePage, inputTrimTitle);
    inputTrimSlider.setLookAndFeel (&lookCustom);
    inputTrimSlider.setSliderStyle (juce::Slider::LinearBarVertical);
    addToPage (lathePage, inputTrimSlider);

    struct FilterGroup
    {
        juce::TextButton& button;
        RotaryVUSlider2& knob;
        ComboSlider& combo;
        juce::LookAndFeel& knobLook;
        float ringThickness;
        int slopeIndex;
    };

    // One row for each filter, wired alike by the loop below: switch, frequency knob, slope
    // choice. The controls are held by reference, so the loop sets up the editor's own members.
    // Only the low-pass row takes lookInvertedSlider.
    const FilterGroup filterGroups[] = {
        { ellipticalHPFActiveButton, ellipticalHPFreqSlider, ellipticalSlopeCombo, lookCustom, 0.45f, ellipticalHPSlopeIndex },
        { excursionHPFActiveButton, excursionHPFreqSlider, excursionSlopeCombo, lookCustom, 0.55f, hpSlopeIndex },
        { velocityLPFActiveButton, velocityLPFreqSlider, velocitySlopeCombo, lookInvertedSlider, 0.55f, velocityLPSlopeIndex },
    };

    for (const auto& group : filterGroups)
    {
        setUpButton (group.button, &lookCustom, true);
        addToPage (lathePage, group.button);
        setUpKnob (group.knob, group.knobLook, "Freq", group.ringThickness, Palette::lightBlue);
        addToPage (lathePage, group.knob);
        setUpCombo (group.combo, lookCustom, group.slopeIndex);
        addToPage (lathePage, group.combo);
    }

    // The cut
    latheModelButton.setButtonText (glyph (0xf0ad));
    setUpButton (latheModelButton, &lookSymbol, true);
    addToPage (lathePage, latheModelButton);
    setUpButton (latheActiveButton, &lookCustom, true);
    addToPage (lathePage, latheActiveButton);
    setUpLabel (outputOverTitle, lookList, "Outp.\nOver", juce::Justification::centredLeft, captionGrey);
    addToPage (lathePage, outputOverTitle);
    outputOverLED.setColourIndex (1);
    setUpButton (outputOverLED, nullptr, false);
    addToPage (lathePage, outputOverLED);

    // setUpKnob takes its ring colour as a plain ARGB number, so the half-transparent pink is
    // worked out as a Colour and turned back into one.
    setUpKnob (latheGainSlider, lookGRSlider, "Gain", 0.55f, juce::Colour (Palette::pink).withMultipliedAlpha (0.5f).getARGB());
    addToPage (lathePage, latheGainSlider);
    setUpKnob (latheStereoSlider, lookGRSlider, "Width", 0.55f, Palette::lightBlue);
    addToPage (lathePage, latheStereoSlider);

    {
        // One wheel step moves the gain by 0.5 dB.
        const auto& gain = paramController.getParameter (latheGainIndex);
        // The step is a share of the slider's whole travel, hence the division by the parameter's
        // range: a range of 50 dB, say, would give 0.5 / 50 = 0.01.
        latheGainSlider.setWheelStep (0.5 / (gain.getMaximum() - gain.getMinimum()));
    }

    latheStereoMeter.setColourMap (&correlationColours);
    latheStereoMeter.hideLabels();
    latheStereoMeter.setBarThickness (8);
    latheStereoMeter.setShowBar (false);
    addToPage (lathePage, latheStereoMeter);

    setUpLabel (discCutTitle, lookLargeLabel, "DISC CUT", juce::Justification::centred, captionGrey);
    addToPage (lathePage, discCutTitle);

    // Monitoring: each button shows a pickup type without its "Lathe: " or "Pickup: " prefix
    setUpLabel (monitorTitle, lookLargeLabel, "MONITOR", juce::Justification::centred, captionGrey);
    setUpLabel (latheMonitorTitle, lookNakedButton, "Lathe", juce::Justification::centred, captionGrey);
    setUpLabel (pickupMonitorTitle, lookNakedButton, "Pickup", juce::Justification::centred, captionGrey);

    // The caption is what follows the prefix, so "Pickup: X" gives "X". The match is
    // case-sensitive, and a text without the prefix gives an empty caption, so the prefixes must
    // follow the parameter's own texts.
    const auto monitorText = [this] (int type, const char* prefix)
    { return paramController.getTextForValue (pickupTypeIndex, (double) type).fromFirstOccurrenceOf (prefix, false, false); };

    struct Monitor
    {
        juce::TextButton& button;
        int type;
        const char* prefix;
    };

    // The type is the value of the pickup type parameter, not the button's place in the row: D
    // stands for 4 and E for 3. Code that goes from button to value or back must not count along
    // the letters.
    const Monitor monitors[] = { { monitorAButton, 0, "Lathe: " },
                                 { monitorBButton, 1, "Lathe: " },
                                 { monitorCButton, 2, "Pickup: " },
                                 { monitorDButton, 4, "Pickup: " },
                                 { monitorEButton, 3, "Pickup: " } };

    for (const auto& monitor : monitors)
    {
        monitor.button.setButtonText (monitorText (monitor.type, monitor.prefix));
        setUpButton (monitor.button, &lookCustom, true);
    }

    addToPage (lathePage, monitorTitle);
    addToPage (lathePage, latheMonitorTitle);
    addToPage (lathePage, monitorAButton);
    addToPage (lathePage, monitorBButton);
    addToPage (lathePage, pickupMonitorTitle);
    addToPage (lathePage, monitorCButton);
    addToPage (lathePage, monitorDButton);
    addToPage (lathePage, monitorEButton);

    for (auto* button : { &bypassButton, &defectsActiveButton, &defectsEditButton, &pickupDeltaButton })
    {
        setUpButton (*button, &lookCustom, true);
        addToPage (lathePage, *button);
    }

    setUpMeters();

    for (auto* meter : std::initializer_list<GenericMeter*> { &latheStereoMeter, &latheMeterWidth, &latheMeterPitch, &latheMeterVelocity, &ppmCutBox, &vuCutBox, &latheMeterBoxCurrentL, &latheMeterBoxCurrentR, &latheMeterBoxTemp, &latheMeterBoxTHD, &latheMeterBoxSNR })
        updateMeterScales (*meter);

    // Transport buttons, the disc's views and the turntable
    for (auto* button : { &dawSyncButton, &manualSyncButton })
        setUpButton (*button, &lookCustom, true);

    // These act once for each click, while the two sync buttons above keep an on or off state.
    for (auto* button : { &setStartButton, &setEndButton, &editMarkerButton })
        setUpButton (*button, &lookCustom, false);

    addMarkerButton.setButtonText (glyph (0xf067));
    setUpButton (addMarkerButton, &lookSymbol, false);
    // A click marks the shown position: off until the side's model has come and the editor
    // shows one on the side, as the empty position before then reads as the side's start.
    addMarkerButton.setEnabled (false);
    setUpButton (microscopeButton, &lookMicroscopeIcon, false);
    setUpButton (coarseModelButton, &lookDiscIcon, false);

    for (juce::Component* c : { &dawSyncButton, &manualSyncButton, &setStartButton, &setEndButton, &editMarkerButton, &addMarkerButton, &microscopeButton, &coarseModelButton })
        addToPage (lathePage, *c);

    addToPage (lathePage, modelProgressBar);
    // The full set of zeroed states from the top of the constructor, so the bar has a state for
    // each cell from the start.
    modelProgressBar.setSegmentStates (modelSegments);
    addToPage (lathePage, turntable);

    markerPanel.getContent().addListener (this);
    markerPanel.setLookAndFeel (&lookList);

    setUpButton (resetButton, &toolbarLook, false);
    addAndMakeVisible (resetButton);

    // The settings panels, over the page
    simpleConfigPanel.setOpenerButton (&latheModelButton);
    simpleConfigPanel.setSymbol (glyph (0xf0ad));
    simpleConfigPanel.setTitle ("LATHE SETTINGS");
    // Added after the controls it covers, as child order decides what is drawn on top, and hidden
    // until it is opened.
    addToPage (lathePage, simpleConfigPanel, false);
    defectsPanel.setOpenerButton (&defectsEditButton);
    defectsPanel.setSymbol (glyph (0xf0e7));
    defectsPanel.setTitle ("Playback Defects");
    addToPage (lathePage, defectsPanel, false);

    // The bar and its tooltip overlay are told of each other, so replacing either one means
    // changing both calls. The overlay is a child of the page, not of the bar, so the bar's bounds
    // do not clip it; it is added after the bar and starts hidden.
    playheadProgressBar.setTooltipOverlay (&playheadTooltipOverlay);
    playheadProgressBar.setProcessor (&latheProcessor);
    addToPage (lathePage, playheadProgressBar);
    playheadTooltipOverlay.setProgressBar (&playheadProgressBar);
    addToPage (lathePage, playheadTooltipOverlay, false);

    // Playback defects
    trackingManualButton.setButtonText (paramController.getParameterName (pickupTrackingAngleValueIndex));
    setUpLabel (trackingAngleLabel, lookList, "-", juce::Justification::centredLeft, panelText);
    setUpLabel (crackleTitle, lookList, "Crackle", juce::Justification::centredLeft, panelText);
    setUpLabel (clicksTitle, lookList, "Clicks", juce::Justification::centredLeft, panelText);
    setUpLabel (riaaDecoderTitle, lookList, "RIAA Decoder", juce::Justification::centredLeft, panelText);

    // The text colour is set on each button itself, where JUCE looks before it asks the
    // look-and-feel, so lookList can serve other controls with another colour.
    for (auto* toggle : { &trackingManualButton, &wearActiveButton, &dustActiveButton, &noiseActiveButton })
    {
        setUpButton (*toggle, &lookList, true);
        toggle->setColour (juce::ToggleButton::textColourId, juce::Colour (panelText));
    }

    for (auto* bar : std::initializer_list<BetterSlider*> { &trackingAngleSlider, &wearSlider, &dustSlider, &crackleSlider, &clicksSlider, &noiseSlider })
    {
        bar->setLookAndFeel (&lookList);
        bar->setSliderStyle (juce::Slider::LinearBarVertical);
    }

    wearSlider.setName ("wearSlider");
    dustSlider.setName ("dustSlider");
    setUpCombo (riaaDecoderCombo, lookCustom, pickupRIAADecodeIndex);

    // The element type is spelled out because labels, sliders, buttons and a combo share the list,
    // from which no common pointer type could be deduced. They become children of the panel, not
    // of the page, so they show and hide with it.
    for (juce::Component* c : std::initializer_list<juce::Component*> { &wearActiveButton, &dustActiveButton, &wearSlider, &dustSlider, &trackingManualButton, &trackingAngleLabel, &trackingAngleSlider, &crackleTitle, &clicksTitle, &crackleSlider, &clicksSlider, &noiseActiveButton, &noiseSlider, &riaaDecoderTitle, &riaaDecoderCombo })
        defectsPanel.addAndMakeVisible (*c);

    // Lathe settings
    setUpLabel (grooveWidthTitle, lookList, "Groove Width", juce::Justification::centredLeft, panelText);
    setUpLabel (pitchModeTitle, lookList, "Pitch Mode", juce::Justification::centredLeft, panelText);
    setUpCombo (grooveWidthCombo, lookCustom, grooveWidthPresetIndex);
    setUpCombo (pitchModeCombo, lookCustom, pitchModePresetIndex);

    for (juce::Component* c : std::initializer_list<juce::Component*> { &grooveWidthTitle, &pitchModeTitle, &grooveWidthCombo, &pitchModeCombo })
        simpleConfigPanel.addAndMakeVisible (*c);

    // Captions of the page take no clicks; the two that sit on clickable art do.
    for (auto* child : lathePage.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label != &outputOverTitle && label != &pickupMonitorTitle)
            label->setInterceptsMouseClicks (false, false);

    // Has to come after the slider styles are set above: bindSliders tells the knobs from the bars
    // by their style, and a knob not yet styled would get no default mark.
    bindSliders();

    // These were added as visible with their neighbours above; the page starts without the
    // position read-out and the two disc time buttons.
    positionTitle.setVisible (false);
    positionLabel.setVisible (false);
    discTimeConfirm.setVisible (false);
    discTimeSetup.setVisible (false);
    // Added after the other controls and the two settings panels, which puts it in front of them,
    // and hidden at first.
    addToPage (lathePage, markerPanel, false);

    // Waits until the base size is set and the children are in place, so that the scale is applied
    // to a complete editor.
    setUiScale (scale);
    // Page 0 goes with the lathe page, the one left visible above.
    latheProcessor.setEditorPage (0);
    // The destructor sends the matching false. The two belong together: without the second, the
    // processor would be left with capture enabled after the editor has gone.
    sendCommandValue (GuiControlId::setCaptureEnabled, true);
    sendCommand (GuiControlId::requestGeometryCurves);
}

QvnCorvantaVmAudioProcessorEditor::~QvnCorvantaVmAudioProcessorEditor()
{
    // Lets go of the editor's hold on the model first, then withdraws the capture request while
    // the processor can still be reached through the editor.
    currentModel = nullptr;
    sendCommandValue (GuiControlId::setCaptureEnabled, false);

    // Once shown, the bubble is a desktop window of its own and not a child of the editor, so it
    // is taken down here. If it was never shown there is nothing to remove.
    if (warningBubble.isOnDesktop())
        warningBubble.removeFromDesktop();
}

//==============================================================================
void QvnCorvantaVmAudioProcessorEditor::addToPage (juce::Component& parent, juce::Component& child, bool visible)
{
    // addChildComponent leaves the visible flag as it was, and a new component starts out
    // invisible. Setting the flag in either case lets one call serve both the controls that show
    // at once and the panels that start hidden.
    parent.addChildComponent (child);
    child.setVisible (visible);
}

void QvnCorvantaVmAudioProcessorEditor::setUpLabel (juce::Label& label, juce::LookAndFeel& look, const juce::String& text, juce::Justification justification, juce::uint32 colour)
{
    // JUCE does not take ownership of a look-and-feel, so each look has to live at least as long
    // as the controls that use it. The same holds for the buttons, knobs and combos set up below.
    label.setLookAndFeel (&look);
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (justification);

    // 0: the look's own colour
    if (colour != 0)
        label.setColour (juce::Label::textColourId, juce::Colour (colour));
}

void QvnCorvantaVmAudioProcessorEditor::setUpButton (juce::Button& button, juce::LookAndFeel* look, bool toggles)
{
    // A null look makes the button use its parent's, as the output-over LED does.
    button.setLookAndFeel (look);
    // Without toggling, a click is still reported to the editor but leaves the button's state
    // alone, so whatever it shows as on or off has to be set by code.
    button.setClickingTogglesState (toggles);
    button.addListener (this);

    // All the other buttons refuse the keyboard focus, so a click on one of them does not give it
    // the keys; the quality button keeps JUCE's default.
    if (&button != &qualityButton)
        button.setWantsKeyboardFocus (false);
}

void QvnCorvantaVmAudioProcessorEditor::setUpKnob (RotaryVUSlider2& knob, juce::LookAndFeel& look, const juce::String& name, float ringThickness, juce::uint32 ringColour)
{
    knob.setName (name);
    knob.setLookAndFeel (&look);
    // bindSliders looks for this very style to decide which sliders get a default mark, so another
    // drag style here must be added to its test too.
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (Palette::white));
    knob.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (Palette::transparent));
    knob.setVUColour (juce::Colour (ringColour));
    knob.setRingWidth (ringThickness);
}

void QvnCorvantaVmAudioProcessorEditor::setUpCombo (ComboSlider& combo, juce::LookAndFeel& look, int parameterIndex, const juce::String& suffix)
{
    combo.setLookAndFeel (&look);
    combo.setWantsKeyboardFocus (false);
    combo.setMouseClickGrabsKeyboardFocus (false);
    combo.setJustificationType (juce::Justification::centred);
    combo.addListener (this);

    // Item ids are the parameter's value plus one, because JUCE keeps id 0 for "nothing selected":
    // values 0..3 become ids 1..4. Whoever reads a selection back has to take the one off again.
    // Both ends of the range are included, and the texts come from the parameter itself.
    for (int v = paramController.getMinimumAsInt (parameterIndex); v <= paramController.getMaximumAsInt (parameterIndex); ++v)
        combo.addItem (paramController.getTextForValue (parameterIndex, (double) v) + suffix, v + 1);

    // The refresh sets every combo from its parameter; until then a choice list starting at 1
    // selects nothing, and so do the two lathe presets.
    if (&combo != &grooveWidthCombo && &combo != &pitchModeCombo)
        combo.setSelectedId (1, juce::dontSendNotification);
}

// Sets up the meters in three groups: the bar meters alike, the box meters from a table, and the
// output meter with its scale by hand. All go on the meter panel, not straight on the page, and
// all but the scale report to the editor.
void QvnCorvantaVmAudioProcessorEditor::setUpMeters()
{
    for (auto* meter : { &latheMeterPitch, &latheMeterWidth, &latheMeterVelocity })
    {
        meter->addListener (this);
        meter->setBarColour (juce::Colour (Palette::lightBlue));
    }

    struct Box
    {
        BoxMeter& meter;
        const char* name;
        juce::uint32 valueColour;
        int decimals;
        const ColourRamp* colours;
        bool silentIsSpecial;
    };

    // A null name, a colour of 0, 0 decimals or a null ramp means that the meter keeps its own
    // setting, since the loop then skips the call. A row therefore cannot ask for 0 decimals or
    // for transparent black; that would need a call of its own.
    const Box boxes[] = {
        { latheMeterBoxTemp, nullptr, Palette::blue, 0, &temperatureColours, false },
        { latheMeterBoxCurrentL, nullptr, 0, 2, &currentColours, false },
        { latheMeterBoxCurrentR, nullptr, 0, 2, &currentColours, false },
        { latheMeterBoxTHD, nullptr, Palette::blue, 0, &thdColours, true },
        { latheMeterBoxSNR, nullptr, Palette::blue, 0, &snrColours, true },
        { ppmCutBox, "PPM Cut", Palette::white, 0, nullptr, true },
        { vuCutBox, "VU Cut", Palette::orange, 0, nullptr, true },
    };

    for (const auto& box : boxes)
    {
        box.meter.addListener (this);

        if (box.name != nullptr)
            box.meter.setLabels (box.name, "dB");

        if (box.valueColour != 0)
            box.meter.setValueColour (juce::Colour (box.valueColour));

        if (box.decimals != 0)
            box.meter.setDecimals (box.decimals);

        if (box.colours != nullptr)
            box.meter.setColourMap (box.colours);

        // At exactly the silent level the box gets a text in place of a number. The level is
        // narrowed to float here, so a value meant to match it has to go through the same
        // narrowing.
        if (box.silentIsSpecial)
            box.meter.setSpecialValue ((float) LevelReadouts::silentLevelDb, specialValueText);
    }

    latheOutputMeter.setNarrowBars();
    // The bars begin 0.1 dB below the scale's lowest mark, so a level of -30 dB still lies just
    // inside their range; both end at 18 dB. Change this range and the scale's together, or the
    // marks no longer fit the bars.
    latheOutputMeter.setRange (-30.1f, 18.0f);
    // Peak is white and VU orange, as in the PPM and VU boxes of the table above, so bars and
    // numbers can be matched by colour. Both turn to the same pink for over.
    latheOutputMeter.peakColour = juce::Colour (Palette::white);
    latheOutputMeter.vuColour = juce::Colour (Palette::orange);
    latheOutputMeter.peakOverColour = juce::Colour (Palette::pink);
    latheOutputMeter.vuOverColour = juce::Colour (Palette::pink);
    latheOutputMeter.backgroundColour = juce::Colour (Palette::darkGrey);
    latheOutputScale.setRange (-30.0f, 18.0f);
    latheOutputScale.setLabelInterval (3);

    for (juce::Component* meter : std::initializer_list<juce::Component*> { &latheOutputMeter, &latheOutputScale, &latheMeterWidth, &latheMeterPitch, &latheMeterVelocity, &ppmCutBox, &vuCutBox, &latheMeterBoxTemp, &latheMeterBoxCurrentL, &latheMeterBoxCurrentR, &latheMeterBoxTHD, &latheMeterBoxSNR })
        meterPanel.addAndMakeVisible (*meter);

    latheOutputMeter.addListener (this);
}

// The one list that pairs sliders with parameters; a slider left out is neither bound nor listened
// to by bindSliders. The array's size is part of the return type, so a new row needs the count
// raised here and in the declaration. A count raised without a row leaves an empty binding, whose
// slider bindSliders would still use.
std::array<QvnCorvantaVmAudioProcessorEditor::SliderBinding, 13> QvnCorvantaVmAudioProcessorEditor::getParameterSliders() noexcept
{
    return { { { &fixedPositionSlider, hostPlayheadDiscPosIndex },
               { &inputTrimSlider, inputTrimIndex },
               { &ellipticalHPFreqSlider, ellipticalHPFreqIndex },
               { &excursionHPFreqSlider, hpFreqIndex },
               { &velocityLPFreqSlider, velocityLPFreqIndex },
               { &latheGainSlider, latheGainIndex },
               { &latheStereoSlider, latheWidthIndex },
               { &wearSlider, pickupWearAmountIndex },
               { &dustSlider, pickupDustLevelIndex },
               { &crackleSlider, pickupCrackleAmountIndex },
               { &clicksSlider, pickupClicksAmountIndex },
               { &noiseSlider, pickupNoiseLevelIndex },
               { &trackingAngleSlider, pickupTrackingAngleValueIndex } } };
}

// Goes through the table once: each slider gets the editor as listener, is tied to its parameter
// and joins the list of controls. The default mark is only for sliders that are of the knob class
// and also turn by vertical drag.
void QvnCorvantaVmAudioProcessorEditor::bindSliders()
{
    for (const auto& binding : getParameterSliders())
    {
        binding.slider->addListener (this);
        binding.slider->bindToParameter (paramController, binding.parameterIndex);
        controls.add (binding.slider);

        // Knobs mark their default on the ruler.
        if (dynamic_cast<RotaryVUSlider2*> (binding.slider) != nullptr && binding.slider->getSliderStyle() == juce::Slider::RotaryVerticalDrag)
        {
            const auto& parameter = paramController.getParameter (binding.parameterIndex);
            // The ruler takes its position in normalised form, so the default is converted by the
            // parameter's own mapping: on a linear range of -12..12, a default of 0 would land at
            // 0.5.
            binding.slider->getRuler().setValuePosition (parameter.valueToNormalised (parameter.getDefaultValue()));
        }
    }
}

//==============================================================================
void QvnCorvantaVmAudioProcessorEditor::sendCommand (GuiControlId id)
{
    // For commands that need no argument: the processor receives an empty var along with the id,
    // which it takes as a plain int.
    latheProcessor.sendControl ((int) id, {});
}

void QvnCorvantaVmAudioProcessorEditor::sendCommandValue (GuiControlId id, const juce::var& value)
{
    // Takes the same path as sendCommand but with a value; the var has to hold the type that the
    // command expects, as nothing is checked here.
    latheProcessor.sendControl ((int) id, value);
}

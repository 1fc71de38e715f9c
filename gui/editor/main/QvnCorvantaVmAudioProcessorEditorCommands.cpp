/*
 * Turns the user's clicks, slider and combo moves and double clicks into parameter writes and
 * processor commands. A click goes to the base first, then through tables of toggles, monitor
 * buttons and side buttons, and last through a chain of single cases, so the first match ends the
 * search. Parameter writes meet in setParameter, which takes normalised values; choices pass
 * through setChoice to be converted. Several branches rely on what the refresh last stored, such
 * as the shown side's index, count and start, and some only set flags for the next tick to act on.
 */
#include "gui/editor/main/QvnCorvantaVmAudioProcessorEditor.h"

#include "gui/editor/live/LatheMenus.h"
#include "gui/editor/live/SideRangeEdit.h"
#include "processor/ParameterTable.h"

namespace
{
constexpr juce::uint32 seedBannerColour = 0xffff69b4;
constexpr int seedBannerMs = 3000;
} // namespace

//==============================================================================
void QvnCorvantaVmAudioProcessorEditor::setParameter (int index, float normalised)
{
    latheProcessor.setParameterNotifyingHost (index, normalised);
}

// Takes the plain choice value, such as a pickup type of 4, and lets the parameter itself convert
// it to the normalised form setParameter expects.
void QvnCorvantaVmAudioProcessorEditor::setChoice (int index, int value)
{
    setParameter (index, getParamController().getParameter (index).valueToNormalised (value));
}

std::array<std::pair<juce::Button*, int>, 5> QvnCorvantaVmAudioProcessorEditor::monitorButtons() noexcept
{
    // Input, Feedbk, Hifi, Midfi, Club: the last two swap the type order.
    return { { { &monitorAButton, 0 }, { &monitorBButton, 1 }, { &monitorCButton, 2 }, { &monitorDButton, 4 }, { &monitorEButton, 3 } } };
}

//==============================================================================
void QvnCorvantaVmAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    QuendrelLabsEditor::buttonClicked (button);

    struct Toggle
    {
        juce::Button* button;
        int parameter;
        // When set, the lit button stands for the parameter being off.
        bool inverted;
    };

    // Host and Manual share one parameter: lighting Host writes 1, lighting Manual writes 0. The
    // buttons' toggle state must already have changed when the click arrives, since it is read
    // here and not flipped.
    const Toggle toggles[] = {
        { &dawSyncButton, hostPlayHeadSyncIndex, false },
        { &manualSyncButton, hostPlayHeadSyncIndex, true },
        { &preprocessorActiveButton, processorActiveIndex, false },
        { &ellipticalHPFActiveButton, ellipticalHPActiveIndex, false },
        { &excursionHPFActiveButton, excursionHPActiveIndex, false },
        { &velocityLPFActiveButton, velocityLPActiveIndex, false },
        { &latheActiveButton, latheActiveIndex, false },
        { &pickupDeltaButton, pickupDeltaIndex, false },
        { &wearActiveButton, pickupWearActiveIndex, false },
        { &dustActiveButton, pickupDustActiveIndex, false },
        { &noiseActiveButton, pickupNoiseActiveIndex, false },
        { &trackingManualButton, pickupTrackingAngleAutoIndex, true },
        { &defectsActiveButton, pickupDefectActiveIndex, false },
        { &bypassButton, bypassIndex, false },
    };

    for (const auto& toggle : toggles)
    {
        if (toggle.button != button)
            continue;

        // The two flags are compared as an exclusive or. Manual lit gives true != true, hence 0.0;
        // Manual unlit gives false != true, hence 1.0.
        setParameter (toggle.parameter, button->getToggleState() != toggle.inverted ? 1.0f : 0.0f);

        if (button == &latheActiveButton)
            latheActiveClicked();

        return;
    }

    for (const auto& [monitor, type] : monitorButtons())
    {
        if (monitor == button)
        {
            setChoice (pickupTypeIndex, type);
            return;
        }
    }

    for (int i = 0; i < (int) discSideButtons.size(); ++i)
    {
        // The inspection page has its own pair of side buttons; both pairs select by the same
        // zero-based index.
        if (button == &discSideButtons[(size_t) i] || button == &inspectionPage.getDiscSideButton (i))
        {
            sendCommandValue (GuiControlId::selectSide, i);
            return;
        }
    }

    if (button == &addDiscSideButton)
    {
        // Two sides are the limit, matching the two entries of discSideButtons. The position is
        // relative to the side's start, so adding sideStart gives host time again: 12 s into a
        // side that starts at 30 s sends 42.
        if (shownSideCount < 2)
            sendCommandValue (GuiControlId::addSide, lastRelativePosition + sideStart);
    }
    else if (button == &deleteDiscSideButton)
    {
        if (shownSideCount > 0)
            sendCommandValue (GuiControlId::deleteSide, shownSideIndex);
    }
    else if (button == &setStartButton || button == &setEndButton)
    {
        setSideRangeFromHost (button == &setStartButton);
    }
    else if (button == &resetButton)
    {
        // With host sync on, only the statistics are cleared; in manual mode the cut restarts. The
        // groove capture is cleared in both cases.
        sendCommand (getParamController().getValueAsBool (hostPlayHeadSyncIndex) ? GuiControlId::clearStatistics : GuiControlId::restartCut);
        sendCommand (GuiControlId::clearCapture);
        meterClicked (nullptr);
    }
    else if (button == &metricImperialButton)
    {
        setParameter (imperialDistancesIndex, getParamController().getValueAsBool (imperialDistancesIndex) ? 0.0f : 1.0f);
    }
    else if (button == &qualityButton)
    {
        showQualityMenu();
    }
    else if (button == &microscopeButton)
    {
        // An Alt click empties the capture and stays on the current page.
        if (juce::ModifierKeys::currentModifiers.isAltDown())
            sendCommand (GuiControlId::clearCapture);
        else
            showPage (1);

        warningBubble.setVisible (false);
    }
    else if (button == &coarseModelButton)
    {
        showPage (2);
        warningBubble.setVisible (false);
    }
    else if (button == &latheModelButton)
    {
        // The two settings panels exclude each other: opening one hides the other and unlights its
        // button. Without dontSendNotification that change would come back here as another click.
        simpleConfigPanel.setVisible (latheModelButton.getToggleState());
        defectsPanel.setVisible (false);
        defectsEditButton.setToggleState (false, juce::dontSendNotification);
    }
    else if (button == &defectsEditButton)
    {
        defectsPanel.setVisible (defectsEditButton.getToggleState());
        simpleConfigPanel.setVisible (false);
        latheModelButton.setToggleState (false, juce::dontSendNotification);
    }
    else if (button == &editMarkerButton)
    {
        // A click closes an open panel, and opens a closed one only if there are markers to list.
        markerPanel.setVisible (! markerPanel.isVisible() && ! markerPanel.getMarkers().empty());
    }
    else if (button == &addMarkerButton)
    {
        addMarkerAtShownPosition();
    }
    else if (button == &discTimeSetup || button == &discTimeConfirm)
    {
        // Only the mode is recorded here; the pending flag makes the next tick run the sync-mode
        // refresh, which would otherwise not know of the change.
        setupMode = button == &discTimeSetup;
        syncRefreshPending = true;
    }
    else if (button == &outputOverLED)
    {
        // Clicking the LED drops the held overshoot back to the silent level, so a later peak can
        // be held afresh.
        heldOvershootDb = LevelReadouts::silentLevelDb;
    }
}

void QvnCorvantaVmAudioProcessorEditor::latheActiveClicked()
{
    // Runs for switching the lathe on as well as off. The flag is cleared along with the breaker,
    // so a further click sends neither command until the warning has been shown again.
    if (breakerWarningShown)
    {
        sendCommand (GuiControlId::resetBreaker);
        breakerWarningShown = false;
        sendCommand (GuiControlId::newSeed);
    }

    for (auto* meter : std::initializer_list<GenericMeter*> { &latheMeterPitch, &latheMeterWidth, &latheMeterVelocity, &latheMeterBoxTemp, &latheMeterBoxCurrentL, &latheMeterBoxCurrentR, &latheMeterBoxTHD })
        meter->resetExtremes (true);
}

void QvnCorvantaVmAudioProcessorEditor::setSideRangeFromHost (bool movesStart)
{
    warningBubble.setVisible (false);

    // A reply without the position leaves the slot invalid: nothing arrived.
    if (! latheProcessor.requestData ((int) GuiDataId::hostPosition) || ! latheProcessor.isSlotValid ((int) GuiDataId::hostPosition))
        return;

    // Element 0 of the host position slot is the time that becomes the side's new start or end.
    const auto time = readElement (GuiDataId::hostPosition, 0);
    const auto range = SideRangeEdit::fromHostPosition (time, sideStart, sideEnd, movesStart);
    sendCommandValue (GuiControlId::setSideRange, juce::Array<juce::var> { range.begin, range.end });

    auto& params = getParamController();
    const auto markers = loadMarkers (params);
    // Markers are kept relative to the side's start, so they have to be adjusted when it moves. A
    // start going from 10 s to 12 s gives a shift of 2; an unchanged start gives 0.
    const auto shift = range.begin - sideStart;
    const auto moved = SideRangeEdit::followStart (markers, shift, range.length());

    // Unchanged markers are neither stored nor announced. Storing comes first, so that the command
    // finds the new set in place.
    if (moved != markers)
    {
        storeMarkers (moved, params);
        sendCommand (GuiControlId::markersChanged);
    }
}

void QvnCorvantaVmAudioProcessorEditor::addMarkerAtShownPosition()
{
    auto& params = getParamController();
    // The time is read back from the label's text, so the marker lands on the position the user
    // sees, at the precision shown.
    const auto t = TimeText::parse (discPositionLabel.getText());
    const auto begin = TimeText::parse (params.getProperty (SideEntry::keys().begin));
    const auto end = TimeText::parse (params.getProperty (SideEntry::keys().end));

    // Accepts only times within the side, both ends included: for a side from 30 s to 330 s that
    // is 0 to 300. Written as a negation, the test also turns away a NaN.
    if (! (t >= 0.0 && t <= end - begin))
        return;

    if ((int) markerPanel.getMarkers().size() >= TimeText::maxMarkers)
        noteMarkers ("A side keeps at most " + juce::String (TimeText::maxMarkers) + " track marks: delete one to add another.");
    else
        markerPanel.addMarker (t);
}

//==============================================================================
void QvnCorvantaVmAudioProcessorEditor::showQualityMenu()
{
    qualityButton.setToggleState (false, juce::dontSendNotification);

    auto menu = LatheMenus::makeQualityMenu (getParamController());
    menu.setLookAndFeel (&getLookAndFeel());
    // The menu returns at once and answers later, when the editor may be gone; the safe pointer is
    // null by then and the answer is dropped.
    juce::Component::SafePointer<QvnCorvantaVmAudioProcessorEditor> editor (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&qualityButton),
                        [editor] (int result)
                        {
                            if (editor != nullptr)
                                editor->onQualityMenuResult (result);
                        });
}

void QvnCorvantaVmAudioProcessorEditor::onQualityMenuResult (int result)
{
    const auto choice = LatheMenus::qualityChoice (result, getParamController());

    // A negative index means the result changes no parameter, so the breaker is left alone too.
    if (choice.parameter < 0)
        return;

    setParameter (choice.parameter, choice.normalised);

    if (choice.resetBreaker)
        sendCommand (GuiControlId::resetBreaker);
}

//==============================================================================
void QvnCorvantaVmAudioProcessorEditor::sliderValueChanged (juce::Slider* slider)
{
    // Sliders without a bound parameter are ignored here. The value is passed on unscaled, so a
    // bound slider must run over the normalised range.
    if (auto* better = dynamic_cast<BetterSlider*> (slider); better != nullptr && better->getParameterIndex() >= 0)
        setParameter (better->getParameterIndex(), (float) better->getValue());
}

void QvnCorvantaVmAudioProcessorEditor::comboBoxChanged (juce::ComboBox* box)
{
    const auto id = box->getSelectedId();

    // The base's row keeps an empty user slot from loading and puts the box back.
    if (box == &presetBox)
        return QuendrelLabsEditor::comboBoxChanged (box);

    const std::pair<juce::ComboBox*, int> byId[] = {
        { &riaaDecoderCombo, pickupRIAADecodeIndex },
        { &ellipticalSlopeCombo, ellipticalHPSlopeIndex },
        { &excursionSlopeCombo, hpSlopeIndex },
        { &velocitySlopeCombo, velocityLPSlopeIndex },
        { &grooveWidthCombo, grooveWidthPresetIndex },
        { &pitchModeCombo, pitchModePresetIndex },
    };

    // Item ids in these combos start at 1 while choices start at 0, so id 3 stores choice 2.
    for (auto& [combo, parameter] : byId)
        if (combo == box)
            return setChoice (parameter, id - 1);

    // These two store the position in the list instead of deriving the choice from the item's id.
    if (box == &discDiameterCombo)
        setChoice (discDiameterTypeIndex, box->getSelectedItemIndex());
    else if (box == &discRPMCombo)
        setChoice (discSpeedRPMIndex, box->getSelectedItemIndex());
}

//==============================================================================
void QvnCorvantaVmAudioProcessorEditor::mouseDoubleClick (const juce::MouseEvent& event)
{
    // Scales a length and rounds halves up, as scaled() does: 25 becomes 31 at scale 1.25 and 38
    // at 1.5.
    const auto r = [this] (float x)
    { return (int) std::floor (x * getUiScale() + 0.5f); };
    // The event may come from a child, so its position is converted to the editor's coordinates
    // before either area is tested.
    const auto position = event.getEventRelativeTo (this).getPosition();

    if (juce::Rectangle<int> (r (25), r (190), r (203), r (81)).contains (position))
    {
        sendCommand (GuiControlId::newSeed);
        showBanner (juce::Colour (seedBannerColour), "random seed updated", {}, seedBannerMs, false);
        return;
    }

    const auto grow = r (4);

    // The bar's bounds are relative to the lathe page, whose offset is added to match the
    // position. The margin of 4 scaled pixels on every side makes the bar easier to hit.
    if (modelProgressBar.getBounds().translated (lathePage.getX(), lathePage.getY()).expanded (grow).contains (position))
        sendCommand (GuiControlId::clearConfirmedMarks);
}

void QvnCorvantaVmAudioProcessorEditor::projectNameChanged (juce::TextEditor& editor)
{
    sendCommandValue (GuiControlId::setProjectName, editor.getText().trim());
}

//==============================================================================
void QvnCorvantaVmAudioProcessorEditor::closePage()
{
    // The lathe page is back in place before the coarse model is asked for again.
    showPage (0);
    sendCommand (GuiControlId::resendCoarseModel);
}

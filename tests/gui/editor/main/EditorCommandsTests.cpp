/*
 * Drives the live editor through its button, combo, menu and mouse handlers and checks what comes
 * out: parameter values, host notifications, commands recorded by the rig's peer, and which
 * widgets show. Tests put data into a rig, act on its editor, then read the parameters or the
 * peer. The editor refreshes its widgets only when a test calls the rig's tick or show, so a test
 * that reads refreshed widgets calls one first. Recorded commands pile up within a rig, so tests
 * either build a fresh rig per case or clear the list before the step they judge.
 */
#include "LiveEditorRig.h"
#include "common/MouseEvents.h"
#include "gui/editor/live/LatheMenus.h"
#include "processor/TimeText.h"

#include <gtest/gtest.h>

namespace
{
using Control = GuiControlId;

/** A click as the user makes it: a toggling button flips first, then the editor hears it. */
void click (QvnCorvantaVmAudioProcessorEditor& e, juce::Button& button, bool toggles = true)
{
    // The flip is silent, so the button's own listeners stay out of it and the handler call below
    // is the only delivery of the click.
    if (toggles)
        button.setToggleState (! button.getToggleState(), juce::dontSendNotification);

    // The qualified name picks this class's handler without virtual dispatch, so an override in a
    // derived editor is bypassed. The call is synchronous: results can be checked on the next line
    // without running the message loop. It also ignores whether the button is enabled.
    e.QvnCorvantaVmAudioProcessorEditor::buttonClicked (&button);
}

// Listens to the processor as a host would and keeps the latest parameter change only; each
// notification overwrites the one before.
struct HostNotifications : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { last = { index, value }; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    // Index -1 belongs to no parameter and marks the state before the first notification.
    std::pair<int, float> last { -1, 0.0f };
};
} // namespace

// Each toggle writes its parameter (inverted where the button means the opposite) and the
// host hears the value.
TEST (EditorCommands, ButtonsWriteTheirParametersAndTellTheHost)
{
    LiveEditorRig rig;
    auto& e = *rig.editor;
    HostNotifications host;
    // The listener is registered by address, so it has to be removed again before the test ends:
    // host is declared after the rig and is destroyed before it.
    rig.processor.addListener (&host);

    struct Case
    {
        juce::Button* button;
        int parameter;
        float expected; // after switching the button on
    };

    // Turns a plain parameter value into the normalised 0 to 1 form that getNormalisedValue
    // returns, so that the two can be compared exactly.
    const auto choice = [&rig] (int index, int value)
    { return rig.params.getParameter (index).valueToNormalised (value); };

    // The first two rows share one parameter: Host writes 1, then Manual takes it back to 0. The
    // manual tracking button is the other inverted one, since its parameter says automatic.
    const Case toggles[] = {
        { &e.dawSyncButton, hostPlayHeadSyncIndex, 1.0f },
        { &e.manualSyncButton, hostPlayHeadSyncIndex, 0.0f },
        { &e.preprocessorActiveButton, processorActiveIndex, 1.0f },
        { &e.ellipticalHPFActiveButton, ellipticalHPActiveIndex, 1.0f },
        { &e.excursionHPFActiveButton, excursionHPActiveIndex, 1.0f },
        { &e.velocityLPFActiveButton, velocityLPActiveIndex, 1.0f },
        { &e.latheActiveButton, latheActiveIndex, 1.0f },
        { &e.pickupDeltaButton, pickupDeltaIndex, 1.0f },
        { &e.wearActiveButton, pickupWearActiveIndex, 1.0f },
        { &e.dustActiveButton, pickupDustActiveIndex, 1.0f },
        { &e.noiseActiveButton, pickupNoiseActiveIndex, 1.0f },
        { &e.trackingManualButton, pickupTrackingAngleAutoIndex, 0.0f },
        { &e.defectsActiveButton, pickupDefectActiveIndex, 1.0f },
        { &e.bypassButton, bypassIndex, 1.0f },
    };

    for (const auto& c : toggles)
    {
        // Starts from off, whatever construction or an earlier row left behind, so that the flip
        // inside click always lands on on.
        c.button->setToggleState (false, juce::dontSendNotification);
        click (e, *c.button);
        EXPECT_EQ (rig.params.getNormalisedValue (c.parameter), c.expected) << c.button->getButtonText();
        EXPECT_EQ (host.last.second, c.expected) << c.button->getButtonText();
    }

    // The values do not follow the letters to the end: D selects type 4 and E type 3. Reordering
    // the buttons must not renumber the parameter.
    const std::pair<juce::Button*, int> monitors[] = {
        { &e.monitorAButton, 0 }, { &e.monitorBButton, 1 }, { &e.monitorCButton, 2 }, { &e.monitorDButton, 4 }, { &e.monitorEButton, 3 }
    };

    for (auto& [button, type] : monitors)
    {
        click (e, *button);
        EXPECT_EQ (rig.params.getValueAsInt (pickupTypeIndex), type);
    }

    // The units button flips the parameter whatever its own state.
    click (e, e.metricImperialButton, false);
    // The flip is relative, so the pair of checks relies on the parameter starting at false: the
    // first click gives true, the second false.
    EXPECT_TRUE (rig.params.getValueAsBool (imperialDistancesIndex));
    click (e, e.metricImperialButton, false);
    EXPECT_FALSE (rig.params.getValueAsBool (imperialDistancesIndex));

    // Combos: ids are values + 1; the disc combos go by item index.
    e.excursionSlopeCombo.setSelectedId (3, juce::dontSendNotification);
    // The selection above was made silently, so the handler is called by hand. Id 3 stands for
    // value 2, which is what the next line expects in normalised form.
    e.QvnCorvantaVmAudioProcessorEditor::comboBoxChanged (&e.excursionSlopeCombo);
    EXPECT_EQ (rig.params.getNormalisedValue (hpSlopeIndex), choice (hpSlopeIndex, 2));
    e.discRPMCombo.setSelectedItemIndex (1, juce::dontSendNotification);
    e.QvnCorvantaVmAudioProcessorEditor::comboBoxChanged (&e.discRPMCombo);
    // Item index 1 arrives as value 1, with nothing subtracted.
    EXPECT_EQ (rig.params.getValueAsInt (discSpeedRPMIndex), 1);
    e.riaaDecoderCombo.setSelectedId (3, juce::dontSendNotification);
    e.QvnCorvantaVmAudioProcessorEditor::comboBoxChanged (&e.riaaDecoderCombo);
    EXPECT_EQ (rig.params.getValueAsInt (pickupRIAADecodeIndex), 2);

    rig.processor.removeListener (&host);
}

// The commands of the buttons, in the order the processor receives them.
TEST (EditorCommands, ButtonsSendTheirCommandsInOrder)
{
    // One action on a fresh editor and the full list of commands it may cause. The action gets the
    // rig as well, so that it can set parameters before it clicks.
    struct Case
    {
        const char* name;
        std::function<void (LiveEditorRig&, QvnCorvantaVmAudioProcessorEditor&)> act;
        std::vector<GuiControlId> commands;
    };

    // Several rows differ only in a flag or count set beforehand. The same lathe click sends two
    // commands with breakerWarningShown set and none without it; adding a side is refused at two
    // sides and deleting one at zero. Result 0 is what a JUCE popup menu gives when it is
    // dismissed. The last row covers opening and closing the page together, since both calls are
    // recorded.
    const Case cases[] = {
        { "reset in host sync", [] (LiveEditorRig&, QvnCorvantaVmAudioProcessorEditor& e)
          { click (e, e.resetButton, false); },
          { Control::clearStatistics, Control::clearCapture } },
        { "reset in manual mode", [] (LiveEditorRig& r, QvnCorvantaVmAudioProcessorEditor& e)
          { r.params.setParameterFromEditor (hostPlayHeadSyncIndex, 0.0f); click (e, e.resetButton, false); },
          { Control::restartCut, Control::clearCapture } },
        { "lathe on after a trip", [] (LiveEditorRig&, QvnCorvantaVmAudioProcessorEditor& e)
          { e.breakerWarningShown = true; click (e, e.latheActiveButton); },
          { Control::resetBreaker, Control::newSeed } },
        { "lathe on without a trip", [] (LiveEditorRig&, QvnCorvantaVmAudioProcessorEditor& e)
          { click (e, e.latheActiveButton); },
          {} },
        { "breaker chosen in the quality menu", [] (LiveEditorRig&, QvnCorvantaVmAudioProcessorEditor& e)
          { e.onQualityMenuResult (21); },
          { Control::resetBreaker } },
        { "quality chosen", [] (LiveEditorRig&, QvnCorvantaVmAudioProcessorEditor& e)
          { e.onQualityMenuResult (1); },
          {} },
        { "menu dismissed", [] (LiveEditorRig&, QvnCorvantaVmAudioProcessorEditor& e)
          { e.onQualityMenuResult (0); },
          {} },
        { "side B clicked", [] (LiveEditorRig&, QvnCorvantaVmAudioProcessorEditor& e)
          { click (e, e.discSideButtons[1], false); },
          { Control::selectSide } },
        { "add a side with two", [] (LiveEditorRig&, QvnCorvantaVmAudioProcessorEditor& e)
          { e.shownSideCount = 2; click (e, e.addDiscSideButton, false); },
          {} },
        { "delete without sides", [] (LiveEditorRig&, QvnCorvantaVmAudioProcessorEditor& e)
          { e.shownSideCount = 0; click (e, e.deleteDiscSideButton, false); },
          {} },
        { "delete side 1", [] (LiveEditorRig&, QvnCorvantaVmAudioProcessorEditor& e)
          { e.shownSideCount = 2; e.shownSideIndex = 1; click (e, e.deleteDiscSideButton, false); },
          { Control::deleteSide } },
        { "microscope opened", [] (LiveEditorRig&, QvnCorvantaVmAudioProcessorEditor& e)
          { click (e, e.microscopeButton, false); },
          { Control::setCaptureEnabled } },
        { "page closed", [] (LiveEditorRig&, QvnCorvantaVmAudioProcessorEditor& e)
          { e.showPage (2); e.QvnCorvantaVmAudioProcessorEditor::closePage(); },
          { Control::setCaptureEnabled, Control::setCaptureEnabled, Control::resendCoarseModel } },
    };

    for (const auto& c : cases)
    {
        // A new rig for each case keeps flags such as breakerWarningShown and already recorded
        // commands away from the next one. The rows with an empty list depend on that.
        LiveEditorRig rig;
        c.act (rig, *rig.editor);
        std::vector<int> expected;

        // The peer reports plain ints, so the enum values are converted before the whole sequences
        // are compared; a surplus command fails the case just as a missing one does.
        for (auto id : c.commands)
            expected.push_back ((int) id);

        EXPECT_EQ (rig.peer.commandIds(), expected) << c.name;
    }
}

// "< Set" and "Set >" fetch the host position at once and move the side; the markers follow
// the start and those outside the new side go, with one history step.
TEST (EditorCommands, SideRangeFromTheHostPositionMovesTheMarkers)
{
    struct Case
    {
        // True clicks the start button, false the end button.
        bool start;
        // Seconds: the host position given, then the side's range expected after the click.
        double host, begin, end;
        const char* markersAfter;
    };

    // The side begins as 10 to 40 with markers at 5 and 25, stored relative to the start, so 15
    // and 35 absolute. An end at 5 lies before the start, so the side becomes 0 to 5 and both
    // markers fall outside. A start at 5000 lies past the end, so the end moves along and the
    // length of 30 is kept. An end at 35 keeps the marker that sits exactly on it.
    const Case cases[] = {
        { true, 30.0, 30.0, 40.0, "0:00:05.000" }, // 5 s (15 absolute) goes, 25 s becomes 5 s
        { false, 5.0, 0.0, 5.0, "" },
        { true, 5000.0, 5000.0, 5030.0, "" },
        { false, 35.0, 10.0, 35.0, "0:00:05.000 0:00:25.000" }, // the start stays: unchanged
    };

    for (const auto& c : cases)
    {
        LiveEditorRig rig;
        auto& e = *rig.editor;
        e.sideStart = 10.0;
        e.sideEnd = 40.0;
        rig.params.setProperty (SideEntry::keys().markers, "0:00:05.000 0:00:25.000");
        // No tick or show follows, so the click itself has to fetch this position; a value cached
        // at the last refresh would give the wrong range.
        rig.set (GuiDataId::hostPosition, LiveEditorRig::position (c.host, false));

        click (e, c.start ? e.setStartButton : e.setEndButton, false);

        // Stops here when nothing was sent, because front and back on an empty vector are
        // undefined.
        ASSERT_FALSE (rig.peer.commands.empty());
        const auto& range = rig.peer.commands.front();
        EXPECT_EQ (range.first, (int) Control::setSideRange);
        EXPECT_DOUBLE_EQ ((double) range.second[0], c.begin);
        EXPECT_DOUBLE_EQ ((double) range.second[1], c.end);
        EXPECT_EQ (rig.params.getProperty (SideEntry::keys().markers), c.markersAfter) << c.host;
        // The range goes out first. A markersChanged command ends the sequence only if the stored
        // marker text really changed; otherwise setSideRange is still the last one.
        EXPECT_EQ (rig.peer.commands.back().first, (int) (juce::String (c.markersAfter) == "0:00:05.000 0:00:25.000" ? Control::setSideRange : Control::markersChanged));
    }

    // No answer: nothing changes.
    LiveEditorRig rig;
    // This rig was never given a host position.
    click (*rig.editor, rig.editor->setStartButton, false);
    EXPECT_EQ (rig.peer.commandIds(), std::vector<int> {});
}

// Covers three small behaviours on one editor: clicking the side already shown must not switch its
// button off, menu items write their parameters, and a marker panel without markers does not open.
TEST (EditorCommands, ASelectedSideStaysShownSelectedAndTheMenusSetTheirParameters)
{
    LiveEditorRig rig;
    auto& e = *rig.editor;
    rig.tick();
    ASSERT_TRUE (e.discSideButtons[0].getToggleState());
    // Flips the button only if a real click would, so the test stays true to the widget's own
    // setting. The tick after it then shows whether the refresh leaves the side selected.
    click (e, e.discSideButtons[0], e.discSideButtons[0].getClickingTogglesState());
    rig.tick();
    EXPECT_TRUE (e.discSideButtons[0].getToggleState());

    // Distance goes first so that the later check for 0 sees a real change back from 1.
    e.QvnCorvantaVmAudioProcessorEditor::performAction (LatheMenus::distanceItemId);
    EXPECT_EQ (rig.params.getValueAsInt (latheMeterPitchTypeIndex), 1);
    e.QvnCorvantaVmAudioProcessorEditor::performAction (LatheMenus::linesItemId);
    EXPECT_EQ (rig.params.getValueAsInt (latheMeterPitchTypeIndex), 0);

    // The same menu handler that takes the quality results also takes the breaker's; 22 stores
    // breaker setting 2.
    e.onQualityMenuResult (22);
    EXPECT_EQ (rig.params.getValueAsInt (circuitBreakerIndex), 2);

    // An empty marker list keeps the panel hidden.
    click (e, e.editMarkerButton, false);
    EXPECT_FALSE (e.markerPanel.isVisible());
}

// A double click in the seed area at 1.5 (38, 285, 305, 122): right and bottom edges out.
TEST (EditorCommands, DoubleClickInTheSeedAreaDrawsANewSeed)
{
    LiveEditorRig rig;
    auto& e = *rig.editor;
    e.setUiScale (1.5f);

    const auto doubleClickAt = [&e] (int x, int y)
    {
        e.mouseDoubleClick (MouseEvents::make (e, { (float) x, (float) y }, {}, false, nullptr, 2));
    };

    struct Case
    {
        int x, y;
        bool newSeed;
    };

    // The right edge is 38 + 305 = 343 and the bottom edge 285 + 122 = 407. So (342, 406) is the
    // last pixel inside, while x = 343, y = 407 and x = 37 each miss by one.
    const Case cases[] = { { 38, 285, true }, { 342, 406, true }, { 343, 300, false }, { 100, 407, false }, { 37, 300, false } };

    for (const auto& c : cases)
    {
        // Without this, the newSeed of an earlier hit would count for the next point.
        rig.peer.commands.clear();
        doubleClickAt (c.x, c.y);
        // The empty check has to come first, as front needs an element. Only the first command is
        // looked at.
        const auto seeded = ! rig.peer.commands.empty() && rig.peer.commands.front().first == (int) Control::newSeed;
        EXPECT_EQ (seeded, c.newSeed) << c.x << ", " << c.y;
    }
}

namespace
{
/** A side of a minute with its disc model, the host at the time given, shown. */
void showSideWithHostAt (LiveEditorRig& rig, double seconds)
{
    rig.params.setProperty (SideEntry::keys().begin, TimeText::format (0.0));
    rig.params.setProperty (SideEntry::keys().end, TimeText::format (60.0));
    rig.set (GuiDataId::coarseModel, rig.model);
    rig.set (GuiDataId::hostPosition, LiveEditorRig::position (seconds, false));
    // Comes last, so that the refresh works on the range, model and position just set.
    rig.show();
}
} // namespace

// "Setup" opens the side's start and end for setting and "Ok" closes them; host sync off
// shows the fixed position instead. Each state shows its own widgets and hides the others'.
TEST (EditorCommands, SetupAndOkSwitchTheTransportWidgets)
{
    LiveEditorRig rig;
    auto& e = *rig.editor;
    showSideWithHostAt (rig, 5.0);

    // The three groups share no widget, so each step can demand that one group is visible and the
    // other two are hidden.
    const std::vector<juce::Component*> playing { &e.markerCountdownLabel, &e.editMarkerButton, &e.addMarkerButton, &e.discPositionLabel, &e.discTimeSetup, &e.discDurationLabel, &e.discConsumptionTitle, &e.discConsumptionLabel, &e.remainingBandLabel, &e.discCapacityValueLabel, &e.discCapacityTitle, &e.discDurationDiameterLabel };
    const std::vector<juce::Component*> setting { &e.positionLabel, &e.discTimeConfirm, &e.positionTitle, &e.discStartTitle, &e.discStartValue, &e.discEndTitle, &e.discEndValue, &e.setStartButton, &e.setEndButton };
    const std::vector<juce::Component*> manual { &e.fixedPositionLabel, &e.fixedPositionSlider };

    struct Step
    {
        const char* name;
        juce::Button* clicked;
        bool toggles;
        // The time line and the diameter label have columns of their own because they follow none
        // of the groups: the time line hides only in manual mode, the diameter only during setup.
        bool playingShown, settingShown, manualShown, timeLineShown, diameterShown;
    };

    // The steps run on one editor and build on each other: Ok needs the setup mode that the row
    // above opened. The first row clicks nothing and checks the state the helper left.
    const Step steps[] = {
        { "host sync", nullptr, false, true, false, false, true, true },
        { "Setup", &e.discTimeSetup, false, false, true, false, true, false },
        { "Ok", &e.discTimeConfirm, false, true, false, false, true, true },
        { "Manual", &e.manualSyncButton, true, false, false, true, false, true },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);

        if (step.clicked != nullptr)
        {
            click (e, *step.clicked, step.toggles);
            rig.show();
        }

        EXPECT_EQ (e.setupMode, step.settingShown);

        // The pairs hold pointers to the lists, so the vectors are not copied for every step.
        for (const auto& [group, shown] : { std::make_pair (&playing, step.playingShown), std::make_pair (&setting, step.settingShown), std::make_pair (&manual, step.manualShown) })
            for (auto* widget : *group)
                EXPECT_EQ (widget->isVisible(), shown) << widget->getName() << " " << widget->getTitle();

        EXPECT_EQ (e.playheadProgressBar.isVisible(), step.timeLineShown);
        EXPECT_EQ (e.discPositionDiameterLabel.isVisible(), step.diameterShown);
    }
}

// The add-marker button puts a marker at the shown position inside the side: the panel
// stores it and tells the processor. Before the side's model has come the editor shows no
// position, and outside the side the position is not on it: the button is off.
TEST (EditorCommands, TheAddMarkerButtonMarksTheShownPosition)
{
    LiveEditorRig rig;
    auto& e = *rig.editor;
    rig.params.setProperty (SideEntry::keys().begin, TimeText::format (0.0));
    rig.params.setProperty (SideEntry::keys().end, TimeText::format (60.0));
    // Range and host position are known here, but the coarse model is left out on purpose.
    rig.set (GuiDataId::hostPosition, LiveEditorRig::position (12.5, false));
    rig.show();
    EXPECT_FALSE (e.addMarkerButton.isEnabled()) << "a click would mark the side's start";

    showSideWithHostAt (rig, 12.5);
    ASSERT_TRUE (e.addMarkerButton.isEnabled());

    click (e, e.addMarkerButton, false);
    EXPECT_EQ (rig.params.getProperty (SideEntry::keys().markers), "0:00:12.500");
    EXPECT_EQ (rig.peer.commandIds(), std::vector<int> { (int) Control::markersChanged });
    EXPECT_TRUE (e.markerPanel.isVisible());

    // Leaves only what the click outside the side sends, so that the final check can ask for an
    // empty list.
    rig.peer.commands.clear();
    // 75 s lies beyond the side's end at 60 s.
    rig.set (GuiDataId::hostPosition, LiveEditorRig::position (75.0, false));
    rig.show();
    EXPECT_FALSE (e.addMarkerButton.isEnabled());
    // The handler is called directly and the disabled state does not stop it, so the handler
    // itself has to refuse the position.
    click (e, e.addMarkerButton, false);
    EXPECT_EQ (rig.params.getProperty (SideEntry::keys().markers), "0:00:12.500");
    EXPECT_TRUE (rig.peer.commands.empty());
}

// A double click on the disc map, or within 4 pixels of it at 1.0 (6 at 1.5), clears the
// side's confirmed marks; further off it does nothing.
TEST (EditorCommands, DoubleClickOnTheDiscMapClearsTheConfirmedMarks)
{
    for (const auto scale : { 1.0f, 1.5f })
    {
        LiveEditorRig rig;
        auto& e = *rig.editor;
        e.setUiScale (scale);
        const auto grow = e.scaled (4.0f);
        // The bar's bounds are in the lathe page's coordinates, while the mouse events are made
        // for the editor, so the area is converted first.
        const auto map = e.getLocalArea (&e.lathePage, e.modelProgressBar.getBounds());

        struct Case
        {
            juce::Point<int> at;
            bool clears;
        };

        // The right and bottom edges of a JUCE rectangle are exclusive. For a map from x = 100 to
        // a right edge of 300 with a margin of 4, 96 and 303 still hit and 304 misses.
        const Case cases[] = {
            { map.getCentre(), true },
            { { map.getX() - grow, map.getY() - grow }, true },
            { { map.getRight() + grow - 1, map.getBottom() + grow - 1 }, true },
            { { map.getCentreX(), map.getY() - grow - 1 }, false },
            { { map.getRight() + grow, map.getCentreY() }, false },
        };

        for (const auto& c : cases)
        {
            rig.peer.commands.clear();
            e.mouseDoubleClick (MouseEvents::make (e, c.at.toFloat(), {}, false, nullptr, 2));
            // Demands exactly this one command; anything sent besides it counts as a miss.
            const auto cleared = rig.peer.commandIds() == std::vector<int> { (int) Control::clearConfirmedMarks };
            EXPECT_EQ (cleared, c.clears) << scale << " at " << c.at.toString();
        }
    }
}

// The project name typed on the inspection page reaches the processor without the blanks
// around it.
TEST (EditorCommands, TheProjectNameReachesTheProcessorTrimmed)
{
    LiveEditorRig rig;
    auto& e = *rig.editor;
    e.showPage (2);
    // Drops whatever opening the page has sent.
    rig.peer.commands.clear();

    e.inspectionPage.projectNameEditor.setText ("  Night Drive  ", true);
    // The editor's text change travels through the message queue, so the command cannot be
    // expected before the pending messages have run.
    dispatchPendingMessages();

    ASSERT_FALSE (rig.peer.commands.empty());
    const auto& sent = rig.peer.commands.back();
    EXPECT_EQ (sent.first, (int) Control::setProjectName);
    EXPECT_EQ (sent.second.toString(), "Night Drive");
}

// The wrench opens the lathe settings and "Edit" the defects: one panel at a time, each
// opener on while its panel shows, and a panel's close button releases its opener.
TEST (EditorCommands, ThePanelOpenersShowOnePanelAtATime)
{
    LiveEditorRig rig;
    auto& e = *rig.editor;
    auto& lathe = e.latheModelButton;
    auto& defects = e.defectsEditButton;

    struct Step
    {
        const char* name;
        juce::Button& clicked;
        bool latheShown, defectsShown;
    };

    // A sequence on one editor, where each row starts from the panels the row above left open. The
    // second row is the switch from one panel to the other, the fourth the closing by the opener
    // itself.
    const Step steps[] = {
        { "wrench", lathe, true, false },
        { "Edit", defects, false, true },
        { "wrench again", lathe, true, false },
        { "wrench off", lathe, false, false },
        { "Edit again", defects, false, true },
        { "the panel's close button", e.defectsPanel.getCloseButton(), false, false },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);

        // The panels' own buttons answer their own clicks; the openers reach the editor.
        if (&step.clicked == &lathe || &step.clicked == &defects)
        {
            click (e, step.clicked);
        }
        else
        {
            // A triggered click is posted as a message, so the queue has to run before the panel
            // can have closed.
            step.clicked.triggerClick();
            dispatchPendingMessages();
        }

        EXPECT_EQ (e.simpleConfigPanel.isVisible(), step.latheShown);
        EXPECT_EQ (e.defectsPanel.isVisible(), step.defectsShown);
        // The click flips only the opener that was pressed. On a switch the other opener goes off
        // only if the editor releases it, which these two checks catch.
        EXPECT_EQ (lathe.getToggleState(), step.latheShown);
        EXPECT_EQ (defects.getToggleState(), step.defectsShown);
    }
}

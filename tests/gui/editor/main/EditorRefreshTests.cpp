/*
 * Feeds an editor with chosen values and parameters, runs its ticks by hand, and checks what the
 * labels, meters, buttons and repaints show afterwards. Most tests build a LiveEditorRig, put feed
 * values in with set and parameters in with setParameterFromEditor, then call show or tick and
 * read the widgets directly. Nothing is checked until a tick has run, because the widgets take up
 * new values there. Two tests also record repaint areas to see how much of the editor a tick
 * touches. The last one uses an EditorRig instead, sends commands to the processor and calls the
 * editor's timerTick itself.
 */
#include "../feed/SyntheticModel.h"
#include "LiveEditorRig.h"
#include "common/RecordingGraphicsContext.h"
#include "common/RepaintRecorder.h"
#include "gui/editor/live/DiscReadouts.h"
#include "gui/toolkit/CoarseBlocks.h"
#include "processor/TimeText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>

namespace
{
using Id = GuiDataId;

// Gives the colour set on the label itself, or the look-and-feel's default when none was set, so a
// label that was never recoloured still has an answer.
juce::Colour textColour (const juce::Label& label)
{
    return label.findColour (juce::Label::textColourId);
}

// The expected text colours are opaque ARGB literals rather than palette entries, so they do not
// move along when the palette is edited.
const juce::Colour white { 0xffffffff };
const juce::Colour warningRed { 0xfffe8fb5 };

// Sums the areas of the rectangles. RectangleList::add keeps its rectangles from overlapping, so a
// pixel repainted twice counts once: areas of 10 x 4 and 5 x 2 that lie apart give 50. A single
// rectangle can be passed too and converts to a list of one.
int pixelsOf (const juce::RectangleList<int>& areas)
{
    auto pixels = 0;

    for (auto& r : areas)
        pixels += r.getWidth() * r.getHeight();

    return pixels;
}

// Takes both ends in seconds and stores them as text properties. It runs no tick, so call it
// before the show or tick whose result is checked.
void setSpan (LiveEditorRig& rig, double start, double end)
{
    rig.params.setProperty (SideEntry::keys().begin, TimeText::format (start));
    rig.params.setProperty (SideEntry::keys().end, TimeText::format (end));
}
} // namespace

// Host sync on with a disc model: what the host position shows for a side's span, the play
// position and the markers.
TEST (EditorRefresh, HostPositionAgainstTheSideSpanAndMarkers)
{
    struct Case
    {
        const char* name;
        // Both in seconds: where the side ends, its start being 0, and where the host stands.
        double end, time;
        bool playing;
        // Marker times as text, in the form the markers property holds; empty for a side without
        // markers.
        const char* markers;
        juce::Colour endColour;
        bool setupMode;
        // 0.3 goes with setup mode in the cases below and 1.0 with normal running.
        float confirmAlpha;
        const char* countdown;
        float countdownAlpha;
    };

    // The 2100 s and the 1 s span both put the editor in setup mode, but only the 1 s one turns
    // the end time red. With the marker at 10 s, a host playing at 6.6 s has 3.4 s to go and reads
    // "3 sec" at half alpha; at 10.5 s it is 0.5 s past and reads "Marker Section" at full alpha;
    // at 3.0 s, 7 s ahead, the text is still empty. The last case repeats 6.6 s with the host
    // stopped, which shows that the countdown needs a playing host.
    const Case cases[] = {
        { "span 2100 s", 2100.0, 5.0, false, "", white, true, 0.3f, "", 1.0f },
        { "span 1 s", 1.0, 0.5, false, "", warningRed, true, 0.3f, "", 1.0f },
        { "span 60 s", 60.0, 5.0, false, "", white, false, 1.0f, "", 1.0f },
        { "3.4 s before a marker", 60.0, 6.6, true, "0:00:10.000", white, false, 1.0f, "Marker in 3 sec", 0.5f },
        { "0.5 s past a marker", 60.0, 10.5, true, "0:00:10.000", white, false, 1.0f, "Marker Section", 1.0f },
        { "7 s before a marker", 60.0, 3.0, true, "0:00:10.000", white, false, 1.0f, "", 1.0f },
        { "no markers", 60.0, 5.0, true, "", white, false, 1.0f, "", 1.0f },
        { "stopped host", 60.0, 6.6, false, "0:00:10.000", white, false, 1.0f, "", 1.0f },
    };

    for (const auto& c : cases)
    {
        // A new rig for each case, so that no mode, colour or countdown is left over from the one
        // before.
        LiveEditorRig rig;
        auto& e = *rig.editor;
        setSpan (rig, 0.0, c.end);
        rig.params.setProperty (SideEntry::keys().markers, c.markers);
        rig.set (Id::coarseModel, rig.model);
        rig.set (Id::hostPosition, LiveEditorRig::position (c.time, c.playing));
        rig.show();
        rig.tick();
        SCOPED_TRACE (c.name);

        // Everything below depends on the model having arrived. An ASSERT leaves the whole test,
        // not just this case, so later cases do not run after it fails.
        ASSERT_NE (e.currentModel, nullptr);
        EXPECT_EQ (textColour (e.discEndValue), c.endColour);
        EXPECT_EQ (e.setupMode, c.setupMode);
        // JUCE keeps a component's alpha in 8 bits, so 0.3 and 0.5 come back a few thousandths
        // off; hence the tolerance.
        EXPECT_NEAR (e.discTimeConfirm.getAlpha(), c.confirmAlpha, 0.01f);
        EXPECT_EQ (e.markerCountdownLabel.getText(), c.countdown);
        EXPECT_NEAR (e.markerCountdownLabel.getAlpha(), c.countdownAlpha, 0.01f);
        EXPECT_EQ (e.discPositionLabel.getText(), TimeText::format (c.time));
    }
}

// The model stores its blocks only a few revolutions past the last played one and works out
// the rest; a host parked in that unplayed part once read the cutter at diameter 0.
TEST (EditorRefresh, TheCutterStandsOnTheModelsWorkedOutTail)
{
    LiveEditorRig rig;
    auto& e = *rig.editor;
    setSpan (rig, 0.0, 60.0);
    rig.set (Id::coarseModel, rig.model);
    rig.set (Id::hostPosition, LiveEditorRig::position (50.0, true));
    rig.show();

    ASSERT_NE (e.currentModel, nullptr);
    const auto& model = *e.currentModel;
    const auto block = secondsToCoarseBlock (50.0);
    // These two bounds pin the position to the part under test: the block counts as one of the
    // model's, yet lies past the stored ones. Without the second check a model that stored more
    // blocks would let the test pass without reaching the tail.
    ASSERT_LT ((size_t) block, (size_t) model.getBlockCount());
    ASSERT_GT ((size_t) block, model.getBlocks().size()) << "the block lies in the worked-out tail";

    // The label is compared with a text made from this same diameter, so a zero here would match a
    // label showing zero. The lower limit rules that out before the comparison.
    const auto diameter = 2.0 * model.blockInside (block).radius;
    ASSERT_GT (diameter, 0.1);
    EXPECT_EQ (e.discPositionDiameterLabel.getText(), DiscReadouts::diameterText (diameter, false));
}

// A two-hour side on a 12-inch disc at 33 1/3 holds more than the disc: the lathe page shows its
// groove ending at the inner programme radius with no band left, and the side as over-full, its
// usage far above 100 % and no time remaining, both in red.
TEST (EditorRefresh, ASideLongerThanItsDiscShowsOverFullWithoutADiameterInsideTheBand)
{
    LiveEditorRig rig;
    auto& e = *rig.editor;
    const auto seconds = 2.0 * 60.0 * 60.0;
    setSpan (rig, 0.0, seconds);

    // The var made from the handle below holds its own reference, so the model stays alive as long
    // as either the var or this pointer does.
    juce::ReferenceCountedObjectPtr handle (new QvnCorvantaVmAudioProcessor::CoarseModelHandle());
    handle->object = makeUnplayedModel ((int) (seconds * 195.0));
    // The expected diameter comes from the model itself, so the check holds for whatever inner
    // radius it was built with.
    const auto innerDiameter = 2.0 * handle->object->getInnerRadius();
    rig.set (Id::coarseModel, juce::var (handle.get()));
    // 5000 s lies inside the 7200 s side, yet the groove has already reached the inner radius
    // there, so the position and the end of the side are expected to read the same diameter.
    rig.set (Id::hostPosition, LiveEditorRig::position (5000.0, true));
    rig.show();
    ASSERT_NE (e.currentModel, nullptr);

    EXPECT_EQ (e.discPositionDiameterLabel.getText(), DiscReadouts::diameterText (innerDiameter, false));
    EXPECT_EQ (e.discDurationDiameterLabel.getText(), DiscReadouts::diameterText (innerDiameter, false));
    EXPECT_EQ (e.remainingBandLabel.getText(), DiscReadouts::diameterText (0.0, false));

    // getDoubleValue reads the number at the start of the text and ignores what follows, so a unit
    // after it does no harm.
    EXPECT_GT (e.discConsumptionLabel.getText().getDoubleValue(), 200.0) << e.discConsumptionLabel.getText();
    EXPECT_EQ (textColour (e.discConsumptionLabel), warningRed);
    // The capacity is checked by its minus sign alone, since the exact overrun depends on the
    // model.
    EXPECT_TRUE (e.discCapacityValueLabel.getText().startsWith ("-")) << e.discCapacityValueLabel.getText();
    EXPECT_EQ (textColour (e.discCapacityValueLabel), warningRed);
}

// Once the breaker warning showed with the breaker in "Action", the disc stops turning while
// the host plays outside the side (and in manual mode); inside the side it keeps turning, and
// in "Indication" or before a warning it always turns.
TEST (EditorRefresh, TheBreakerInActionStopsTheDiscOutsideTheSide)
{
    struct Case
    {
        const char* name;
        int breaker;
        // warningShown is written straight into the editor's flag instead of waiting for a real
        // warning; with hostSync off the editor runs in manual mode.
        bool warningShown, hostSync;
        double time;
        bool turns;
    };

    // Plain values of the breaker parameter; valueToNormalised turns them into the 0 to 1 range
    // that setParameterFromEditor takes.
    constexpr int indication = 1, action = 2;

    // The side runs from 0 to 60 s, so 70 and -3 lie outside it and 5 inside. The manual rows use
    // time 0, which would be inside the side, and the disc stops all the same: in manual mode the
    // position does not keep it turning.
    const Case cases[] = {
        { "Action, warned, outside", action, true, true, 70.0, false },
        { "Action, warned, before the start", action, true, true, -3.0, false },
        { "Action, warned, inside", action, true, true, 5.0, true },
        { "Action, not warned, outside", action, false, true, 70.0, true },
        { "Indication, warned, outside", indication, true, true, 70.0, true },
        { "Action, warned, manual", action, true, false, 0.0, false },
        { "Indication, warned, manual", indication, true, false, 0.0, true },
    };

    // A marker value that differs from the 45.0 fed as the rotation, so a tick that writes the
    // rotation can be told from one that leaves it alone.
    constexpr float untouched = 123.0f;

    for (const auto& c : cases)
    {
        LiveEditorRig rig;
        auto& e = *rig.editor;
        setSpan (rig, 0.0, 60.0);
        rig.params.setParameterFromEditor (circuitBreakerIndex, rig.params.getParameter (circuitBreakerIndex).valueToNormalised ((float) c.breaker));
        rig.params.setParameterFromEditor (hostPlayHeadSyncIndex, c.hostSync ? 1.0f : 0.0f);
        rig.set (Id::coarseModel, rig.model);
        rig.set (Id::hostPosition, LiveEditorRig::position (c.time, true));
        rig.set (Id::discRotation, 45.0);
        rig.show();

        // The flag and the marker rotation go in after show, because its ticks may already have
        // turned the disc. The single tick that follows then decides the result alone.
        e.breakerWarningShown = c.warningShown;
        e.turntable.getDisc().setRotation (untouched);
        rig.tick();
        SCOPED_TRACE (c.name);

        // The model is fed in every case, but the editor takes it up only with host sync on; in
        // manual mode it stays null.
        ASSERT_EQ (e.currentModel != nullptr, c.hostSync);
        EXPECT_EQ (e.turntable.getDisc().getRotation() != untouched, c.turns);
    }
}

// A switch of units re-formats the distance labels and the distance meters on the very next
// tick, though it is not a display tick: each label puts the other units first, and the meters
// read their held values in the new units.
TEST (EditorRefresh, SwitchingUnitsReformatsEveryDistanceOnTheNextTick)
{
    LiveEditorRig rig;
    auto& e = *rig.editor;
    setSpan (rig, 0.0, 60.0);
    rig.set (Id::coarseModel, rig.model);
    rig.set (Id::hostPosition, LiveEditorRig::position (5.0, true));
    rig.set (Id::grooveWidth, -30.0e-6);
    rig.set (Id::groovePitch, 100.0e-6);
    // The labels and meters must hold their metric texts before these are copied below, otherwise
    // there would be nothing to compare the switched ones with.
    rig.show();

    const juce::Label* labels[] = { &e.discPositionDiameterLabel, &e.discDurationDiameterLabel, &e.remainingBandLabel };
    const GenericMeter* meters[] = { &e.latheMeterWidth, &e.latheMeterPitch };
    juce::StringArray labelsBefore, metersBefore;

    for (auto* label : labels)
        labelsBefore.add (label->getText());

    for (auto* meter : meters)
        metersBefore.add (meter->getValueText());

    rig.params.setParameterFromEditor (imperialDistancesIndex, 1.0f);
    // A plain tick rather than show, so that the new texts must come from the change of units and
    // not from a display tick.
    rig.tick();

    for (int i = 0; i < (int) std::size (labels); ++i)
    {
        const auto& before = labelsBefore[i];
        // Fails early if the metric part is not first, since the splitting below relies on the
        // form "metric (imperial)".
        ASSERT_TRUE (before.contains (" cm (")) << before;
        const auto metric = before.upToFirstOccurrenceOf (" (", false, false);
        // Takes what follows the opening bracket and drops the closing one. A label "X cm (Y)" is
        // thus expected to become "Y (X cm)", which also shows that the value itself did not move
        // during the switch.
        const auto imperial = before.fromFirstOccurrenceOf (" (", false, false).dropLastCharacters (1);
        EXPECT_EQ (labels[i]->getText(), imperial + " (" + metric + ")");
    }

    for (int i = 0; i < (int) std::size (meters); ++i)
        EXPECT_NE (meters[i]->getValueText(), metersBefore[i]) << i;
}

// Values without a model: the preview, the capture, the pitch, the levels and the LED.
TEST (EditorRefresh, EachValueReachesItsWidgetOnTheNextTick)
{
    struct Case
    {
        const char* name;
        // script puts values into the feed before the first show; shows then tells whether the
        // widget reads as it should.
        std::function<void (LiveEditorRig&)> script;
        std::function<bool (QvnCorvantaVmAudioProcessorEditor&)> shows;
    };

    // Turns decibels into a linear gain: 1.5 dB gives about 1.189, just above full scale. The last
    // case expects the tooltip to ask for 2.5 dB, which is 1 dB more than the overshoot.
    const auto db = [] (double x)
    { return std::pow (10.0, x / 20.0); };

    // The edges are the point of these rows. A fill of 0.994 reads 99 % and only a full buffer
    // hides the label. A capture of 0.56 s is cut to "0.5 s", not rounded up to 0.6, and enables
    // the button, while exactly 0.5 s shows the same text with the button still disabled. A peak
    // pair without its VU pair moves neither held level, so both stay at -60 dB.
    const Case cases[] = {
        { "preview 0.994", [] (LiveEditorRig& r)
          { r.set (Id::previewBufferFill, 0.994); },
          [] (QvnCorvantaVmAudioProcessorEditor& e)
          { return e.previewBufferLabel.isVisible() && e.previewBufferLabel.getText() == "Preview Buffer\n99 %"; } },
        { "preview full", [] (LiveEditorRig& r)
          { r.set (Id::previewBufferFill, 1.0); },
          [] (QvnCorvantaVmAudioProcessorEditor& e)
          { return ! e.previewBufferLabel.isVisible(); } },
        { "capture 0.56 s", [] (LiveEditorRig& r)
          { r.set (Id::captureSeconds, 0.56); },
          [] (QvnCorvantaVmAudioProcessorEditor& e)
          { return e.microscopeButton.getButtonText() == "Inspect last 0.5 s" && e.microscopeButton.isEnabled(); } },
        { "capture 0.5 s", [] (LiveEditorRig& r)
          { r.set (Id::captureSeconds, 0.5); },
          [] (QvnCorvantaVmAudioProcessorEditor& e)
          { return e.microscopeButton.getButtonText() == "Inspect last 0.5 s" && ! e.microscopeButton.isEnabled(); } },
        { "no capture", [] (LiveEditorRig& r)
          { r.set (Id::captureSeconds, 0.0); },
          [] (QvnCorvantaVmAudioProcessorEditor& e)
          { return e.microscopeButton.getButtonText() == "..." && ! e.microscopeButton.isEnabled(); } },
        { "pitch 0 in Lines", [] (LiveEditorRig& r)
          { r.set (Id::groovePitch, 0.0); },
          [] (QvnCorvantaVmAudioProcessorEditor& e)
          { return e.latheMeterPitch.getValueText() == "..."; } },
        { "a lone level pair", [] (LiveEditorRig& r)
          { r.set (Id::cutPeakLevels, LiveEditorRig::pair (0.5, 0.5)); },
          [] (QvnCorvantaVmAudioProcessorEditor& e)
          { return e.heldPpmLevels.left == -60.0 && e.heldVuLevels.left == -60.0; } },
        { "both level pairs", [] (LiveEditorRig& r)
          { r.set (Id::cutPeakLevels, LiveEditorRig::pair (0.5, 0.25));
            // With the second pair present both are taken up and shown in decibels: 0.5 reads as
            // -6.02 and 0.1 as -20.
            r.set (Id::cutVuLevels, LiveEditorRig::pair (0.1, 0.1)); },
          [] (QvnCorvantaVmAudioProcessorEditor& e)
          { return std::abs (e.latheOutputMeter.getLevel (4) + 6.02f) < 0.01f && std::abs (e.latheOutputMeter.getLevel (1) + 20.0f) < 0.01f; } },
        { "output over by 1.5 dB", [db] (LiveEditorRig& r)
          { r.set (Id::outputPeakLevels, LiveEditorRig::pair (db (1.5), 0.1)); },
          [] (QvnCorvantaVmAudioProcessorEditor& e)
          { return e.outputOverLED.getBrightness() == 1.0f
                   && e.outputOverLED.getTooltip() == "Reduce plugin input signal level by 2.5 dB to prevent plugin output overshoots"; } },
    };

    for (const auto& c : cases)
    {
        LiveEditorRig rig;
        c.script (rig);
        rig.show();
        EXPECT_TRUE (c.shows (*rig.editor)) << c.name;
    }
}

// After a peak restart the held levels are the current ones; the LED holds its peak until
// it is clicked.
TEST (EditorRefresh, HeldLevelsRestartEveryFiveSecondsAndTheLedUntilClicked)
{
    LiveEditorRig rig;
    auto& e = *rig.editor;
    rig.set (Id::cutPeakLevels, LiveEditorRig::pair (1.0, 1.0));
    rig.set (Id::cutVuLevels, LiveEditorRig::pair (1.0, 1.0));
    rig.set (Id::outputPeakLevels, LiveEditorRig::pair (2.0, 2.0));
    rig.show();
    // A linear level of 1.0 is 0 dB.
    EXPECT_NEAR (e.heldPpmLevels.left, 0.0, 1e-9);

    // The peak falls to 0.1, or -20 dB, and the output drops well below full scale. From here on,
    // a reading of 0 dB or a lit LED can only be a held one.
    rig.set (Id::cutPeakLevels, LiveEditorRig::pair (0.1, 0.1));
    rig.set (Id::outputPeakLevels, LiveEditorRig::pair (0.1, 0.1));
    rig.tick (100);
    EXPECT_NEAR (e.heldPpmLevels.left, 0.0, 1e-9) << "held between restarts";
    EXPECT_EQ (e.outputOverLED.getBrightness(), 1.0f);

    // Together with the 100 ms before, this passes the five-second restart, and the held level
    // falls to the current one.
    rig.tick (5000);
    EXPECT_NEAR (e.heldPpmLevels.left, -20.0, 1e-9) << "restarted at the current level";
    EXPECT_EQ (e.outputOverLED.getBrightness(), 1.0f) << "the LED has no timed restart";

    // The qualified name calls this class's own handler directly, without virtual dispatch. The
    // output is at 0.1 by now, so the tick after the reset finds no reason to light the LED again.
    e.QvnCorvantaVmAudioProcessorEditor::buttonClicked (&e.outputOverLED);
    rig.tick();
    EXPECT_EQ (e.outputOverLED.getBrightness(), 0.0f);
}

// The ids each tick asks for follow the page and mode of that tick.
TEST (EditorRefresh, RequestsFollowTheModeAndStopWithTheInspectionPageOutOfSync)
{
    LiveEditorRig rig;
    auto& e = *rig.editor;
    // Looks only at the latest request. At least one tick must have sent one before this is
    // called, because back() on an empty list is undefined.
    const auto asked = [&rig] (int id)
    {
        const auto& last = rig.peer.requests.back();
        return std::find (last.begin(), last.end(), id) != last.end();
    };

    rig.tick();
    EXPECT_TRUE (asked ((int) Id::hostPosition));
    EXPECT_TRUE (asked ((int) Id::coarseModel));
    EXPECT_FALSE (asked ((int) Id::discPosition));

    // Leaving host sync swaps the request for the host position for one for the disc rotation, and
    // the progress bar for the slider that sets a fixed position.
    rig.params.setParameterFromEditor (hostPlayHeadSyncIndex, 0.0f);
    rig.tick();
    EXPECT_FALSE (asked ((int) Id::hostPosition));
    EXPECT_TRUE (asked ((int) Id::discRotation));
    EXPECT_TRUE (e.fixedPositionSlider.isVisible());
    EXPECT_FALSE (e.playheadProgressBar.isVisible());

    // The inspection page out of host sync asks for nothing and skips the base's tick.
    e.showPage (2);
    // Counted after the page switch, so only the two ticks below could add to it.
    const auto requestsBefore = rig.peer.requests.size();
    rig.tick();
    rig.tick();
    EXPECT_EQ (rig.peer.requests.size(), requestsBefore);
    EXPECT_FALSE (e.lathePage.isVisible());
}

// Every control follows its parameter on the tick after the parameter changes.
TEST (EditorRefresh, EveryMirroredControlFollowsItsParameterOneTickLater)
{
    LiveEditorRig rig;
    auto& e = *rig.editor;
    rig.tick();

    // Says how a control mirrors its parameter: a slider holds the normalised value, a toggle the
    // on state, comboId an item id one above the value, and comboIndex the zero-based position.
    // The ids start at 1 because JUCE uses 0 for "nothing selected".
    enum Kind
    {
        slider,
        toggle,
        comboId,
        comboIndex
    };

    struct Row
    {
        int index;
        juce::Component* control;
        // Must fit the control's real type: the casts below are used without a null check, so a
        // wrong kind crashes the test instead of failing it.
        Kind kind;
    };

    const Row rows[] = {
        { hostPlayheadDiscPosIndex, &e.fixedPositionSlider, slider },
        { processorActiveIndex, &e.preprocessorActiveButton, toggle },
        { inputTrimIndex, &e.inputTrimSlider, slider },
        { excursionHPActiveIndex, &e.excursionHPFActiveButton, toggle },
        { hpFreqIndex, &e.excursionHPFreqSlider, slider },
        { hpSlopeIndex, &e.excursionSlopeCombo, comboId },
        { ellipticalHPActiveIndex, &e.ellipticalHPFActiveButton, toggle },
        { ellipticalHPFreqIndex, &e.ellipticalHPFreqSlider, slider },
        { ellipticalHPSlopeIndex, &e.ellipticalSlopeCombo, comboId },
        { velocityLPActiveIndex, &e.velocityLPFActiveButton, toggle },
        { velocityLPFreqIndex, &e.velocityLPFreqSlider, slider },
        { velocityLPSlopeIndex, &e.velocitySlopeCombo, comboId },
        { grooveWidthPresetIndex, &e.grooveWidthCombo, comboId },
        { pitchModePresetIndex, &e.pitchModeCombo, comboId },
        { bypassIndex, &e.bypassButton, toggle },
        { latheActiveIndex, &e.latheActiveButton, toggle },
        { pickupDustActiveIndex, &e.dustActiveButton, toggle },
        { pickupWearActiveIndex, &e.wearActiveButton, toggle },
        { pickupClicksAmountIndex, &e.clicksSlider, slider },
        { pickupCrackleAmountIndex, &e.crackleSlider, slider },
        { pickupNoiseActiveIndex, &e.noiseActiveButton, toggle },
        { pickupNoiseLevelIndex, &e.noiseSlider, slider },
        { pickupRIAADecodeIndex, &e.riaaDecoderCombo, comboIndex },
        { pickupDeltaIndex, &e.pickupDeltaButton, toggle },
        { discDiameterTypeIndex, &e.discDiameterCombo, comboIndex },
        { discSpeedRPMIndex, &e.discRPMCombo, comboIndex },
        { latheGainIndex, &e.latheGainSlider, slider },
        { latheWidthIndex, &e.latheStereoSlider, slider },
        { pickupDustLevelIndex, &e.dustSlider, slider },
        { pickupWearAmountIndex, &e.wearSlider, slider },
        { pickupDefectActiveIndex, &e.defectsActiveButton, toggle },
        { pickupTrackingAngleValueIndex, &e.trackingAngleSlider, slider },
    };

    // The rows share one rig, so each change stays in force for the rows after it.
    for (const auto& row : rows)
    {
        const auto& parameter = rig.params.getParameter (row.index);
        // Toggles and combos go to the opposite end of their range, below 0.5 to 1 and otherwise
        // to 0, so their parameter is sure to change whatever its default.
        const auto target = row.kind == slider ? 0.3f : (rig.params.getNormalisedValue (row.index) < 0.5f ? 1.0f : 0.0f);
        rig.params.setParameterFromEditor (row.index, target);
        rig.tick();

        // Read back from the parameter instead of worked out from target, so that any rounding to
        // its steps is part of the expectation.
        const auto value = rig.params.getValueAsInt (row.index);
        SCOPED_TRACE (parameter.getID());

        switch (row.kind)
        {
            case slider:
                EXPECT_NEAR (dynamic_cast<juce::Slider*> (row.control)->getValue(), rig.params.getNormalisedValue (row.index), 1e-6);
                break;
            case toggle:
                EXPECT_EQ (dynamic_cast<juce::Button*> (row.control)->getToggleState(), rig.params.getValueAsBool (row.index));
                break;
            case comboId:
                EXPECT_EQ (dynamic_cast<juce::ComboBox*> (row.control)->getSelectedId(), value + 1);
                break;
            case comboIndex:
                EXPECT_EQ (dynamic_cast<juce::ComboBox*> (row.control)->getSelectedItemIndex(), value);
                break;
        }
    }

    // Rows of their own: the quality text, the monitor buttons and the tracking angle.
    rig.params.setParameterFromEditor (qualityIndex, 0.0f);
    rig.params.setParameterFromEditor (pickupTypeIndex, rig.params.getParameter (pickupTypeIndex).valueToNormalised (4));
    rig.params.setParameterFromEditor (pickupTrackingAngleAutoIndex, 0.0f);
    rig.params.setParameterFromEditor (imperialDistancesIndex, 1.0f);
    rig.tick();
    EXPECT_EQ (e.qualityButton.getButtonText(), "Eco");
    EXPECT_TRUE (e.monitorDButton.getToggleState()) << "Midfi is type 4";
    EXPECT_FALSE (e.monitorEButton.getToggleState());
    EXPECT_TRUE (e.trackingManualButton.getToggleState());
    EXPECT_TRUE (e.trackingAngleSlider.isVisible());
    EXPECT_FALSE (e.trackingAngleLabel.isVisible());
    // The button names the units in force, not the ones a click would switch to.
    EXPECT_EQ (e.metricImperialButton.getButtonText(), "Imperial");
}

// Once every value has arrived, ticks whose values do not change repaint nothing, display
// ticks included: the host is not asked to paint an editor that shows what it showed.
TEST (EditorRefresh, AnIdleTickRepaintsNothing)
{
    LiveEditorRig rig;
    auto& e = *rig.editor;
    // JUCE ignores repaint calls on a hidden component, so without this the recorder would hear
    // nothing and the zero counts below would prove nothing.
    e.setVisible (true);
    setSpan (rig, 0.0, 60.0);
    rig.set (Id::coarseModel, rig.model);
    rig.set (Id::hostPosition, LiveEditorRig::position (5.0, true));
    rig.set (Id::grooveWidth, -30.0e-6);
    rig.set (Id::groovePitch, 100.0e-6);
    rig.set (Id::cutPeakLevels, LiveEditorRig::pair (0.5, 0.25));
    rig.set (Id::cutVuLevels, LiveEditorRig::pair (0.1, 0.1));
    rig.set (Id::headTemperature, 40.0);
    rig.set (Id::captureSeconds, 3.0);

    // Lets every fed value reach its widget and settle first.
    for (int i = 0; i < 30; ++i)
        rig.show();

    // Installed only after the settling ticks, so that their repaints are not counted.
    auto& recorder = RepaintRecorder::installOn (e);

    for (int i = 0; i < 30; ++i)
        rig.show();

    EXPECT_EQ (recorder.wholeRepaints, 0);
    EXPECT_EQ (recorder.areas.size(), 0u);

    // The recorder hears the editor's children: a moved play head repaints.
    rig.set (Id::hostPosition, LiveEditorRig::position (6.0, true));
    rig.show();
    EXPECT_GT (recorder.areas.size(), 0u);
}

// A tick that moves every value repaints only the widgets showing them, never the editor
// whole; and painting those areas draws a dimmed control only where an area meets it (a
// control painted through the parent's whole clip costs a layer as large as that clip).
TEST (EditorRefresh, ALiveTickRepaintsAndPaintsOnlyWhatChanged)
{
    LiveEditorRig rig;
    auto& e = *rig.editor;
    e.setVisible (true);
    setSpan (rig, 0.0, 60.0);
    rig.set (Id::coarseModel, rig.model);

    // One number moves every value at once. From 0 to 0.05 the host goes from 5 to 5.5 s, the
    // groove width from -30 to -30.25 millionths and the pitch from 100 to 100.5.
    const auto script = [&rig] (double x)
    {
        rig.set (Id::hostPosition, LiveEditorRig::position (5.0 + 10.0 * x, true));
        rig.set (Id::phaseCorrelation, 0.5 + x);
        rig.set (Id::stereoWidthLevels, LiveEditorRig::pair (0.5 + x, 0.2));
        rig.set (Id::cutPeakLevels, LiveEditorRig::pair (0.5 + x, 0.4));
        rig.set (Id::cutVuLevels, LiveEditorRig::pair (0.2 + x, 0.1));
        rig.set (Id::outputPeakLevels, LiveEditorRig::pair (0.6 + x, 0.5));
        rig.set (Id::grooveVelocityRange, LiveEditorRig::pair (0.2 + x, 0.3));
        rig.set (Id::headCurrents, LiveEditorRig::pair (0.3 + x, 0.2));
        rig.set (Id::grooveWidth, -(30.0 + 5.0 * x) * 1.0e-6);
        rig.set (Id::groovePitch, (100.0 + 10.0 * x) * 1.0e-6);
        rig.set (Id::distortion, 0.01 + x);
        rig.set (Id::noiseRatio, 0.001 + x);
        rig.set (Id::headTemperature, 40.0 + x);
        rig.set (Id::captureSeconds, 3.0 + x);
    };

    script (0.0);

    for (int i = 0; i < 10; ++i)
        rig.show();

    // One full paint before recording starts, so that anything done only on a first paint is over
    // and does not mix with the tick under test.
    RecordingCanvas first (e.getWidth(), e.getHeight());
    e.paintEntireComponent (first.g, true);
    auto& recorder = RepaintRecorder::installOn (e);
    script (0.05);
    rig.show();

    juce::RectangleList<int> changed;

    for (auto& area : recorder.areas)
        changed.add (area);

    const auto changedPixels = pixelsOf (changed);
    EXPECT_EQ (recorder.wholeRepaints, 0);
    EXPECT_GT (changedPixels, 0);
    // Less than a tenth of the editor, even with every value moving. On failure the message gives
    // the bounds that hold all the areas.
    EXPECT_LT (changedPixels, e.getWidth() * e.getHeight() / 10) << changed.getBounds().toString();

    RecordingCanvas canvas (e.getWidth(), e.getHeight());
    // Limits painting to the changed areas, as a host does when it answers the repaint requests.
    canvas.g.reduceClipRegion (changed);
    e.paintEntireComponent (canvas.g, true);

    // A layer as large as the repainted pixels inside it, or a little larger where a control
    // meets two areas; never one spanning areas the control lies between.
    for (auto& layer : canvas.context.layers)
    {
        // A copy, because clipTo cuts the list in place and the full list is needed for the next
        // layer.
        auto inside = changed;
        inside.clipTo (layer);
        // A layer of 40 x 20 holds 800 pixels and so needs at least 400 repainted ones inside it.
        // One that meets no changed area has 0 inside and fails.
        EXPECT_LE (pixelsOf (layer), 2 * pixelsOf (inside)) << layer.toString();
    }
}

// The side buttons follow the processor's sides on the next tick: a button per side lettered
// from "A", the selected one on, on both pages; "+" while another side fits, the bin while a
// side exists; the span titles name a side or the whole disc; "+" and the bin stand after
// the last side.
TEST (EditorRefresh, SideButtonsFollowTheSidesOnTheNextTick)
{
    EditorRig rig;
    auto& e = rig.open();
    e.ticks = true;
    const auto command = [&rig] (GuiControlId id, const juce::var& value)
    { rig.processor.sendControl ((int) id, value); };

    struct Step
    {
        const char* name;
        std::function<void()> act;
        // What the processor must report once act has run; the widgets are then checked against
        // the same two numbers.
        int count, selected;
    };

    // Each step starts from the sides the one before left, so their order matters. The first
    // deletes index 0 until no side is left, whatever the rig began with. Deleting the chosen side
    // B puts the selection back on A.
    const Step steps[] = {
        { "sides off", [&]
          { while (rig.processor.getSideCount() > 0) command (GuiControlId::deleteSide, 0); },
          0,
          0 },
        { "one side", [&]
          { command (GuiControlId::addSide, 0.0); },
          1,
          0 },
        { "two sides", [&]
          { command (GuiControlId::addSide, 120.0); },
          2,
          0 },
        { "side B chosen", [&]
          { command (GuiControlId::selectSide, 1); rig.process (1); },
          2,
          1 },
        { "side B deleted", [&]
          { command (GuiControlId::deleteSide, 1); },
          1,
          0 },
    };

    // Button i stands at left plus i steps, and "+" and the bin at left plus one step per side:
    // before scaling that is 270 with no side, 297 with one and 324 with two.
    const auto left = e.scaled (270.0f), step = e.scaled (27.0f);

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.name);
        s.act();
        // The processor is checked before the editor ticks, so a command that failed there is not
        // taken for a fault in the buttons.
        ASSERT_EQ (rig.processor.getSideCount(), s.count);
        ASSERT_EQ (rig.processor.getSelectedSide(), s.selected);
        e.timerTick();

        for (int i = 0; i < 2; ++i)
        {
            const auto& button = e.discSideButtons[(size_t) i];
            auto& pageButton = e.inspectionPage.getDiscSideButton (i);
            EXPECT_EQ (button.isVisible(), i < s.count) << i;
            EXPECT_EQ (button.getButtonText(), i == 0 ? "A" : "B");
            EXPECT_EQ (pageButton.getButtonText(), i == 0 ? "A" : "B");
            // Without sides the selected index is still 0, so button A is expected to be on even
            // while it is hidden.
            EXPECT_EQ (button.getToggleState(), i == s.selected) << i;
            EXPECT_EQ (pageButton.getToggleState(), i == s.selected) << i;

            // A hidden button's place does not matter, so only the visible ones are checked for
            // it.
            if (i < s.count)
            {
                EXPECT_EQ (button.getX(), left + i * step) << i;
            }
        }

        EXPECT_EQ (e.addDiscSideButton.isEnabled(), s.count < 2);
        EXPECT_EQ (e.deleteDiscSideButton.isEnabled(), s.count > 0);
        // Both stand at the same x, so both have to move whenever a side comes or goes.
        EXPECT_EQ (e.addDiscSideButton.getX(), left + s.count * step);
        EXPECT_EQ (e.deleteDiscSideButton.getX(), left + s.count * step);
        EXPECT_EQ (e.discStartTitle.getText(), s.count > 0 ? "Side Start" : "Disc Start");
        EXPECT_EQ (e.discEndTitle.getText(), s.count > 0 ? "Side End" : "Disc End");
    }
}

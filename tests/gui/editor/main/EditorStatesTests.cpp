/*
 * Drives the editor without a host and reads back how its controls look: alpha, enabled flag, held
 * peaks and rendered pixels. The first three tests script the processor's answers on a peer or set
 * parameters, then move the editor's clock by hand. A scripted value is asked for on one tick and
 * shown on a later display tick, so a state has to be set before show() and read after it. The
 * last test scripts nothing: it has the editor update its controls directly and compares two
 * snapshots of the page.
 */
#include "LiveEditorRig.h"
#include "processor/TimeText.h"

#include <gtest/gtest.h>

// The dimming rows: each state and the alpha it gives one control of each group.
TEST (EditorStates, EachStateDimsWhatHasNoEffectAndKeepsItOperable)
{
    // A row lists just the controls its state is about; one it leaves out is not checked in that
    // state.
    struct Case
    {
        const char* name;
        std::function<void (LiveEditorRig&)> setUp;
        std::vector<std::pair<const char*, float>> alphas;
    };

    // The value is normalised, which is why the pickup row converts its type 2 first while the
    // on/off rows pass 0 or 1 as they are.
    const auto set = [] (LiveEditorRig& r, int index, float value)
    { r.params.setParameterFromEditor (index, value); };

    // The two tripped rows mirror each other: with the lathe running latheMeterBoxCurrentL is
    // dimmed and latheMeterBoxTemp is not, with the lathe off it is the other way round.
    // breakerWarningShown is set straight on the editor, whereas the other states arrive through
    // the peer or the parameters.
    const Case cases[] = {
        { "preprocessors on, lathe input", [] (LiveEditorRig&) {}, { { "excursionHPFActiveButton", 1.0f }, { "excursionHPFreqSlider", 0.3f }, { "latheMeterWidth", 1.0f }, { "pickupDeltaButton", 0.3f }, { "latheMeterBoxSNR", 0.3f }, { "latheActiveButton", 1.0f }, { "coarseModelButton", 1.0f } } },
        { "host bypassed", [] (LiveEditorRig& r)
          { r.set (GuiDataId::hostBypassed, true); },
          { { "excursionHPFActiveButton", 0.3f }, { "latheMeterWidth", 0.3f }, { "latheGainSlider", 0.3f }, { "latheActiveButton", 0.3f } } },
        { "bypass button", [set] (LiveEditorRig& r)
          { set (r, bypassIndex, 1.0f); },
          { { "excursionHPFActiveButton", 0.3f }, { "latheMeterWidth", 0.3f }, { "latheGainSlider", 0.3f } } },
        { "a pickup", [set] (LiveEditorRig& r)
          { set (r, pickupTypeIndex, r.params.getParameter (pickupTypeIndex).valueToNormalised (2)); },
          { { "pickupDeltaButton", 1.0f }, { "latheMeterBoxSNR", 1.0f }, { "latheMeterBoxTHD", 1.0f } } },
        { "lathe off", [set] (LiveEditorRig& r)
          { set (r, latheActiveIndex, 0.0f); },
          { { "latheMeterWidth", 0.3f }, { "latheMeterBoxTemp", 0.3f }, { "latheGainSlider", 1.0f } } },
        { "tripped, lathe running", [] (LiveEditorRig& r)
          { r.editor->breakerWarningShown = true; },
          { { "latheActiveButton", 0.3f }, { "latheMeterBoxCurrentL", 0.3f }, { "latheMeterBoxTemp", 1.0f } } },
        { "tripped, lathe off", [set] (LiveEditorRig& r)
          { r.editor->breakerWarningShown = true; set (r, latheActiveIndex, 0.0f); },
          { { "latheMeterBoxCurrentL", 1.0f }, { "latheMeterBoxTemp", 0.3f } } },
        { "disabled stats button", [set] (LiveEditorRig& r)
          { set (r, hostPlayHeadSyncIndex, 0.0f); },
          { { "coarseModelButton", 0.3f } } },
    };

    for (const auto& c : cases)
    {
        // Each row gets a fresh rig, or the parameters and scripted values of one state would
        // carry over into the next.
        LiveEditorRig rig;
        rig.params.setParameterFromEditor (processorActiveIndex, 1.0f);
        c.setUp (rig);
        rig.show();
        auto& e = *rig.editor;

        // at() throws for a name that is not in this map, so a control newly named in a row needs
        // an entry here too.
        const std::map<juce::String, juce::Component*> byName {
            { "excursionHPFActiveButton", &e.excursionHPFActiveButton },
            { "excursionHPFreqSlider", &e.excursionHPFreqSlider },
            { "latheMeterWidth", &e.latheMeterWidth },
            { "pickupDeltaButton", &e.pickupDeltaButton },
            { "latheMeterBoxSNR", &e.latheMeterBoxSNR },
            { "latheMeterBoxTHD", &e.latheMeterBoxTHD },
            { "latheActiveButton", &e.latheActiveButton },
            { "coarseModelButton", &e.coarseModelButton },
            { "latheGainSlider", &e.latheGainSlider },
            { "latheMeterBoxTemp", &e.latheMeterBoxTemp },
            { "latheMeterBoxCurrentL", &e.latheMeterBoxCurrentL },
        };

        for (auto& [name, alpha] : c.alphas)
        {
            // The tolerance is needed because JUCE keeps a component's alpha in 8 bits: 0.3 reads
            // back as 76/255 or 77/255, about 0.298 or 0.302.
            EXPECT_NEAR (byName.at (name)->getAlpha(), alpha, 0.01f) << c.name << ": " << name;
            // coarseModelButton is the exception because it is dimmed by being disabled, as the
            // next test checks.
            EXPECT_TRUE (byName.at (name)->isEnabled() || juce::String (name) == "coarseModelButton") << "dimmed, still operable";
        }
    }
}

// The inspect and stats buttons are dimmed exactly while disabled: the tick that enables
// one shows it at full alpha, and the tick that disables it dims it again.
TEST (EditorStates, TheInspectAndStatsButtonsFollowTheirEnabledStateOnTheSameTick)
{
    struct Step
    {
        double captureSeconds;
        double sideEnd;
        bool inspectEnabled, statsEnabled;
    };

    // The steps run in order on one rig, so each starts from the look the last one left, and both
    // buttons are switched on and off along the way. Inspecting is off at 0.4 s of capture and on
    // at 0.6 s; the statistics are on for a side end of 60 s but off at 0.5 s and at 2100.5 s.
    const Step steps[] = {
        { 0.0, 60.0, false, true },
        { 3.0, 60.0, true, true },
        { 3.0, 0.5, true, false }, // a side too short for a model
        { 0.4, 60.0, false, true },
        { 0.6, 2100.5, true, false },
        { 0.6, 60.0, true, true },
    };

    LiveEditorRig rig;
    auto& e = *rig.editor;
    rig.set (GuiDataId::coarseModel, rig.model);
    rig.set (GuiDataId::hostPosition, LiveEditorRig::position (5.0, true));
    rig.show();

    for (const auto& step : steps)
    {
        rig.set (GuiDataId::captureSeconds, step.captureSeconds);
        // The side's end goes in as a text property of the parameters, not through the peer like
        // the capture length; the show() below brings both to the buttons.
        rig.params.setProperty (SideEntry::keys().end, TimeText::format (step.sideEnd));
        rig.show();

        const std::pair<juce::Button*, bool> buttons[] = { { &e.microscopeButton, step.inspectEnabled }, { &e.coarseModelButton, step.statsEnabled } };

        for (auto [button, enabled] : buttons)
        {
            // Enabled flag and alpha are read after the same show(), so an alpha that followed its
            // flag a tick late would fail at the step where the button flips.
            EXPECT_EQ (button->isEnabled(), enabled) << button->getButtonText() << " at " << step.captureSeconds << " s, side end " << step.sideEnd;
            EXPECT_NEAR (button->getAlpha(), enabled ? 1.0f : 0.3f, 0.01f) << button->getButtonText() << " at " << step.captureSeconds << " s, side end " << step.sideEnd;
        }
    }
}

// A click on a meter restarts the level meter's held peaks at the current levels.
TEST (EditorStates, MeterClickRestartsTheHeldPeaks)
{
    LiveEditorRig rig;
    auto& e = *rig.editor;
    rig.set (GuiDataId::cutPeakLevels, LiveEditorRig::pair (1.0, 1.0));
    rig.set (GuiDataId::cutVuLevels, LiveEditorRig::pair (1.0, 1.0));
    rig.show();
    rig.set (GuiDataId::cutPeakLevels, LiveEditorRig::pair (0.1, 0.1));
    rig.tick (100);
    rig.tick (100);
    // Without a held peak above the present level the comparison after the click would hold even
    // if the click did nothing.
    ASSERT_GT (e.latheOutputMeter.getHeldPeak (4), e.latheOutputMeter.getLevel (4));

    // ProbeEditor overrides meterClicked just to note the sender, so the product's own handler has
    // to be called by its qualified name. The meter clicked is latheMeterWidth, yet the peaks that
    // restart are those of latheOutputMeter.
    e.QvnCorvantaVmAudioProcessorEditor::meterClicked (&e.latheMeterWidth);
    EXPECT_EQ (e.latheOutputMeter.getHeldPeak (4), e.latheOutputMeter.getLevel (4));
}

// With the pre-processors off the plot and its legend are dimmed, yet the legend's frequency
// box still hides the axis label beneath it: inside the box the page looks the same with the
// graph's grid and labels taken away.
TEST (EditorStates, TheDimmedFrequencyBoxHidesTheAxisLabelBeneathIt)
{
    EditorRig rig;
    auto& e = rig.open();
    auto& legend = e.sineToGeometryLegend;
    ASSERT_EQ (CVPlotLegend::formatFrequency (legend.getInspectedFrequency()), "1.0 k") << "the box lies over the label 1k";

    e.preprocessorActiveButton.setToggleState (false, juce::dontSendNotification);
    // The toggle was set without a notification and the rig's clock is stopped, so nothing else
    // would apply the new state before the alphas are read.
    e.updateControlStates();
    ASSERT_NEAR (legend.getAlpha(), 0.3f, 0.01f);
    ASSERT_NEAR (e.sineToGeometryGraph.getAlpha(), 0.3f, 0.01f);

    // The snapshot starts at the legend's top left corner and has scale 1, so the legend's own
    // coordinates, in which the box is given below, are also pixel positions in the image.
    const auto area = legend.getBounds();
    const auto withLabels = e.lathePage.createComponentSnapshot (area, true, 1.0f);
    e.sineToGeometryGraph.getBackground().setVisible (false);
    const auto withoutLabels = e.lathePage.createComponentSnapshot (area, true, 1.0f);
    e.sineToGeometryGraph.getBackground().setVisible (true);

    // The box without its rounded, smoothed edge.
    const auto box = legend.getFrequencyBoxArea().reduced (6.0f, 2.0f).toNearestIntEdges();
    // An empty box would leave the loops nothing to compare, and the count of 0 would pass without
    // proof.
    ASSERT_FALSE (box.isEmpty());
    int differing = 0;

    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (int x = box.getX(); x < box.getRight(); ++x)
            differing += withLabels.getPixelAt (x, y) != withoutLabels.getPixelAt (x, y) ? 1 : 0;

    EXPECT_EQ (differing, 0) << "pixels of the label show through the box";
}

/*
 * Checks the editor as it stands after construction against tables of expected values. The fixture
 * supplies an open editor that records which widgets it has heard from. For each widget the tests
 * compare properties such as parent, look and text, then interact with it as a user would and ask
 * the editor whether the event arrived. Further tests cover the painted text colours of the
 * buttons, the stacking order of the children, and the binding of sliders and choice lists to
 * their parameters. The tables are exact, so adding, moving or renaming a widget means changing
 * them too.
 */
#include "EditorRig.h"

#include "common/ButtonText.h"
#include "common/MouseEvents.h"

#include <gtest/gtest.h>

namespace
{
// What a click does to a button: push leaves its toggle state alone, toggle flips it.
enum class Click
{
    push,
    toggle,
    none // not a button
};

// Whether the editor is notified when the widget is used. A scoped enum does not convert to or
// from bool, so this column cannot be mixed up with the visible one next to it.
enum class Heard
{
    yes,
    no
};

// Gives the one text by which a row identifies a widget: a label's text, a button's caption, and
// for anything else the component name. That is why slider rows list names such as "wearSlider" or
// "Freq" and unnamed graphs, meters and combos an empty text.
juce::String textOf (juce::Component& c)
{
    if (auto* label = dynamic_cast<juce::Label*> (&c))
        return label->getText();

    if (auto* button = dynamic_cast<juce::Button*> (&c))
        return button->getButtonText();

    return c.getName();
}

// Reads the click behaviour from the button itself; a component that is no button gives none,
// whatever mouse handling it has of its own.
Click clickOf (juce::Component& c)
{
    if (auto* button = dynamic_cast<juce::Button*> (&c))
        return button->getClickingTogglesState() ? Click::toggle : Click::push;

    return Click::none;
}

/** Does to a widget what its user would, so that whoever listens hears it. */
void interact (juce::Component& c)
{
    // The first type that matches decides, and a component that matches none, such as a label, is
    // left alone. Events are handed to the component directly, so neither its visibility nor what
    // lies above it matters.
    if (auto* button = dynamic_cast<juce::Button*> (&c))
    {
        // The click is posted as a message and takes effect only when the queue runs. JUCE drops
        // it if the button is disabled by then, so a disabled button is never heard.
        button->triggerClick();
        dispatchPendingMessages();
    }
    else if (auto* slider = dynamic_cast<juce::Slider*> (&c))
    {
        // JUCE sends no notification for an unchanged value, so the target is picked on the other
        // side of the middle: 0.7 goes to 0.1, while 0.5 or less goes to 0.9.
        slider->setValue (slider->getValue() > 0.5 ? 0.1 : 0.9, juce::sendNotificationSync);
    }
    else if (auto* combo = dynamic_cast<juce::ComboBox*> (&c))
    {
        // Selects an item other than the current one for the same reason: index 1 goes to 0, and 0
        // or an empty selection (-1) goes to 1. The list needs at least two items.
        combo->setSelectedItemIndex (combo->getSelectedItemIndex() == 1 ? 0 : 1, juce::sendNotificationSync);
    }
    else if (auto* level = dynamic_cast<LevelMeterComponent*> (&c))
    {
        // The level meter is asked with a right press alone, the generic meter below with a full
        // left click of press and release, and the plot legend with the release of a right click.
        level->mouseDown (MouseEvents::make (*level, { 2.0f, 2.0f }, juce::ModifierKeys::rightButtonModifier));
    }
    else if (auto* meter = dynamic_cast<GenericMeter*> (&c))
    {
        meter->mouseDown (MouseEvents::make (*meter, { 2.0f, 2.0f }, juce::ModifierKeys::leftButtonModifier));
        meter->mouseUp (MouseEvents::make (*meter, { 2.0f, 2.0f }, juce::ModifierKeys::leftButtonModifier));
    }
    else if (auto* legend = dynamic_cast<CVPlotLegend*> (&c))
    {
        legend->mouseUp (MouseEvents::make (*legend, { 2.0f, 2.0f }, juce::ModifierKeys::rightButtonModifier));
    }
    else if (auto* panel = dynamic_cast<MarkerPanel*> (&c))
    {
        // The panel has no single widget to click here, so its content is made to send a jump to a
        // marker, which the editor should receive as coming from the panel.
        panel->getContent().sendJumpToMarker (1);
    }
}

/** The children of a parent that are among the given ones, in the parent's order. */
std::vector<juce::Component*> childrenAmong (juce::Component& parent, const std::vector<juce::Component*>& wanted)
{
    // Comparing the result with the wanted list checks two things at once: a missing child makes
    // it shorter and a wrong stacking order changes its sequence. Children that were not asked for
    // are skipped, so the parent may hold more.
    std::vector<juce::Component*> found;

    for (auto* child : parent.getChildren())
        if (std::find (wanted.begin(), wanted.end(), child) != wanted.end())
            found.push_back (child);

    return found;
}

// Adds nothing to its base but the suite name. GoogleTest builds a new fixture object for each
// test, so one test does not work on the fixture object of another.
class EditorConstruction : public OpenEditorTest
{
};
} // namespace

// Every widget of the lathe page: its parent, look, text, click behaviour, visibility after
// construction, the parameter of a slider, and whether the editor hears it.
TEST_F (EditorConstruction, EveryWidgetIsBuiltAsTheTableSays)
{
    // Short names for the five possible parents, typed as the base class, which keep each row of
    // the table on one line.
    juce::Component& E = e;
    juce::Component& L = e.lathePage;
    juce::Component& M = e.meterPanel;
    juce::Component& D = e.defectsPanel;
    juce::Component& S = e.simpleConfigPanel;
    const auto push = Click::push, toggle = Click::toggle, none = Click::none;
    const auto yes = Heard::yes, no = Heard::no;
    // The code point lies in Unicode's private use area, so what it looks like depends on the font
    // of the look that draws it. The test compares only the character.
    const juce::String plus = juce::String::charToString (0xf067);

    // The expected properties of one widget. Widget and parent are references, so a row always
    // names existing components and the checks can compare addresses.
    struct Row
    {
        juce::Component& widget;
        juce::Component& parent;
        // Compared by address, so a second look of the same class would not do. Null means that
        // the row makes no demand on the look.
        const juce::LookAndFeel* look;
        juce::String text;
        Click click;
        bool visible;
        int parameter; // a slider's; -1 for others
        Heard heard;
    };

    // Each row is also operated once it has been checked, so its place matters: the expectations
    // of later rows have to hold after the interactions of the rows above. Rows marked no are
    // mostly captions and displays; the add-marker button is among them only because of its state
    // at this point. The visible column is the widget's own flag, so children of the two hidden
    // config panels still say true.
    const Row rows[] = {
        { e.qualityButton, E, &e.toolbarLook, "Quality", push, true, -1, yes },
        { e.metricImperialButton, E, &e.toolbarLook, "Metric", push, true, -1, yes },
        { e.playheadTitle, L, &e.lookNakedButton, "Playhead", none, true, -1, no },
        { e.discTypeTitle, L, &e.lookNakedButton, "Disc Type", none, true, -1, no },
        { e.positionTitle, L, &e.lookNakedButton, "Position (host)", none, false, -1, no },
        { e.positionLabel, L, &e.lookLargeLabel, "0:00:00.000", none, false, -1, no },
        { e.discStartTitle, L, &e.lookNakedButton, "Side Start", none, true, -1, no },
        { e.discStartValue, L, &e.lookLargeLabel, "", none, true, -1, no },
        { e.discEndTitle, L, &e.lookNakedButton, "Side End", none, true, -1, no },
        { e.discEndValue, L, &e.lookLargeLabel, "0:00:00.000", none, true, -1, no },
        { e.discPositionLabel, L, &e.lookLargeLabel, "", none, true, -1, no },
        { e.discPositionDiameterLabel, L, &e.lookNakedButton, "", none, true, -1, no },
        { e.discDurationDiameterLabel, L, &e.lookNakedButton, "-", none, true, -1, no },
        { e.discDurationLabel, L, &e.lookLargeLabel, "", none, true, -1, no },
        { e.markerCountdownLabel, L, &e.lookNakedButton, "", none, true, -1, no },
        { e.discConsumptionTitle, L, &e.lookNakedButton, "Usage", none, true, -1, no },
        { e.discConsumptionLabel, L, &e.lookNakedButton, "...", none, true, -1, no },
        { e.discCapacityTitle, L, &e.lookNakedButton, "Remain Time", none, true, -1, no },
        { e.discCapacityValueLabel, L, &e.lookNakedButton, "", none, true, -1, no },
        { e.remainingBandLabel, L, &e.lookNakedButton, "", none, true, -1, no },
        { e.previewBufferLabel, L, &e.lookNakedButton, "", none, true, -1, no },
        { e.discCutTitle, L, &e.lookLargeLabel, "DISC CUT", none, true, -1, no },
        { e.discTimeConfirm, L, &e.lookCustom, "Ok", push, false, -1, yes },
        { e.discTimeSetup, L, &e.lookCustom, "Setup", push, false, -1, yes },
        { e.fixedPositionLabel, L, &e.lookLargeLabel, "", none, false, -1, no },
        { e.fixedPositionSlider, L, &e.lookCustom, "fixedPositionSlider", none, false, 1, yes },
        { e.dawSyncButton, L, &e.lookCustom, "Host", toggle, true, -1, yes },
        { e.manualSyncButton, L, &e.lookCustom, "Manual", toggle, true, -1, yes },
        { e.setStartButton, L, &e.lookCustom, "< Set", push, true, -1, yes },
        { e.setEndButton, L, &e.lookCustom, "Set >", push, true, -1, yes },
        { e.editMarkerButton, L, &e.lookCustom, "Track Marks", push, true, -1, yes },
        // Off until the editor shows a position on the side.
        { e.addMarkerButton, L, &e.lookSymbol, plus, push, true, -1, no },
        { e.microscopeButton, L, &e.lookMicroscopeIcon, "...", push, true, -1, yes },
        { e.coarseModelButton, L, &e.lookDiscIcon, "Disc Stats", push, true, -1, yes },
        { e.playheadProgressBar, L, nullptr, "", none, true, -1, no },
        { e.playheadTooltipOverlay, L, nullptr, "", none, false, -1, no },
        { e.sineToGeometryGraph, L, nullptr, "", none, true, -1, no },
        { e.sineToGeometryLegend, L, nullptr, "", none, true, -1, yes },
        { e.preprocessorActiveButton, L, &e.lookCustom, "Processors Active", toggle, true, -1, yes },
        { e.preprocessorsTitle, L, &e.lookLargeLabel, "PREPROCESSORS", none, true, -1, no },
        { e.bypassButton, L, &e.lookCustom, "Bypass", toggle, true, -1, yes },
        { e.modelProgressBar, L, nullptr, "", none, true, -1, no },
        { e.discSideButtons[0], L, &e.lookCustom, "-", push, true, -1, yes },
        { e.discSideButtons[1], L, &e.lookCustom, "-", push, true, -1, yes },
        { e.addDiscSideButton, L, &e.lookSymbol, plus, push, true, -1, yes },
        { e.deleteDiscSideButton, L, &e.lookSymbol, juce::String::charToString (0xf1f8), push, true, -1, yes },
        { e.discDiameterCombo, L, &e.lookList, "", none, true, -1, yes },
        { e.discRPMCombo, L, &e.lookList, "", none, true, -1, yes },
        { e.inputTrimTitle, L, &e.lookLargeLabel, "In", none, true, -1, no },
        { e.inputTrimSlider, L, &e.lookCustom, "inputTrimSlider", none, true, 16, yes },
        { e.excursionHPFActiveButton, L, &e.lookCustom, "High Pass", toggle, true, -1, yes },
        { e.excursionHPFreqSlider, L, &e.lookCustom, "Freq", none, true, 11, yes },
        { e.excursionSlopeCombo, L, &e.lookCustom, "", none, true, -1, yes },
        { e.ellipticalHPFActiveButton, L, &e.lookCustom, "Elliptical", toggle, true, -1, yes },
        { e.ellipticalHPFreqSlider, L, &e.lookCustom, "Freq", none, true, 8, yes },
        { e.ellipticalSlopeCombo, L, &e.lookCustom, "", none, true, -1, yes },
        { e.velocityLPFActiveButton, L, &e.lookCustom, "Low Pass", toggle, true, -1, yes },
        { e.velocityLPFreqSlider, L, &e.lookInvertedSlider, "Freq", none, true, 14, yes },
        { e.velocitySlopeCombo, L, &e.lookCustom, "", none, true, -1, yes },
        { e.latheActiveButton, L, &e.lookCustom, "Lathe Active", toggle, true, -1, yes },
        { e.latheModelButton, L, &e.lookSymbol, juce::String::charToString (0xf0ad), toggle, true, -1, yes },
        { e.latheGainSlider, L, &e.lookGRSlider, "Gain", none, true, 18, yes },
        { e.latheStereoSlider, L, &e.lookGRSlider, "Width", none, true, 19, yes },
        { e.latheStereoMeter, L, nullptr, "", none, true, -1, no },
        { e.meterPanel, L, nullptr, "", none, true, -1, no },
        { e.latheMeterPitch, M, nullptr, "", none, true, -1, yes },
        { e.latheMeterWidth, M, nullptr, "", none, true, -1, yes },
        { e.latheMeterVelocity, M, nullptr, "", none, true, -1, yes },
        { e.outputOverTitle, L, &e.lookList, "Outp.\nOver", none, true, -1, no },
        { e.outputOverLED, L, nullptr, "", push, true, -1, yes },
        { e.latheMeterBoxTemp, M, nullptr, "", none, true, -1, yes },
        { e.latheMeterBoxCurrentL, M, nullptr, "", none, true, -1, yes },
        { e.latheMeterBoxCurrentR, M, nullptr, "", none, true, -1, yes },
        { e.latheMeterBoxTHD, M, nullptr, "", none, true, -1, yes },
        { e.latheMeterBoxSNR, M, nullptr, "", none, true, -1, yes },
        { e.ppmCutBox, M, nullptr, "", none, true, -1, yes },
        { e.vuCutBox, M, nullptr, "", none, true, -1, yes },
        { e.latheOutputMeter, M, nullptr, "", none, true, -1, yes },
        { e.latheOutputScale, M, nullptr, "", none, true, -1, no },
        { e.wearActiveButton, D, &e.lookList, "Disc Wear", toggle, true, -1, yes },
        { e.dustActiveButton, D, &e.lookList, "Defects Level", toggle, true, -1, yes },
        { e.wearSlider, D, &e.lookList, "wearSlider", none, true, 24, yes },
        { e.dustSlider, D, &e.lookList, "dustSlider", none, true, 26, yes },
        { e.defectsActiveButton, L, &e.lookCustom, "Defects", toggle, true, -1, yes },
        { e.defectsEditButton, L, &e.lookCustom, "Edit", toggle, true, -1, yes },
        { e.pickupDeltaButton, L, &e.lookCustom, "Delta", toggle, true, -1, yes },
        { e.monitorTitle, L, &e.lookLargeLabel, "MONITOR", none, true, -1, no },
        { e.latheMonitorTitle, L, &e.lookNakedButton, "Lathe", none, true, -1, no },
        { e.pickupMonitorTitle, L, &e.lookNakedButton, "Pickup", none, true, -1, no },
        { e.monitorAButton, L, &e.lookCustom, "Input", toggle, true, -1, yes },
        { e.monitorBButton, L, &e.lookCustom, "Feedbk", toggle, true, -1, yes },
        { e.monitorCButton, L, &e.lookCustom, "Hifi", toggle, true, -1, yes },
        { e.monitorDButton, L, &e.lookCustom, "Midfi", toggle, true, -1, yes },
        { e.monitorEButton, L, &e.lookCustom, "Club", toggle, true, -1, yes },
        { e.markerPanel, L, &e.lookList, "", none, false, -1, yes },
        { e.turntable, L, nullptr, "", none, true, -1, no },
        { e.resetButton, E, &e.toolbarLook, "Reset", push, true, -1, yes },
        { e.grooveWidthTitle, S, &e.lookList, "Groove Width", none, true, -1, no },
        { e.pitchModeTitle, S, &e.lookList, "Pitch Mode", none, true, -1, no },
        { e.grooveWidthCombo, S, &e.lookCustom, "", none, true, -1, yes },
        { e.pitchModeCombo, S, &e.lookCustom, "", none, true, -1, yes },
        { e.trackingManualButton, D, &e.lookList, "Manual Tracking Angle", toggle, true, -1, yes },
        { e.trackingAngleLabel, D, &e.lookList, "-", none, true, -1, no },
        { e.trackingAngleSlider, D, &e.lookList, "trackingAngleSlider", none, true, 33, yes },
        { e.crackleTitle, D, &e.lookList, "Crackle", none, true, -1, no },
        { e.clicksTitle, D, &e.lookList, "Clicks", none, true, -1, no },
        { e.crackleSlider, D, &e.lookList, "crackleSlider", none, true, 27, yes },
        { e.clicksSlider, D, &e.lookList, "clicksSlider", none, true, 28, yes },
        { e.noiseActiveButton, D, &e.lookList, "System Noise", toggle, true, -1, yes },
        { e.noiseSlider, D, &e.lookList, "noiseSlider", none, true, 30, yes },
        { e.riaaDecoderTitle, D, &e.lookList, "RIAA Decoder", none, true, -1, no },
        { e.riaaDecoderCombo, D, &e.lookCustom, "", none, true, -1, yes },
        { e.simpleConfigPanel, L, nullptr, "", none, false, -1, no },
        { e.defectsPanel, L, nullptr, "", none, false, -1, no },
    };

    for (const auto& row : rows)
    {
        auto& w = row.widget;
        // The distance from the first row gives the zero-based row number, so a failure can be
        // found in the table even when the name and text are empty. The first row reads "0: "
        // followed by the name and "Quality".
        const auto name = juce::String ((int) (&row - rows)) + ": " + w.getName() + " / " + textOf (w);

        EXPECT_EQ (w.getParentComponent(), &row.parent) << name;
        // With a null look both sides become null and the check passes.
        EXPECT_EQ (row.look == nullptr ? nullptr : &w.getLookAndFeel(), row.look) << name;
        EXPECT_EQ (textOf (w), row.text) << name;
        EXPECT_EQ (clickOf (w), row.click) << name;
        EXPECT_EQ (w.isVisible(), row.visible) << name;

        // Only sliders that can be bound to a parameter are asked for its index; the -1 of the
        // other rows is a filler that is not compared.
        if (auto* bound = dynamic_cast<BetterSlider*> (&w))
        {
            EXPECT_EQ (bound->getParameterIndex(), row.parameter) << name;
        }

        if (dynamic_cast<juce::Button*> (&w) != nullptr)
        {
            // The quality button is the one button in the table that may take the keyboard focus;
            // the others must refuse it.
            EXPECT_EQ (w.getWantsKeyboardFocus(), &w == &e.qualityButton) << name;
        }

        // Captions let clicks through to the page, but for the two that sit on clickable art.
        if (dynamic_cast<juce::Label*> (&w) != nullptr && &row.parent == &L)
        {
            // Both flags are filled in by the call below. Only the first, the label's own
            // interception, is compared; the one for its children is needed just to make the call.
            bool self = false, children = false;
            w.getInterceptsMouseClicks (self, children);
            EXPECT_EQ (self, &w == &e.outputOverTitle || &w == &e.pickupMonitorTitle) << name;
        }

        // Comes after the checks because it changes what they read: a click flips a toggle, and a
        // slider or combo gets a new value.
        interact (w);
        // Works in both directions: a widget marked no must not have reached the editor, so an
        // accidental listener fails the row as well.
        EXPECT_EQ (e.hasHeard (&w), row.heard == Heard::yes) << name;
    }

    // The bubble waits off the desktop until it is first shown.
    EXPECT_FALSE (e.warningBubble.isOnDesktop());
    EXPECT_FALSE (e.warningBubble.isVisible());
}

// The lathe page's buttons that show a state draw it off dim at rest and brighter under the
// pointer, so that the side or mode not chosen stands apart from the chosen one, and tell their
// state to assistive software; those that only act rest lit while they can be clicked and light
// up under the pointer.
TEST_F (EditorConstruction, ButtonsShowTheirStateOrRestLitToAct)
{
    // A button and whether it shows a lasting state. That one flag decides both the toggleable
    // property and the pair of colours expected below.
    struct Row
    {
        const char* name;
        juce::Button& button;
        bool showsState;
    };

    // The rows with true are switches and choices among several; those with false carry out
    // something once per click.
    const Row rows[] = {
        { "side A", e.discSideButtons[0], true },
        { "side B", e.discSideButtons[1], true },
        { "Host", e.dawSyncButton, true },
        { "Manual", e.manualSyncButton, true },
        { "Processors Active", e.preprocessorActiveButton, true },
        { "Elliptical", e.ellipticalHPFActiveButton, true },
        { "High Pass", e.excursionHPFActiveButton, true },
        { "Low Pass", e.velocityLPFActiveButton, true },
        { "Lathe Active", e.latheActiveButton, true },
        { "lathe settings", e.latheModelButton, true },
        { "monitor A", e.monitorAButton, true },
        { "monitor B", e.monitorBButton, true },
        { "monitor C", e.monitorCButton, true },
        { "monitor D", e.monitorDButton, true },
        { "monitor E", e.monitorEButton, true },
        { "Bypass", e.bypassButton, true },
        { "Defects", e.defectsActiveButton, true },
        { "Edit", e.defectsEditButton, true },
        { "Delta", e.pickupDeltaButton, true },
        { "Ok", e.discTimeConfirm, false },
        { "Setup", e.discTimeSetup, false },
        { "< Set", e.setStartButton, false },
        { "Set >", e.setEndButton, false },
        { "Track Marks", e.editMarkerButton, false },
        { "add mark", e.addMarkerButton, false },
        { "add side", e.addDiscSideButton, false },
        { "delete side", e.deleteDiscSideButton, false },
        { "microscope", e.microscopeButton, false },
        { "Disc Stats", e.coarseModelButton, false },
    };

    // Both side buttons laid out, as for a disc of two sides.
    e.shownSideCount = 2;
    // The count alone moves nothing, so the layout is run again by hand. The bounds check in the
    // loop would stop the test at a side button left without a size.
    e.resized();

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto& button = row.button;
        EXPECT_EQ (button.isToggleable(), row.showsState);
        ASSERT_FALSE (button.getBounds().isEmpty());
        // Puts each button into the same starting state, enabled and off. The add-marker button is
        // disabled after construction and would otherwise not be seen at rest.
        button.setEnabled (true);
        button.setToggleState (false, juce::dontSendNotification);

        const auto off = button.findColour (juce::TextButton::textColourOffId);
        // Takes the on colour at full opacity, whatever alpha the look stored with it, since this
        // is how an acting button lights up under the pointer.
        const auto on = button.findColour (juce::TextButton::textColourOnId).withAlpha ((juce::uint8) 0xff);
        // The alpha 0x59 is 89 of 255, about 35 percent, and 0xe6 is 230 of 255, about 90 percent.
        // At rest a state button uses the off colour at 35 percent and an acting one at 90.
        EXPECT_EQ (paintedTextColour (button), off.withAlpha ((juce::uint8) (row.showsState ? 0x59 : 0xe6)));
        // Under the pointer a state button rises from 35 to 90 percent of the same off colour,
        // while an acting button, already at 90, changes to the opaque on colour.
        EXPECT_EQ (paintedTextColour (button, juce::Button::buttonOver), row.showsState ? off.withAlpha ((juce::uint8) 0xe6) : on);
    }
}

// Children added later lie above the earlier ones: the legend over its graph, the panels and
// the tooltip box over the page, the marker panel over everything.
TEST_F (EditorConstruction, ChildrenLieInTheOrderTheyAreBuilt)
{
    // The complete list of the page's children from back to front. A widget added to the page has
    // to be entered here at the position where it is built.
    const std::vector<juce::Component*> page = {
        &e.meterPanel, &e.playheadTitle, &e.positionTitle, &e.positionLabel, &e.discStartTitle, &e.discStartValue, &e.discEndTitle, &e.discEndValue, &e.discTimeConfirm, &e.discTimeSetup, &e.fixedPositionLabel, &e.fixedPositionSlider, &e.discTypeTitle, &e.discDiameterCombo, &e.discRPMCombo, &e.discPositionLabel, &e.discPositionDiameterLabel, &e.discDurationDiameterLabel, &e.discDurationLabel, &e.markerCountdownLabel, &e.discConsumptionTitle, &e.discConsumptionLabel, &e.discCapacityTitle, &e.discCapacityValueLabel, &e.remainingBandLabel, &e.previewBufferLabel, &e.discSideButtons[0], &e.discSideButtons[1], &e.addDiscSideButton, &e.deleteDiscSideButton, &e.preprocessorActiveButton, &e.preprocessorsTitle, &e.sineToGeometryGraph, &e.sineToGeometryLegend, &e.inputTrimTitle, &e.inputTrimSlider, &e.ellipticalHPFActiveButton, &e.ellipticalHPFreqSlider, &e.ellipticalSlopeCombo, &e.excursionHPFActiveButton, &e.excursionHPFreqSlider, &e.excursionSlopeCombo, &e.velocityLPFActiveButton, &e.velocityLPFreqSlider, &e.velocitySlopeCombo, &e.latheModelButton, &e.latheActiveButton, &e.outputOverTitle, &e.outputOverLED, &e.latheGainSlider, &e.latheStereoSlider, &e.latheStereoMeter, &e.discCutTitle, &e.monitorTitle, &e.latheMonitorTitle, &e.monitorAButton, &e.monitorBButton, &e.pickupMonitorTitle, &e.monitorCButton, &e.monitorDButton, &e.monitorEButton, &e.bypassButton, &e.defectsActiveButton, &e.defectsEditButton, &e.pickupDeltaButton, &e.dawSyncButton, &e.manualSyncButton, &e.setStartButton, &e.setEndButton, &e.editMarkerButton, &e.addMarkerButton, &e.microscopeButton, &e.coarseModelButton, &e.modelProgressBar, &e.turntable, &e.simpleConfigPanel, &e.defectsPanel, &e.playheadProgressBar, &e.playheadTooltipOverlay, &e.markerPanel
    };

    // Compares all children without a filter, so an extra child fails as well. The iterators copy
    // JUCE's array into a vector, which gives both sides the same type.
    EXPECT_EQ (std::vector<juce::Component*> (e.lathePage.getChildren().begin(), e.lathePage.getChildren().end()), page);

    // For the editor and the two panels below only the relative order of the named children
    // counts; these parents may hold others in between.
    const std::vector<juce::Component*> editor = { &e.background, &e.lathePage, &e.inspectionPage, &e.qualityButton, &e.metricImperialButton, &e.resetButton };
    EXPECT_EQ (childrenAmong (e, editor), editor);

    const std::vector<juce::Component*> meters = { &e.latheOutputMeter, &e.latheOutputScale, &e.latheMeterWidth, &e.latheMeterPitch, &e.latheMeterVelocity, &e.ppmCutBox, &e.vuCutBox, &e.latheMeterBoxTemp, &e.latheMeterBoxCurrentL, &e.latheMeterBoxCurrentR, &e.latheMeterBoxTHD, &e.latheMeterBoxSNR };
    EXPECT_EQ (childrenAmong (e.meterPanel, meters), meters);

    const std::vector<juce::Component*> defects = { &e.wearActiveButton, &e.dustActiveButton, &e.wearSlider, &e.dustSlider, &e.trackingManualButton, &e.trackingAngleLabel, &e.trackingAngleSlider, &e.crackleTitle, &e.clicksTitle, &e.crackleSlider, &e.clicksSlider, &e.noiseActiveButton, &e.noiseSlider, &e.riaaDecoderTitle, &e.riaaDecoderCombo };
    EXPECT_EQ (childrenAmong (e.defectsPanel, defects), defects);

    // The inspection page hides until it is asked for; its side buttons reach the same
    // handler as the lathe page's, and its close button reaches the editor.
    EXPECT_FALSE (e.inspectionPage.isVisible());

    for (int i = 0; i < InspectionPage::numDiscSideButtons; ++i)
    {
        // Operates the page's buttons although the page is hidden, which works because a triggered
        // click does not depend on visibility.
        interact (e.inspectionPage.getDiscSideButton (i));
        EXPECT_TRUE (e.hasHeard (&e.inspectionPage.getDiscSideButton (i))) << i;
    }

    interact (e.inspectionPage.microscopeCloseButton);
    // The editor hears the page here and not the button: the page takes the click of its close
    // button and passes it on under its own address.
    EXPECT_TRUE (e.hasHeard (&e.inspectionPage));
}

// Checks the link between widgets and parameters in three steps: the registered sliders and their
// indices, the marks and styles of the knobs and bars, and the items and first selection of the
// choice lists.
TEST_F (EditorConstruction, ControlsKnobsAndChoiceListsFollowTheirParameters)
{
    // The editor base registers the thirteen parameter sliders in this order.
    const std::vector<std::pair<BetterSlider*, int>> registered = {
        { &e.fixedPositionSlider, 1 }, { &e.inputTrimSlider, 16 }, { &e.ellipticalHPFreqSlider, 8 }, { &e.excursionHPFreqSlider, 11 }, { &e.velocityLPFreqSlider, 14 }, { &e.latheGainSlider, 18 }, { &e.latheStereoSlider, 19 }, { &e.wearSlider, 24 }, { &e.dustSlider, 26 }, { &e.crackleSlider, 27 }, { &e.clicksSlider, 28 }, { &e.noiseSlider, 30 }, { &e.trackingAngleSlider, 33 }
    };

    // Has to stop the test on a mismatch, because the loop uses the size of controls to index the
    // expected list.
    ASSERT_EQ (e.controls.size(), (int) registered.size());

    for (int i = 0; i < e.controls.size(); ++i)
    {
        // Compares addresses position by position, so the order of registration counts as well as
        // the set of sliders.
        EXPECT_EQ (e.controls[i], registered[(size_t) i].first) << i;
        EXPECT_EQ (e.controls[i]->getParameterIndex(), registered[(size_t) i].second) << i;
        // Having the right index is not enough; the slider must also be connected to the
        // parameter, which the knob table below uses through getBoundParameter.
        EXPECT_TRUE (e.controls[i]->isBoundToParameter()) << i;
    }

    // Knobs mark their default on the ruler; one wheel step of the gain is 0.5 dB of its 24.
    struct Knob
    {
        // A knob and the place of its default on the ruler, given in the normalised range from 0
        // to 1.
        RotaryVUSlider2& knob;
        float defaultMark;
    };

    // The three frequency marks go through the parameter's own mapping, so they stay right if its
    // range or skew changes while the defaults 30, 100 and 17000 stay. Gain and width have their
    // default in the middle of the travel.
    const Knob knobs[] = {
        { e.excursionHPFreqSlider, e.excursionHPFreqSlider.getBoundParameter()->valueToNormalised (30.0) },
        { e.ellipticalHPFreqSlider, e.ellipticalHPFreqSlider.getBoundParameter()->valueToNormalised (100.0) },
        { e.velocityLPFreqSlider, e.velocityLPFreqSlider.getBoundParameter()->valueToNormalised (17000.0) },
        { e.latheGainSlider, 0.5f },
        { e.latheStereoSlider, 0.5f },
    };

    for (const auto& k : knobs)
    {
        EXPECT_EQ (k.knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag) << k.knob.getName();
        EXPECT_FLOAT_EQ (k.knob.getRuler().valuePosition, k.defaultMark) << k.knob.getName();
        // As ARGB values these are opaque white for the arc and full transparency for the text box
        // background.
        EXPECT_EQ (k.knob.findColour (juce::Slider::rotarySliderFillColourId).getARGB(), 0xffffffffu);
        EXPECT_EQ (k.knob.findColour (juce::Slider::textBoxBackgroundColourId).getARGB(), 0x00000000u);
    }

    // The step is in normalised units: 0.5 / 24 is about 0.0208 of the whole travel. The tolerance
    // takes up float rounding.
    EXPECT_NEAR (e.latheGainSlider.getWheelStep(), 0.5 / 24.0, 1.0e-7);

    // The sliders that are no knobs are drawn as vertical bars. The fixed position slider is in
    // neither group, so its style is left open here.
    for (auto* bar : std::initializer_list<juce::Slider*> { &e.inputTrimSlider, &e.wearSlider, &e.dustSlider, &e.crackleSlider, &e.clicksSlider, &e.noiseSlider, &e.trackingAngleSlider })
        EXPECT_EQ (bar->getSliderStyle(), juce::Slider::LinearBarVertical) << bar->getName();

    // Choice lists: one item per value v of the parameter, with id v + 1, chosen by the first
    // refresh. A list whose values start at 1 (the elliptical slope) and the two lathe presets
    // start with nothing chosen.
    struct Choices
    {
        ComboSlider& combo;
        juce::StringArray texts;
        // The id of the first item, from which the following ones count up by one, and the id
        // selected after construction. JUCE uses 0 for no selection, so no item can have that id.
        int firstId, selectedId;
    };

    // The elliptical slope begins at value 1, so its three items have the ids 2, 3 and 4. In the
    // rows that expect id 1 the parameter stands at value 0. The texts are compared in order, so
    // exchanging two items would be noticed even though the ids still count up.
    const Choices lists[] = {
        { e.discDiameterCombo, { "7\"", "10\"", "12\"" }, 1, 1 },
        { e.discRPMCombo, { "33 1/3", "45", "16 2/3", "22.5", "78" }, 1, 1 },
        { e.ellipticalSlopeCombo, { "6 dB/Oct", "12 dB/Oct", "18 dB/Oct" }, 2, 0 },
        { e.excursionSlopeCombo, { "12 dB/Oct", "18 dB/Oct", "24 dB/Oct" }, 1, 1 },
        { e.velocitySlopeCombo, { "6 dB/Oct", "12 dB/Oct", "18 dB/Oct" }, 1, 1 },
        { e.riaaDecoderCombo, { "Normal", "Placement", "Velocity" }, 1, 1 },
        { e.grooveWidthCombo, { "Normal", "Deep" }, 1, 0 },
        { e.pitchModeCombo, { "Variable Pitch", "Fixed Pitch" }, 1, 0 },
    };

    for (const auto& list : lists)
    {
        // Stops at a wrong count, as the loop below reads an item of the combo for each expected
        // text.
        ASSERT_EQ (list.combo.getNumItems(), list.texts.size());

        for (int i = 0; i < list.texts.size(); ++i)
        {
            EXPECT_EQ (list.combo.getItemText (i), list.texts[i]);
            // With a first id of 2, item 0 must have id 2 and item 2 id 4.
            EXPECT_EQ (list.combo.getItemId (i), list.firstId + i);
        }

        EXPECT_EQ (list.combo.getSelectedId(), list.selectedId) << list.texts[0];
        // Both settings are needed: the first keeps the list from accepting the keyboard focus at
        // all, the second keeps a click from asking for it.
        EXPECT_FALSE (list.combo.getWantsKeyboardFocus());
        EXPECT_FALSE (list.combo.getMouseClickGrabsKeyboardFocus());
    }
}

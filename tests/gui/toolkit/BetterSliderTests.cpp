/*
 * Drives a BetterSlider with made-up mouse and wheel events and checks the value it lands on and
 * the notifications it sends. The fixture owns a controller with four parameters, binds the slider
 * to one of them and records the listener calls in a log. Slider values are normalised to 0..1,
 * whatever range the parameter shows. Binding replaces the value and the wheel step, so tests bind
 * first, then set their own value, step and options, and only then send events.
 */
#include <gtest/gtest.h>

#include "common/MouseEvents.h"
#include "common/TemporaryHome.h"
#include "framework/parameters/DiscreteParameter.h"
#include "framework/parameters/ParamController.h"
#include "gui/toolkit/sliders/BetterSlider.h"

namespace
{
using Mods = juce::ModifierKeys;

// Drags carry a mouse button in their flags; the wheel constants below hold keys alone, since no
// button is down while the wheel turns.
const Mods plain { Mods::leftButtonModifier };
const Mods ctrlDrag { Mods::leftButtonModifier | Mods::ctrlModifier };
const Mods rightDrag { Mods::rightButtonModifier };
const Mods ctrl { Mods::ctrlModifier };
const Mods shift { Mods::shiftModifier };
const Mods alt { Mods::altModifier };

/** What a slider's listeners heard, in order: "start", "value" and "end". */
struct GestureLog : juce::Slider::Listener
{
    void sliderValueChanged (juce::Slider* s) override
    {
        // Event and value are added together, so values has one item for each "value" in events.
        events.push_back ("value");
        values.push_back (s->getValue());
    }

    void sliderDragStarted (juce::Slider*) override { events.push_back ("start"); }
    void sliderDragEnded (juce::Slider*) override { events.push_back ("end"); }

    void clear()
    {
        events.clear();
        values.clear();
    }

    std::vector<std::string> events;
    std::vector<double> values;
};

// Compared with the whole log, this allows neither a second value change nor a gesture left open.
const std::vector<std::string> oneGesture { "start", "value", "end" };

/** A slider beside a processor's parameter list: a 5-step choice, a 0..100 % level with
    snap points at 0, 20, 50, 75 and 100 (normalised alike), an inverted 0..10 depth and a
    4-step choice with a snap point on every step.
*/
class ParameterSlider : public ::testing::Test
{
protected:
    // The order is the position of each parameter in the manager, and numParameters, being one
    // past the last, serves both as the list's size and as a base for bad indices.
    enum Index
    {
        steps,
        level,
        depth,
        thirds,
        numParameters
    };

    // The defaults matter to the tests: Steps starts at 2 of 0..4 and Level at 50 of 0..100, so
    // both are 0.5 when normalised. The snap points of Thirds fall on 0, 1/3, 2/3 and 1, of which
    // the middle two have no exact binary value.
    static std::unique_ptr<ParamManager> makeParameters()
    {
        auto manager = std::make_unique<ParamManager> (numParameters, 28, 20);
        manager->setParameter (steps, std::make_unique<DiscreteParameter> ("Steps", "Steps", "", 0, 4, 2));

        auto levelParameter = std::make_unique<Parameter> ("Level", "Level", "%", 0.0, 100.0, 50.0, 1);
        levelParameter->applySpec ("20,50,75");
        manager->setParameter (level, std::move (levelParameter));

        manager->setParameter (depth, std::make_unique<Parameter> ("Depth", "Depth", "", 0.0, 10.0, 5.0, 2, "", Parameter::kindInverted));

        auto thirdsParameter = std::make_unique<DiscreteParameter> ("Thirds", "Thirds", "", 0, 3, 0);
        thirdsParameter->applySpec ("0,1,2,3");
        manager->setParameter (thirds, std::move (thirdsParameter));
        return manager;
    }

    ParameterSlider()
    {
        // As the editor sets its sliders in linear mode: no key swaps the drag mode.
        slider.setVelocityModeParameters (1.35, 1, 0.02, false, Mods::ctrlAltCommandModifiers);
        // With velocity mode off, the pointer's position gives the value directly, which pointAt
        // and drag depend on. Having no text box leaves the slider's area to the track.
        slider.setVelocityBasedMode (false);
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setSize (216, 40);
        slider.addListener (&log);
    }

    // The log is declared after the slider and so is destroyed before it; the slider must not keep
    // a pointer to it.
    ~ParameterSlider() override { slider.removeListener (&log); }

    Parameter& parameter (int index) { return controller.getParameter (index); }

    // The start value is set silently and the log cleared last, so a test sees only what its own
    // events cause.
    void bindLevelAt (double normalised)
    {
        slider.bindToParameter (controller, level);
        slider.setValue (normalised, juce::dontSendNotification);
        log.clear();
    }

    juce::Point<float> pointAt (double normalised)
    {
        // Follows the slider's own mapping, so tests name values rather than pixels. The y of 20
        // is the middle of the 40 pixel height.
        return { (float) slider.getPositionOfValue (normalised), 20.0f };
    }

    void drag (double to, Mods mods)
    {
        // The press lands on the thumb's present position, so the press itself asks for no change
        // and the move to the target does the work.
        slider.mouseDown (MouseEvents::make (slider, pointAt (slider.getValue()), mods));
        slider.mouseDrag (MouseEvents::make (slider, pointAt (to), mods, true));
        slider.mouseUp (MouseEvents::make (slider, pointAt (to), mods, true));
    }

    // The originator stands for the child component under the pointer, such as the text box, whose
    // wheel events reach the slider as well.
    void turn (float deltaY, Mods mods = {}, bool smooth = false, bool reversed = false, juce::Component* originator = nullptr)
    {
        slider.mouseWheelMove (MouseEvents::make (slider, { 5.0f, 5.0f }, mods, false, originator), MouseEvents::wheel (deltaY, smooth, reversed));
    }

    // Comes first so that the temporary home exists before the controller is given its settings
    // file name. The slider follows the controller and is destroyed before it, so its binding does
    // not outlive the parameters.
    TemporaryHome home;
    ParamController controller { makeParameters(), "Widgets Test.settings" };
    BetterSlider slider;
    GestureLog log;
};
} // namespace

//==============================================================================
TEST_F (ParameterSlider, TakesRangeIntervalValueAndTextBoxFromTheParameter)
{
    slider.setTextBoxIsEditable (false);
    slider.bindToParameter (controller, steps);

    // Five steps leave four gaps, so the interval is 1 / 4 = 0.25, and the default 2 of 0..4
    // becomes 0.5.
    EXPECT_DOUBLE_EQ (slider.getInterval(), 0.25);
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.5);
    EXPECT_FALSE (slider.isTextBoxEditable()) << "a stepped parameter keeps its text box as it was";
    EXPECT_EQ (slider.getParameterIndex(), steps);
    EXPECT_TRUE (slider.isBoundToParameter());

    slider.bindToParameter (controller, level);

    EXPECT_DOUBLE_EQ (slider.getInterval(), 0.0);
    EXPECT_TRUE (slider.isTextBoxEditable());
    EXPECT_FLOAT_EQ ((float) slider.getWheelStep(), parameter (level).getNormalisedRulerStep (true));
    EXPECT_TRUE (log.events.empty()) << "binding notifies nobody";
}

TEST_F (ParameterSlider, AnInvertedParameterStillGivesTheLowEndFirst)
{
    // Inverted, 2 of 0..10 is normalised to 0.8 and 8 to 0.2. The slider's minimum must be the
    // smaller number, so the two ends have to change places.
    parameter (depth).setVisibleRange (2.0, 8.0, 5.0, 2);
    slider.bindToParameter (controller, depth);

    EXPECT_NEAR (slider.getMinimum(), 0.2, 1.0e-6);
    EXPECT_NEAR (slider.getMaximum(), 0.8, 1.0e-6);
    EXPECT_NEAR (slider.getRuler().rangeLow, 0.2, 1.0e-6);
    EXPECT_NEAR (slider.getRuler().rangeHigh, 0.8, 1.0e-6);
}

TEST_F (ParameterSlider, DoubleClickAndAltClickReturnToTheRangeDefault)
{
    // A default the user set is not the range default.
    parameter (level).setDefaultValue (80.0);
    bindLevelAt (0.9);

    slider.mouseDoubleClick (MouseEvents::make (slider, pointAt (0.9), plain, false, nullptr, 2));
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.5);
    EXPECT_EQ (log.events, oneGesture);

    // Second way back to the default. The value is moved away without notice and the log emptied,
    // so the Alt-click has to produce a full gesture of its own.
    slider.setValue (0.1, juce::dontSendNotification);
    log.clear();
    slider.mouseDown (MouseEvents::make (slider, pointAt (0.1), plain.withFlags (Mods::altModifier)));
    slider.mouseUp (MouseEvents::make (slider, pointAt (0.1), plain.withFlags (Mods::altModifier)));
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.5);
    EXPECT_EQ (log.events, oneGesture);
}

// An index past the end still leaves the slider bound, to the shared invalid parameter, so callers
// get a parameter object and a value of 0 instead of a null pointer.
TEST_F (ParameterSlider, ABadIndexBindsTheInvalidParameter)
{
    slider.bindToParameter (controller, numParameters + 5);

    ASSERT_EQ (slider.getBoundParameter(), &Parameter::invalid);
    EXPECT_EQ (slider.getBoundParameter()->getID(), "invalid");
    EXPECT_TRUE (slider.isBoundToParameter());
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.0);
}

//==============================================================================
TEST_F (ParameterSlider, DragIsContinuousOrLandsOnTheNearestSnapPoint)
{
    struct Case
    {
        bool invertButtons;
        Mods mods;
        double to, expected;
    };

    // Ctrl or the right button snaps, and invertButtons swaps that with the plain drag. 0.33 is
    // 0.13 from 0.2 but 0.17 from 0.5, so it lands on 0.2. The closest call is 0.62: 0.12 from 0.5
    // against 0.13 from 0.75, which gives 0.5.
    const Case cases[] = {
        { false, plain, 0.33, 0.33 },
        { false, ctrlDrag, 0.33, 0.2 },
        { false, rightDrag, 0.33, 0.2 },
        { false, ctrlDrag, 0.93, 1.0 },
        { false, rightDrag, 0.06, 0.0 },
        { true, plain, 0.33, 0.2 },
        { true, plain, 0.93, 1.0 },
        { true, plain, 0.62, 0.5 },
        { true, ctrlDrag, 0.33, 0.33 },
        { true, rightDrag, 0.93, 0.93 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("invertButtons " + juce::String ((int) c.invertButtons) + ", flags " + juce::String (c.mods.getRawFlags()) + ", to " + juce::String (c.to));
        bindLevelAt (0.5);
        slider.invertButtons = c.invertButtons;

        drag (c.to, c.mods);

        EXPECT_NEAR (slider.getValue(), c.expected, 1.0e-4);
        // Has to end the test on an empty log, because front and back need at least one event.
        ASSERT_FALSE (log.events.empty());
        EXPECT_EQ (log.events.front(), "start");
        EXPECT_EQ (log.events.back(), "end");
    }
}

TEST_F (ParameterSlider, ADisabledSliderFollowsNeitherDragNorWheel)
{
    bindLevelAt (0.5);
    slider.setEnabled (false);

    drag (0.9, plain);
    turn (MouseEvents::notchDeltaY);

    EXPECT_DOUBLE_EQ (slider.getValue(), 0.5);
    EXPECT_TRUE (log.events.empty());
}

//==============================================================================
TEST_F (ParameterSlider, CtrlWheelStepsToTheNextSnapPointAndStopsAtTheEnds)
{
    struct Case
    {
        double from;
        float deltaY;
        std::vector<double> stops; // the value after each event
    };

    const auto up = MouseEvents::notchDeltaY, down = -MouseEvents::notchDeltaY;
    // Steps go to the neighbour in the wheel's direction, not to the one beside the nearest point.
    // 0.3 is nearest to 0.2, yet one notch down stops at 0.2 and does not skip to 0. Repeating the
    // last value checks that a further notch stays at the end.
    const Case cases[] = {
        { 0.3, up, { 0.5, 0.75, 1.0, 1.0 } }, // between 0.2 and 0.5: first to the neighbour above
        { 0.3, down, { 0.2, 0.0, 0.0 } },
        { 0.4, up, { 0.5, 0.75 } },
        { 0.4, down, { 0.2 } },
        { 0.8, down, { 0.75, 0.5 } },
        { 0.8, up, { 1.0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("from " + juce::String (c.from) + " by " + juce::String (c.deltaY));
        bindLevelAt (c.from);

        for (auto expected : c.stops)
        {
            turn (c.deltaY, ctrl);
            EXPECT_NEAR (slider.getValue(), expected, 1.0e-6);
        }
    }
}

TEST_F (ParameterSlider, CtrlWheelLeavesASnapPointThatTheIntervalRounds)
{
    // The slider keeps a third as a double; the snap point is a float.
    slider.bindToParameter (controller, thirds);

    // As a float, a third is about 0.33333334, just above the double 0.33333333. A plain search
    // for the next larger snap point would find the same one again and stick there, so nearly
    // equal values must count as reached.
    for (const auto expected : { 1.0 / 3.0, 2.0 / 3.0, 1.0, 1.0 })
    {
        turn (MouseEvents::notchDeltaY, ctrl);
        EXPECT_NEAR (slider.getValue(), expected, 1.0e-6);
    }

    turn (-MouseEvents::notchDeltaY, ctrl);
    EXPECT_NEAR (slider.getValue(), 2.0 / 3.0, 1.0e-6);
}

TEST_F (ParameterSlider, OneNotchMovesOneWheelStepAndATenthWithShift)
{
    struct Case
    {
        float deltaY;
        Mods mods;
        bool reversed;
        double expected;
    };

    const auto notch = MouseEvents::notchDeltaY;
    // With a step of 0.05, one notch gives 0.5 + 0.05 and two give 0.6. Shift cuts the step to
    // 0.005, and adding Alt changes nothing. A reversed wheel flips the sign.
    const Case cases[] = {
        { notch, {}, false, 0.55 },
        { -notch, {}, false, 0.45 },
        { 2.0f * notch, {}, false, 0.6 },
        { notch, shift, false, 0.505 },
        { notch, shift.withFlags (Mods::altModifier), false, 0.505 },
        { notch, {}, true, 0.45 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("deltaY " + juce::String (c.deltaY) + ", flags " + juce::String (c.mods.getRawFlags()));
        bindLevelAt (0.5);
        slider.setWheelStep (0.05);

        turn (c.deltaY, c.mods, false, c.reversed);

        EXPECT_NEAR (slider.getValue(), c.expected, 1.0e-9);
    }

    // The parameter's own step, as bound.
    bindLevelAt (0.5);
    // Binding again has put the parameter's step back in place of the 0.05 set in the loop.
    turn (notch);
    EXPECT_NEAR (slider.getValue(), 0.5 + parameter (level).getNormalisedRulerStep (true), 1.0e-6);
}

TEST_F (ParameterSlider, ASteppedIntervalMovesOneIntervalANotchAndNothingForASmoothEvent)
{
    slider.bindToParameter (controller, steps);
    log.clear();

    // A small smooth delta, as a touchpad sends, is dropped here rather than rounded up to a full
    // interval of 0.25. The full notches below go to 0.75, back to 0.5 and on to 0.25.
    turn (0.05f, {}, true);
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.5);
    EXPECT_TRUE (log.events.empty());

    turn (MouseEvents::notchDeltaY);
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.75);
    turn (-MouseEvents::notchDeltaY);
    turn (-MouseEvents::notchDeltaY);
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.25);
}

TEST_F (ParameterSlider, ARotaryVerticalDragKnobTakesTheWheelOnlyOverItsTextBox)
{
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 60, 20);
    slider.setSize (80, 100);
    bindLevelAt (0.5);
    slider.setWheelStep (0.05);

    auto* textBox = MouseEvents::findChild<juce::Label> (slider);
    ASSERT_NE (textBox, nullptr);

    // Without an originator the event belongs to the knob itself, which leaves value and log
    // untouched; the same notch coming from the text box moves one step.
    turn (MouseEvents::notchDeltaY);
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.5);
    EXPECT_TRUE (log.events.empty());

    turn (MouseEvents::notchDeltaY, {}, false, false, textBox);
    EXPECT_NEAR (slider.getValue(), 0.55, 1.0e-9);
}

TEST_F (ParameterSlider, AnInvertedParameterWithInvertedButtonsTurnsTheOtherWay)
{
    struct Case
    {
        bool invertButtons;
        bool reversed;
        double expected;
    };

    // For this inverted parameter, invertButtons turns the wheel's direction round, and a reversed
    // wheel turns it round once more, back to 0.55.
    const Case cases[] = {
        { false, false, 0.55 },
        { true, false, 0.45 },
        { true, true, 0.55 },
    };

    for (const auto& c : cases)
    {
        slider.bindToParameter (controller, depth);
        slider.setValue (0.5, juce::dontSendNotification);
        slider.setWheelStep (0.05);
        slider.invertButtons = c.invertButtons;

        turn (MouseEvents::notchDeltaY, {}, false, c.reversed);

        EXPECT_NEAR (slider.getValue(), c.expected, 1.0e-9) << "invertButtons " << c.invertButtons << ", reversed " << c.reversed;
    }
}

TEST_F (ParameterSlider, EveryWheelEventIsOneGestureWithOneValueChange)
{
    // The product's bar sliders: a wheel over the bar reaches them through its text box.
    slider.setSliderStyle (juce::Slider::LinearBarVertical);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 40, 20);
    slider.setSize (40, 110);
    auto* textBox = MouseEvents::findChild<juce::Label> (slider);
    ASSERT_NE (textBox, nullptr);

    struct Case
    {
        Mods mods;
        bool editableText;
        double from, expected;
    };

    // A press on a bar whose text cannot be edited would first move the value to the pointer.
    const Case cases[] = {
        { {}, true, 0.5, 0.55 },
        { {}, false, 0.5, 0.55 },
        { alt, true, 0.5, 0.55 }, // Alt-click returns to the default; an Alt-wheel does not
        { alt, false, 0.5, 0.55 },
        { ctrl, true, 0.3, 0.5 },
        { ctrl.withFlags (Mods::altModifier), false, 0.3, 0.5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("flags " + juce::String (c.mods.getRawFlags()) + ", editable " + juce::String ((int) c.editableText));
        bindLevelAt (c.from);
        // Must follow the binding, which makes the text box of a continuous parameter editable and
        // sets its own wheel step.
        slider.setTextBoxIsEditable (c.editableText);
        slider.setWheelStep (0.05);

        turn (MouseEvents::notchDeltaY, c.mods, false, false, textBox);

        EXPECT_EQ (log.events, oneGesture);
        ASSERT_EQ (log.values.size(), 1u);
        EXPECT_NEAR (log.values[0], c.expected, 1.0e-9);
    }
}

//==============================================================================
TEST_F (ParameterSlider, TextThatDoesNotParseKeepsTheValue)
{
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 60, 20);
    bindLevelAt (0.3);
    auto* textBox = MouseEvents::findChild<juce::Label> (slider);
    ASSERT_NE (textBox, nullptr);

    // Text is read in the parameter's units, so 42 percent becomes 0.42. The word after it cannot
    // be read as a number and leaves that value in place.
    textBox->setText ("42", juce::sendNotificationSync);
    EXPECT_NEAR (slider.getValue(), 0.42, 1.0e-6);

    textBox->setText ("loud", juce::sendNotificationSync);
    EXPECT_NEAR (slider.getValue(), 0.42, 1.0e-6);
    EXPECT_DOUBLE_EQ (slider.getValueFromText ("loud"), slider.getValue());
}

TEST_F (ParameterSlider, TextsComeFromTheFormatterTheParameterOrTwoDecimals)
{
    EXPECT_EQ (slider.getTextFromValue (0.256), "0.26") << "unbound";
    EXPECT_DOUBLE_EQ (slider.getValueFromText ("0.7"), slider.getValue()) << "unbound text is not read";

    slider.bindToParameter (controller, level);
    EXPECT_EQ (slider.getTextFromValue (0.25), parameter (level).getTextWithUnitForNormalised (0.25f));

    // A formatter takes precedence over the bound parameter's text. It appends to the string it is
    // handed, and one decimal turns 0.26 into 0.3.
    slider.textFormatter = [] (double normalised, juce::String& text)
    {
        text << "at " << juce::String (normalised, 1);
    };
    EXPECT_EQ (slider.getTextFromValue (0.26), "at 0.3");
}

//==============================================================================
TEST_F (ParameterSlider, ASnapMenuChoiceSetsThatSnapPoint)
{
    struct Case
    {
        int itemId;
        double from, expected;
        bool changes;
    };

    // Item ids count from 1 over the points 0, 0.2, 0.5, 0.75 and 1, so 4 means 0.75 and 6 is one
    // past the end. Item 2 is 0.2, the point nearest to 0.3, so choosing it keeps the value at
    // 0.3.
    const Case cases[] = {
        { 4, 0.3, 0.75, true },
        { 2, 0.3, 0.3, false }, // the snap point nearest to the value: nothing to do
        { 0, 0.3, 0.3, false }, // dismissed
        { 6, 0.3, 0.3, false }, // no such snap point
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("item " + juce::String (c.itemId));
        bindLevelAt (c.from);
        // Set by hand in place of opening a menu. The flag must be cleared even when the choice
        // changes nothing.
        slider.snapMenuShowing = true;

        BetterSlider::snapMenuItemChosen (c.itemId, &slider);

        EXPECT_FALSE (slider.snapMenuShowing);
        EXPECT_NEAR (slider.getValue(), c.expected, 1.0e-6);
        EXPECT_EQ (log.values.size(), c.changes ? 1u : 0u);
    }

    // The callback may be called without a slider and then has to return quietly; the test passes
    // by not crashing.
    BetterSlider::snapMenuItemChosen (2, nullptr);
}

/*
 * Turns drags, wheel events, menu choices and typed text into normalised values of the bound
 * parameter, and draws the knob with its pointer and dot. Binding copies the range, interval,
 * value and wheel step from the parameter into the slider. For a press or drag the handlers only
 * record the button state and modifiers; JUCE computes the value and passes it through snapValue,
 * which reads that record to choose between the raw value and a snap point. Wheel events skip
 * JUCE's handling and work out their own target.
 */
#include "gui/toolkit/sliders/BetterSlider.h"

#include "framework/parameters/Parameter.h"
#include "gui/toolkit/sliders/KnobPointer.h"

#include <cmath>

namespace
{
// The dot of a 54 px knob sits on its cap rather than on the text box.
const juce::Rectangle<float> dotOf54PxKnob { 15.785714f, 14.285714f, 21.428572f, 21.428572f };

// A value this close to a snap point counts as on it: snap points are kept as floats, and
// the slider rounds its value to its interval in doubles.
constexpr double onSnapPointTolerance = 1.0e-6;
} // namespace

BetterSlider::BetterSlider (const juce::String& name)
    : juce::Slider (name)
{
    setOpaque (false);
    setRepaintsOnMouseActivity (false);
    // The drawing is cached as an image, so a change to a public field such as dotColour shows
    // only after a repaint.
    setBufferedToImage (true);
}

BetterSlider::~BetterSlider()
{
    // Dismisses every open popup menu of the application, so it runs only while this slider's own
    // snap menu is up.
    if (snapMenuShowing)
        juce::PopupMenu::dismissAllActiveMenus();
}

void BetterSlider::setParameter (Parameter* newParameter, int index)
{
    ParamManagerComponent::setParameter (newParameter, index);

    if (parameter == nullptr)
        return;

    float low = 0.0f, high = 1.0f;
    parameter->getNormalisedVisibleRange (low, high);
    ruler.setRange (low, high);

    const auto steps = parameter->getNumSteps();
    // The range must be set before the value, because the slider limits its value to the current
    // range. The interval spreads the steps over 0..1: 5 steps give 1 / 4 = 0.25. A count of 0 or
    // 1 gives interval 0, which means continuous.
    setRange (low, high, steps > 1 ? 1.0 / (steps - 1) : 0.0);
    // Set without notification, since the value comes from the parameter and must not be sent back
    // as an edit.
    setValue (snapValue (parameter->getNormalisedValue(), notDragging), juce::dontSendNotification);
    // Binding replaces a step given earlier through setWheelStep, so a custom step has to be set
    // after this call, and again after refreshFromParameter.
    wheelStep = parameter->getNormalisedRulerStep (true);
    setDoubleClickReturnValue (true, parameter->valueToNormalised (parameter->getResetValue()), juce::ModifierKeys::altModifier);

    if (steps == 0)
        setTextBoxIsEditable (true);
}

void BetterSlider::refreshFromParameter()
{
    if (parameter == nullptr)
        return;

    setParameter (parameter, parameterIndex);
    // The slider skips a set to an equal value, so the text and the drawing are refreshed
    // explicitly in case only the parameter's texts or range changed.
    updateText();
    repaint();
}

bool BetterSlider::isStepping (juce::ModifierKeys mods, bool forWheel) const noexcept
{
    if (parameter == nullptr || parameter->getSnapPoints().isEmpty())
        return false;

    // testFlags is true when at least one of the flags is set, so either Ctrl or the right button
    // is enough for a drag.
    const auto held = forWheel ? mods.isCtrlDown()
                               : mods.testFlags (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::rightButtonModifier);
    // Works as an exclusive or: with invertButtons set, a plain drag steps and a drag with Ctrl is
    // continuous.
    return invertButtons != held;
}

int BetterSlider::getTextBoxHeightBelowKnob() const noexcept
{
    // JUCE keeps the stored height even when the slider has no text box, hence the check on the
    // position.
    return getTextBoxPosition() == NoTextBox ? 0 : getTextBoxHeight();
}

double BetterSlider::snapValue (double attemptedValue, DragMode)
{
    // JUCE's drag arithmetic has run by now; stepping only moves its result to a snap point.
    if (mouseIsDown && isStepping (lastMods, false))
        return parameter->nearestSnapPoint ((float) attemptedValue);

    return attemptedValue;
}

void setSliderValueSnapped (BetterSlider& slider, double normalised, juce::NotificationType notification)
{
    // snapValue ignores the drag mode, so the value moves to a snap point only while a press or
    // drag with stepping modifiers is in progress; otherwise it is passed on as it is.
    slider.setValue (slider.snapValue (normalised, juce::Slider::notDragging), notification);
}

//==============================================================================
void BetterSlider::mouseEnter (const juce::MouseEvent&)
{
    mouseIsOver = true;
}

void BetterSlider::mouseExit (const juce::MouseEvent&)
{
    mouseIsOver = false;
}

void BetterSlider::mouseDown (const juce::MouseEvent& e)
{
    mouseIsDown = true;
    draggedSinceMouseDown = false;
    // The state is recorded before the base call, because JUCE's press handling can already set a
    // value and snapValue needs these modifiers then.
    lastMods = e.mods;
    juce::Slider::mouseDown (e);
}

void BetterSlider::mouseDrag (const juce::MouseEvent& e)
{
    mouseIsDown = true;
    // Taken afresh from each drag event, so pressing or releasing Ctrl in mid-drag switches
    // between stepped and continuous at once.
    lastMods = e.mods;
    draggedSinceMouseDown = true;

    if (isEnabled())
        juce::Slider::mouseDrag (e);
}

void BetterSlider::mouseUp (const juce::MouseEvent& e)
{
    // The base class handles the release while mouseIsDown is still true, so a value it sets here
    // still follows the stepping rule.
    juce::Slider::mouseUp (e);
    mouseIsDown = false;
    draggedSinceMouseDown = false;
}

void BetterSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (wheel.deltaY == 0.0f)
        return;

    // These styles are dragged vertically, where a wheel over the knob or bar would be turned
    // by accident; only events passed up from the text box act on them.
    const auto style = getSliderStyle();

    if ((style == LinearBarVertical || style == RotaryVerticalDrag) && e.eventComponent == e.originalComponent)
        return;

    if (! isEnabled())
        return;

    auto sign = wheel.isReversed ? -1.0 : 1.0;

    if (parameter != nullptr && (parameter->getKindFlags() & Parameter::kindInverted) != 0 && invertButtons)
        sign = -sign;

    const auto current = getValue();
    auto target = current;

    if (isStepping (e.mods, true))
    {
        const auto& points = parameter->getSnapPoints();
        // A smooth wheel gets direction 0, which leaves the index alone and lands on the nearest
        // snap point. A notched wheel moves by one point at most per event.
        const auto direction = wheel.isSmooth ? 0.0 : (wheel.deltaY > 0.0f ? sign : -sign);
        // With snap points at 0, 0.5 and 1 and the value at 0.6, the nearest index is 1. Wheel up
        // finds 0.6 >= 0.5 and goes on to 1.0; wheel down stays on index 1 and so moves to 0.5.
        auto i = parameter->nearestSnapIndex ((float) current);
        const auto point = (double) parameter->valueToNormalised (points[i]);
        const auto onPoint = std::abs (current - point) < onSnapPointTolerance;

        // A value between two snap points first goes to the nearest one on the wheel's side.
        if (direction > 0.0 && (current >= point || onPoint))
            ++i;
        else if (direction < 0.0 && (point >= current || onPoint))
            --i;

        // The limit keeps the index valid when the wheel is turned further at the first or last
        // point.
        target = parameter->valueToNormalised (points[juce::jlimit (0, points.size() - 1, i)]);
    }
    else
    {
        const auto interval = getInterval();
        auto delta = 0.0;

        if (interval == 0.0)
        {
            // One notch (deltaY 50 / 256) moves by one wheelStep. Finer wheels move in proportion:
            // half a notch with a step of 0.05 gives 0.025. Shift makes this ten times finer
            // unless Ctrl is held too.
            delta = wheel.deltaY / wheelNotchDeltaY * wheelStep;

            if (e.mods.isShiftDown() && ! e.mods.isCtrlDown())
                delta *= 0.1;
        }
        else if (! wheel.isSmooth)
        {
            // A parameter with an interval moves one whole step per event, whatever the size of
            // deltaY. For a smooth wheel delta stays 0.
            delta = wheel.deltaY > 0.0f ? interval : -interval;
        }

        target = current + sign * delta;
    }

    target = snapValue (juce::jlimit (getMinimum(), getMaximum(), target), notDragging);

    // Returning before the gesture opens keeps an event without effect, such as one at the end of
    // the range, from sending an empty drag start and end.
    if (target == current)
        return;

    // One gesture per event, opened and closed here: JUCE's own press handling would first
    // move the value to the pointer, or reset it to the default with Alt held.
    hideTextBox (true);
    const ScopedDragNotification gesture (*this);
    // The notification has to be synchronous: an asynchronous one would arrive after the gesture
    // object has already sent the drag end.
    setValue (target, juce::sendNotificationSync);
}

//==============================================================================
void BetterSlider::paintDot (juce::Graphics& g)
{
    if (dotStyle != 1 || dotColour.getAlpha() == 0)
        return;

    auto area = dotBounds;

    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
    {
        if (getWidth() == 54)
            area = dotOf54PxKnob;
        else
            area = juce::Rectangle<float> (-1.0f, 0.0f, (float) getWidth(), (float) getTextBoxHeightBelowKnob())
                       .reduced ((float) getTextBoxWidth() / 3.5f);
    }

    g.setColour (dotColour);
    g.fillEllipse (area);
}

void BetterSlider::paintOverChildren (juce::Graphics& g)
{
    // The knob is painted here and not in paint, which is empty, because the text box is a child
    // component and would otherwise cover it. The pointer and then the dot go on top.
    juce::Slider::paint (g);

    if (showPointer)
        drawKnobPointer (g, 0, 0, getWidth(), getHeight() - getTextBoxHeightBelowKnob(), pointerPosition, scale);

    paintDot (g);
}

void BetterSlider::layOutRuler (juce::Rectangle<int> bounds)
{
    // Must come before the layout below, since the ruler's resized reads its scale.
    ruler.scale = scale;

    // A new scale alone must lay the ruler out again too.
    if (ruler.getBounds() == bounds)
        ruler.resized();
    else
        ruler.setBounds (bounds);
}

void BetterSlider::resized()
{
    juce::Slider::resized();
    // The limit at 0 keeps the ruler's height from going negative when the slider is lower than
    // its text box.
    layOutRuler ({ 0, 0, getWidth(), juce::jmax (0, getHeight() - getTextBoxHeightBelowKnob()) });
}

//==============================================================================
double BetterSlider::getValueFromText (const juce::String& text)
{
    float normalised = 0.0f;

    if (parameter != nullptr && parameter->getNormalisedForParsedText (text, normalised))
        return normalised;

    // Text that cannot be parsed, or a slider without a parameter, keeps the current value.
    return getValue();
}

juce::String BetterSlider::getTextFromValue (double normalised)
{
    if (textFormatter != nullptr)
    {
        juce::String text;
        textFormatter (normalised, text);
        return text;
    }

    if (parameter != nullptr)
        return parameter->getTextWithUnitForNormalised ((float) normalised);

    return juce::String (normalised, 2);
}

//==============================================================================
void BetterSlider::snapMenuItemChosen (int itemId, BetterSlider* slider)
{
    if (slider == nullptr)
        return;

    // Cleared before the other checks, so that a dismissed menu (id 0) also resets the flag the
    // destructor relies on.
    slider->snapMenuShowing = false;
    auto* parameter = slider->parameter;

    if (itemId < 1 || parameter == nullptr || itemId > parameter->getSnapPoints().size())
        return;

    slider->hideTextBox (true);

    // Item ids are one above the snap index: item 3 stands for index 2. Choosing the point that is
    // already nearest sends no change.
    if (itemId != parameter->nearestSnapIndex ((float) slider->getValue()) + 1)
        setSliderValueSnapped (*slider, parameter->valueToNormalised (parameter->getSnapPoints()[itemId - 1]), juce::sendNotificationSync);
}

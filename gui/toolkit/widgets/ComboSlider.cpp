#include "gui/toolkit/widgets/ComboSlider.h"

ComboSlider::ComboSlider()
    : juce::ComboBox (juce::String())
{
    setRepaintsOnMouseActivity (false);
    setPaintingIsUnclipped (true);
}

void ComboSlider::alphaChanged()
{
    setPaintingIsUnclipped (getAlpha() >= 1.0f);
    juce::ComboBox::alphaChanged();
}

void ComboSlider::selectIndex (int index)
{
    if (index >= 0 && index < getNumItems())
        setSelectedId (getItemId (index), juce::sendNotificationAsync);
}

void ComboSlider::mouseExit (const juce::MouseEvent&)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if (focused != this && ! isParentOf (focused))
        popupShown = false;
}

void ComboSlider::mouseDown (const juce::MouseEvent& e)
{
    // The box's own press is left out: the list opens on the release, and only when the
    // press turned out to be a plain click.
    if (e.mods.isAltDown())
    {
        selectIndex (defaultItemIndex);
        altReset = true;
    }

    steppedByDrag = false;
    popupShown = false;
    mouseIsDown = true;
    dragAnchor = e.getPosition();
}

void ComboSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (isEnabled())
        stepByDrag (e);
}

void ComboSlider::stepByDrag (const juce::MouseEvent& e)
{
    const auto dy = e.getPosition().y - dragAnchor.y;
    const auto index = getSelectedItemIndex();

    if (dy > dragStepPixels && index + 1 < getNumItems())
        selectIndex (index + 1);
    else if (dy < -dragStepPixels && index > 0)
        selectIndex (index - 1);
    else
        return;

    dragAnchor = e.getPosition();
    steppedByDrag = true;
}

void ComboSlider::mouseUp (const juce::MouseEvent& e)
{
    mouseIsDown = false;

    // Only a plain click opens the list: a drag that found no item to step to ends quietly too.
    if (steppedByDrag || popupShown || altReset || e.mouseWasDraggedSinceMouseDown())
    {
        popupShown = false;
        altReset = false;
        return;
    }

    juce::ComboBox::mouseDown (e);
    popupShown = true;
    altReset = false;
}

void ComboSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The label reports each wheel event twice: to the box as its mouse listener, with the
    // label as event component, and passed up to the box. Only the passed-up copy acts.
    if (! isEnabled() || wheel.deltaY == 0.0f || e.eventComponent == e.originalComponent)
        return;

    auto direction = wheel.isSmooth ? 0 : (wheel.deltaY > 0.0f ? 1 : -1);

    if (! wheel.isReversed)
        direction = -direction;

    const auto index = getSelectedItemIndex();

    if (direction > 0 && index + 1 < getNumItems())
        setSelectedItemIndex (index + 1, juce::sendNotificationAsync);
    else if (direction < 0 && index > 0)
        setSelectedItemIndex (index - 1, juce::sendNotificationAsync);
}

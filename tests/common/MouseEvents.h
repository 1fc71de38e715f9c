#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Mouse and wheel events made by hand, as JUCE would deliver them to a component, so that
    widgets can be driven without a window.
*/
namespace MouseEvents
{
/** An event on target at a position in its coordinates. originator is the component the
    event arose on (target itself when null): a child passes its events up with itself as
    originator.
*/
inline juce::MouseEvent make (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods = {}, bool dragged = false, juce::Component* originator = nullptr, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             mods,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &target,
             originator != nullptr ? originator : &target,
             now,
             position,
             now,
             clicks,
             dragged };
}

/** deltaY of one wheel notch on X11. */
inline constexpr float notchDeltaY = 50.0f / 256.0f;

inline juce::MouseWheelDetails wheel (float deltaY, bool smooth = false, bool reversed = false)
{
    juce::MouseWheelDetails details;
    details.deltaX = 0.0f;
    details.deltaY = deltaY;
    details.isReversed = reversed;
    details.isSmooth = smooth;
    details.isInertial = false;
    return details;
}

/** The first child of the given type, such as a slider's text box or a combo box's label. */
template <typename Child>
Child* findChild (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* found = dynamic_cast<Child*> (child))
            return found;

    return nullptr;
}
} // namespace MouseEvents

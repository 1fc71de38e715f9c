#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ListenerCalls
{
/** Calls every listener of a component, from the last added to the first. A listener may
    remove itself or others (the index is limited to the list before each call) or delete
    the component (the calls then stop, and the list is not touched again).
*/
template <typename ListenerType, typename Callback>
void callBackwards (juce::Component& component, const juce::Array<ListenerType*>& listeners, Callback&& callback)
{
    const juce::Component::BailOutChecker checker (&component);

    for (auto i = listeners.size(); --i >= 0;)
    {
        i = juce::jmin (i, listeners.size() - 1);

        if (i < 0)
            return;

        callback (*listeners.getUnchecked (i));

        if (checker.shouldBailOut())
            return;
    }
}
} // namespace ListenerCalls

#pragma once

#include "common/MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Stands in for the editor: records an overlay's change and action messages in the order
    they arrive.
*/
struct OverlayListener : juce::ChangeListener,
                         juce::ActionListener
{
    explicit OverlayListener (juce::Component& overlay)
        : changes (dynamic_cast<juce::ChangeBroadcaster&> (overlay))
        , actions (dynamic_cast<juce::ActionBroadcaster&> (overlay))
    {
        changes.addChangeListener (this);
        actions.addActionListener (this);
    }

    ~OverlayListener() override
    {
        changes.removeChangeListener (this);
        actions.removeActionListener (this);
    }

    /** The messages delivered so far: "change" or "action: <string>". */
    const juce::StringArray& received()
    {
        dispatchPendingMessages();
        return messages;
    }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { messages.add ("change"); }
    void actionListenerCallback (const juce::String& message) override { messages.add ("action: " + message); }

    juce::ChangeBroadcaster& changes;
    juce::ActionBroadcaster& actions;
    juce::StringArray messages;
};

/** A mouse event on the component: pressed at down, now at position. */
inline juce::MouseEvent mouseEventOn (juce::Component& component, juce::Point<float> down, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, {}, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, down, now, 1, false);
}

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Where a chooser or message box of JUCE's own opens for a component of the editor. Without
    a desktop dialog tool JUCE draws its file chooser as a child of the chooser's parent: the
    plug-in editor holding the component is large enough to show it whole, while the button
    that asked is not. Outside an editor, the component's top-level window serves.
*/
struct DialogParent
{
    static juce::Component& of (juce::Component& component)
    {
        if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (&component))
            return *editor;

        if (auto* editor = component.findParentComponentOfClass<juce::AudioProcessorEditor>())
            return *editor;

        return *component.getTopLevelComponent();
    }
};

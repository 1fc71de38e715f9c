#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Where a chooser or message box of JUCE's own opens for a component. Without a desktop
    dialog tool JUCE draws its file chooser as a child of the chooser's parent: the plug-in
    editor holding the component is large enough to show it whole, while the button that
    asked is not. A component outside an editor, such as a page in a small dialog window of
    its own, gets none: JUCE's chooser is then a desktop window of its own.
*/
struct DialogParent
{
    static juce::Component* of (juce::Component& component)
    {
        if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (&component))
            return editor;

        return component.findParentComponentOfClass<juce::AudioProcessorEditor>();
    }
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A container that stacks transparent layers of its own size; paints nothing itself.

    The plot does not own its layers: their owner deletes them, before or after the plot.
    A layer deleted first is simply skipped from then on.
*/
class Plot : public juce::Component
{
public:
    Plot() = default;

    /** Appends the layer and adds it as a hidden child; it shows itself with its first data. */
    void addLayer (juce::Component* layer);

    /** The layers still alive, bottom first. */
    juce::Array<juce::Component*> getLayers() const;

    void resized() override;
    void paint (juce::Graphics&) override {}

private:
    juce::Array<juce::Component::SafePointer<juce::Component>> layers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Plot)
};

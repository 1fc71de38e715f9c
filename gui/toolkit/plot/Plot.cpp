/*
 * Holds its layers by safe pointers, which turn null when a layer is deleted, so both loops below
 * test each one before use.
 */
#include "gui/toolkit/plot/Plot.h"

void Plot::addLayer (juce::Component* layer)
{
    if (layer == nullptr)
        return;

    layers.add (layer);
    addChildComponent (layer);
    // A layer that was visible already is hidden too.
    layer->setVisible (false);
}

juce::Array<juce::Component*> Plot::getLayers() const
{
    juce::Array<juce::Component*> alive;

    for (const auto& layer : layers)
        if (auto* component = layer.getComponent())
            alive.add (component);

    return alive;
}

void Plot::resized()
{
    for (const auto& layer : layers)
        if (auto* component = layer.getComponent())
            component->setBounds (getLocalBounds());
}

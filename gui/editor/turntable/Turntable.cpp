/*
 * Stacks the platter, disc and pin as children that each fill the whole component, added from the
 * bottom up. Scale and bounds go to all three alike, which keeps the layers lined up.
 */
#include "gui/editor/turntable/Turntable.h"

Turntable::Turntable()
{
    setInterceptsMouseClicks (false, false);

    for (auto* layer : std::initializer_list<juce::Component*> { &platter, &disc, &pin })
        addAndMakeVisible (layer);
}

void Turntable::setScale (float newScale)
{
    ScalableComp::setScale (newScale);
    platter.setScale (newScale);
    disc.setScale (newScale);
    pin.setScale (newScale);
}

void Turntable::resized()
{
    ScalableComp::resized();

    for (auto* layer : std::initializer_list<juce::Component*> { &platter, &disc, &pin })
        layer->setBounds (getLocalBounds());
}

/*
 * Checks that the root of the scalable looks changes nothing by itself: a button, two sliders and
 * a label are painted once with JUCE's V4 look and again with the root look, and the images must
 * match pixel for pixel. A second pass at another scale must give the same image.
 */
#include <gtest/gtest.h>

#include "gui/toolkit/looks/ScalableLookAndFeel.h"

namespace
{
juce::Image paintWith (juce::LookAndFeel& look, juce::Component& component)
{
    component.setLookAndFeel (&look);
    auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    // The component outlives the look, which is local to the loop in the test, so it must let go
    // of the look before that is destroyed.
    component.setLookAndFeel (nullptr);
    return image;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    // The sizes are compared first, so the loops below can use one image's bounds for both. There
    // is no tolerance: one differing pixel is enough to fail.
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}
} // namespace

TEST (ScalableLookAndFeel, AFreshRootDrawsAsJucesV4Look)
{
    juce::TextButton button ("Cut");
    button.setSize (120, 40);
    button.setToggleState (true, juce::dontSendNotification);

    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
    slider.setSize (120, 140);
    slider.setValue (3.0);

    juce::Slider linear (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
    linear.setSize (200, 30);
    linear.setValue (7.0);

    juce::Label label ({}, "Groove pitch");
    label.setSize (150, 24);

    juce::Component* components[] = { &button, &slider, &linear, &label };

    for (auto* component : components)
    {
        SCOPED_TRACE (component->getName());
        // Both looks are made afresh for each component, so the scale set at the end of one round
        // cannot carry over into the next.
        juce::LookAndFeel_V4 reference;
        juce::ScalableLookAndFeel root;
        EXPECT_EQ (root.scale, 1.0f);

        const auto expected = paintWith (reference, *component);
        const auto drawn = paintWith (root, *component);
        EXPECT_TRUE (samePixels (expected, drawn));

        // The scale touches only what overrides compute: the root has none.
        root.scale = 1.5f;
        EXPECT_TRUE (samePixels (expected, paintWith (root, *component)));
    }
}

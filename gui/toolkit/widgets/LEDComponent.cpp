/*
 * Picks the strip for the scale, then draws the unlit cell and blends a lit one over it; the
 * setters store a value and repaint.
 */
#include "gui/toolkit/widgets/LEDComponent.h"

#include "BinaryData.h"

namespace
{
struct Strip
{
    const char* resourceName;
    int cellSize;
};

// The strips stack their cells vertically: row 0 unlit, row n + 1 lit in colour n.
bool findStrip (float scale, Strip& strip)
{
    // The match is exact: a scale such as 1.1 finds no strip and leaves the output unset.
    if (scale == 1.0f)
        strip = { "led100_png", 26 };
    else if (scale == 1.25f)
        strip = { "led125_png", 32 };
    else if (scale == 1.5f)
        strip = { "led150_png", 39 };
    else
        return false;

    return true;
}
} // namespace

void LEDComponent::setColourIndex (int index)
{
    if (index != colourIndex)
    {
        colourIndex = index;
        repaint();
    }
}

void LEDComponent::setBrightness (float newBrightness)
{
    if (newBrightness != brightness)
    {
        brightness = newBrightness;
        repaint();
    }
}

void LEDComponent::paintButton (juce::Graphics& g, bool, bool)
{
    Strip strip;

    if (! isVisible() || ! findStrip (scale, strip))
        return;

    int size = 0;
    const auto* data = BinaryData::getNamedResource (strip.resourceName, size);
    // The cache can hand back the image already decoded, so a repaint need not decode the PNG
    // again.
    const auto image = juce::ImageCache::getFromMemory (data, size);
    const auto cell = strip.cellSize;

    g.drawImage (image, 0, 0, cell, cell, 0, 0, cell, cell);

    if (brightness > 0.01f && colourIndex >= 0 && colourIndex < numColours)
    {
        g.setOpacity (juce::jmin (1.0f, brightness));
        // Colour 2 in the 26 px strip is row 3, starting at y = 78.
        g.drawImage (image, 0, 0, cell, cell, 0, (colourIndex + 1) * cell, cell, cell);
    }
}

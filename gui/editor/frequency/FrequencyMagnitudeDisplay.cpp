/*
 * Stacks the grid and a plot of three curve layers, and keeps both aligned at every size and
 * scale. setCurves() copies the frequencies into one of two arrays and passes that array to the
 * layers with the curves; resized() positions grid and plot, then rebuilds the layers.
 */
#include "gui/editor/frequency/FrequencyMagnitudeDisplay.h"

#include "gui/toolkit/colours/Palette.h"

#include <algorithm>

namespace
{
constexpr juce::uint32 layerColours[] = { Palette::grey, Palette::white, Palette::lightBlue };
constexpr float fillAlphaFactor = 0.25f;
} // namespace

FrequencyMagnitudeDisplay::FrequencyMagnitudeDisplay()
{
    for (size_t i = 0; i < layers.size(); ++i)
    {
        auto& layer = layers[i];
        const auto colour = juce::Colour (layerColours[i]);
        // A quarter of the line's alpha: an opaque colour gives 64. Only the width layer has its
        // fill switched on, for the band between its two limits.
        const auto faded = colour.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (colour.getAlpha() * fillAlphaFactor)));
        layer.setAxisRanges (0.0f, 1.0f, (float) FrequencyMagnitudeBackground::minFrequency, (float) FrequencyMagnitudeBackground::maxFrequency);
        layer.setFill (i == widthLayer, faded);
        plot.addLayer (&layer);
    }

    plot.setBufferedToImage (true);
    plot.setInterceptsMouseClicks (false, false);
    // The grid is added first, so the curves lie above it.
    addAndMakeVisible (background);
    addAndMakeVisible (plot);
}

void FrequencyMagnitudeDisplay::setCurves (const double* x, const double* excursion, const double* widthHigh, const double* widthLow, const double* velocity, int count)
{
    if (count != PlotLayer::numPoints || x == nullptr)
        return;

    // Unchanged frequencies keep their array, and with it the layers' cached logarithms. Testing
    // for -1 first keeps it from being used as an index; the first data then goes into array 0,
    // and later changes alternate between 1 and 0.
    if (currentFrequencies < 0 || ! std::equal (x, x + count, frequencies[(size_t) currentFrequencies].begin()))
    {
        currentFrequencies = currentFrequencies == 0 ? 1 : 0;
        std::copy (x, x + count, frequencies[(size_t) currentFrequencies].begin());
    }

    const auto* frequencyData = frequencies[(size_t) currentFrequencies].data();
    layers[excursionLayer].setCurve (frequencyData, excursion, 0, false);
    layers[widthLayer].setCurve (frequencyData, widthHigh, 1, true);
    layers[widthLayer].setCurve (frequencyData, widthLow, 0, false);
    layers[velocityLayer].setCurve (frequencyData, velocity, 0, false);
}

void FrequencyMagnitudeDisplay::setImperial (bool shouldBeImperial)
{
    background.setImperial (shouldBeImperial);
}

void FrequencyMagnitudeDisplay::setScale (float newScale)
{
    scale = newScale;
    repaint();
    background.setScale (newScale);
    // Called directly because a new scale changes margins, strokes and fades even when the
    // component's size stays the same.
    resized();
}

void FrequencyMagnitudeDisplay::resized()
{
    const auto s = scale;
    const auto left = (int) (36.5f * s);

    background.setBounds (getLocalBounds());
    plot.setBounds (left, (int) (12.5f * s), getWidth() - left, getHeight() - (int) (37.5f * s));

    for (size_t i = 0; i < layers.size(); ++i)
    {
        auto& layer = layers[i];
        layer.setStroke (1.5f * s, juce::Colour (layerColours[i]));
        layer.setFadeWidths ((int) (50.5f * s), (int) (50.5f * s));

        // A layer of a new size draws nothing until it is rebuilt.
        layer.update (true);
    }
}

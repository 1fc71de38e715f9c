#pragma once

#include "gui/editor/frequency/FrequencyMagnitudeBackground.h"
#include "gui/toolkit/plot/Plot.h"
#include "gui/toolkit/plot/PlotLayer.h"

#include <array>

/** The sine-to-geometry graph: how a 0 dB sine would be cut at every frequency after the
    pre-processor filters. Over its grid, three curve layers: the groove excursion (grey), the
    band of the groove width (white) and the stylus velocity (light blue). Curve values are
    read on the grid's distance axis in metres. Paints nothing itself. Message thread only.
*/
class FrequencyMagnitudeDisplay : public ScalableComponent,
                                  public juce::ChangeBroadcaster
{
public:
    enum LayerIndex
    {
        excursionLayer,
        widthLayer, // curve 0: the width's lower limit, curve 1: its upper limit
        velocityLayer,
        numLayers
    };

    FrequencyMagnitudeDisplay();

    /** count frequencies (Hz) and four curves: excursion, the width's upper and lower limit
        and the velocity. Anything but 100 points, or data a layer refuses (a value that is
        not finite or too large, a frequency not above 0), leaves the curves as they were.
    */
    void setCurves (const double* x, const double* excursion, const double* widthHigh, const double* widthLow, const double* velocity, int count);

    void setImperial (bool shouldBeImperial);

    /** The scale into the grid, a new layout, every layer rebuilt. */
    void setScale (float newScale);
    float getScale() const noexcept { return scale; }

    void paint (juce::Graphics&) override {}
    void resized() override;

    const PlotLayer& getLayer (int index) const { return layers[(size_t) index]; }
    FrequencyMagnitudeBackground& getBackground() noexcept { return background; }
    Plot& getPlot() noexcept { return plot; }

private:
    float scale = 1.0f;
    FrequencyMagnitudeBackground background;
    Plot plot;
    std::array<PlotLayer, numLayers> layers;

    // The layers cache the logarithms of the frequencies by the array's address: new
    // frequencies go into the other array.
    std::array<std::array<double, PlotLayer::numPoints>, 2> frequencies {};
    int currentFrequencies = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrequencyMagnitudeDisplay)
};

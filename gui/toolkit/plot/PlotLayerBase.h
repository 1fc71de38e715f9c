#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A transparent layer of a plot with a value range and a frequency range; the frequency
    axis is logarithmic. The layer is buffered to an image, so that a plot whose layers do
    not change costs nothing to repaint.
*/
class PlotLayerBase : public juce::Component
{
public:
    PlotLayerBase();

    /** Stores the ranges and the natural logarithms of the frequency range, then rebuilds. */
    virtual void setAxisRanges (float newYMin, float newYMax, float newXMin, float newXMax);

    /** Recomputes what the layer draws from its data and size; nothing in the base. */
    virtual void rebuild() {}

    /** Rebuilds, then repaints the whole layer if asked to. Owners call it after a change
        of size.
    */
    virtual void update (bool repaintAll);

protected:
    float yMin = -12.0f, yMax = 12.0f; // stored only: curves have an axis of their own
    float xMin = 15.0f, xMax = 30000.0f; // Hz
    float logXMin = 0.0f, logXMax = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlotLayerBase)
};

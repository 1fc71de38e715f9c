/*
 * Keeps the axis ranges and the logarithms of the frequency limits, and calls the virtual rebuild
 * after each change so that derived layers can recompute their drawing.
 */
#include "gui/toolkit/plot/PlotLayerBase.h"

#include <cmath>

PlotLayerBase::PlotLayerBase()
{
    setBufferedToImage (true);
    // Inside this constructor the virtual calls reach the base versions, so a derived layer's own
    // rebuild does not run yet.
    setAxisRanges (yMin, yMax, xMin, xMax);
}

void PlotLayerBase::setAxisRanges (float newYMin, float newYMax, float newXMin, float newXMax)
{
    yMin = newYMin;
    yMax = newYMax;
    xMin = newXMin;
    xMax = newXMax;
    // Both frequency limits must be above 0 for finite logarithms, and both are stored before
    // rebuild reads them.
    logXMin = std::log (xMin);
    logXMax = std::log (xMax);
    rebuild();
}

void PlotLayerBase::update (bool repaintAll)
{
    rebuild();

    if (repaintAll)
        repaint();
}

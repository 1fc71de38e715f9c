/*
 * Keeps the drawing area and value range that subclasses draw with; new margins or bounds
 * recompute the area, while a new range only repaints.
 */
#include "gui/toolkit/components/ScalableView.h"

ScalableView::ScalableView()
{
    setInterceptsMouseClicks (false, false);
}

void ScalableView::setLayoutValues (float left, float top, float right, float bottom)
{
    marginLeft = left;
    marginTop = top;
    marginRight = right;
    marginBottom = bottom;
    // Called directly because the bounds have not changed; being virtual, it runs a subclass's
    // layout too.
    resized();
}

void ScalableView::setRange (float newMinimum, float newMaximum)
{
    minimum = newMinimum;
    maximum = newMaximum;
    span = maximum - minimum;
    repaint();
}

void ScalableView::resized()
{
    // Kept as computed: margins wider than the view give a negative size.
    contentArea = { marginLeft,
                    marginTop,
                    (float) getWidth() - marginLeft - marginRight,
                    (float) getHeight() - marginTop - marginBottom };
}

#include "gui/toolkit/components/ScalableComp.h"

void ScalableComp::setScale (float newScale, bool force)
{
    // Written as a negated equality so that a stored NaN always counts as a change.
    if (! (newScale == scale) || force)
    {
        scale = newScale;
        needsLayout = true;
        resized();
    }
}

void ScalableComp::setScale (float newScale)
{
    setScale (newScale, false);
}

void ScalableComp::resized()
{
    needsLayout = true;
}

#pragma once

#include "gui/toolkit/components/ScalableComp.h"

/** A scalable component with a value range and four margins around its drawing area:
    the base of the level meter and its scale. Transparent to the mouse, so clicks reach
    whatever lies behind it.
*/
class ScalableView : public ScalableComp
{
public:
    ScalableView();

    /** Stores the insets of the drawing area, in pixels, and lays out again. */
    void setLayoutValues (float left, float top, float right, float bottom);

    /** Stores both ends as given (no ordering is enforced) and repaints. */
    void setRange (float newMinimum, float newMaximum);

    void resized() override;

    juce::Rectangle<float> getContentArea() const noexcept { return contentArea; }
    float getMinimum() const noexcept { return minimum; }
    float getMaximum() const noexcept { return maximum; }
    float getSpan() const noexcept { return span; }

protected:
    float marginLeft = 0.0f, marginTop = 0.0f, marginRight = 0.0f, marginBottom = 0.0f;
    float minimum = -40.0f; // the level meters show decibels
    float maximum = 0.0f;
    float span = 40.0f; // always maximum - minimum
    juce::Rectangle<float> contentArea;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScalableView)
};

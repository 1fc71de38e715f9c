#pragma once

#include "gui/toolkit/components/ScalableComponent.h"

/** The grid of the sine-to-geometry graph: frequency from 15 Hz to 30 kHz and distance from
    1 µm to 500 µm, both logarithmic, with their labels in µm or, imperial, in mil. Drawn
    from its size, scale and units alone, so it is cached as an image; clicks pass through.
*/
class FrequencyMagnitudeBackground : public ScalableComponent
{
public:
    static constexpr double minFrequency = 15.0, maxFrequency = 30000.0; // Hz
    static constexpr double minDistance = 1.0e-6, maxDistance = 5.0e-4; // metres

    FrequencyMagnitudeBackground();

    /** Stores the UI scale and repaints. */
    virtual void setScale (float newScale);
    float getScale() const noexcept { return scale; }

    /** Stores the unit system and repaints. */
    void setImperial (bool shouldBeImperial);
    bool isImperial() const noexcept { return imperial; }

    /** An area, with its corner radius, that something opaque covers from above, such as the
        legend's frequency box: the frequency labels leave it out, so that none shows through
        the cover while both are dimmed.
    */
    void setLabelCover (juce::Rectangle<float> area, float cornerRadius);
    juce::Rectangle<float> getLabelCover() const noexcept { return labelCover; }

    void paint (juce::Graphics&) override;

    /** Where a frequency lies across a plot area of the width. */
    static double xOfFrequency (double hz, double width) noexcept;

    /** How far above a plot area's bottom a distance lies, for an area of the height. */
    static double heightOfDistance (double metres, double height) noexcept;

protected:
    float scale = 1.0f;
    bool imperial = false;

private:
    juce::Rectangle<float> labelCover;
    float labelCoverCorner = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrequencyMagnitudeBackground)
};

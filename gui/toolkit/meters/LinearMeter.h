#pragma once

#include "gui/toolkit/meters/GenericMeter.h"

/** A horizontal meter: a tick strip with labels over one value row (two in dual mode).
    Each row shows the extremes since the last reset as a faint band and the current value
    as a marker. The range may run downward (minimum above maximum).
*/
class LinearMeter : public GenericMeter
{
public:
    LinearMeter();

    void setValue (float x) override;
    void setValuePair (float a, float b) override;
    void showValue (float x) override;
    void showValuePair (float a, float b) override;

    void setDualMode (bool shouldShowPair) override;

    /** Copies the scale, restarts the extremes at the next value and repaints. */
    void setTicks (const juce::Array<float>& minor, const juce::Array<float>& major, const juce::Array<float>& positions, const juce::StringArray& texts, float newMinimum, float newMaximum) override;

    /** The range from the first and last ticks, in the direction the major ticks run. */
    void setTicksAutoRange (const juce::Array<float>& minor, const juce::Array<float>& major, const juce::Array<float>& positions, const juce::StringArray& texts) override;

    /** The colour of the markers and bands; a colour map replaces it at the next paint. */
    void setBarColour (juce::Colour colour);

    /** The nominal height of the value rows; they change at the next layout. */
    void setBarThickness (int thickness);

    /** Whether the first row shows its extremes band. */
    void setShowBar (bool shouldShow);

    void hideLabels();

    void resized() override;
    void paint (juce::Graphics&) override;

    juce::Range<float> getRange() const noexcept { return { rangeMinimum, rangeMaximum }; }
    juce::Rectangle<int> getRow1() const noexcept { return row1; }
    juce::Rectangle<int> getRow2() const noexcept { return row2; }

    /** The x of a value in the meter, in pixels (k x (v - minimum) + side margin). */
    float xOf (float value) const noexcept;

private:
    void rebuildTicks();
    int rounded (float nominal) const noexcept { return (int) (nominal * scale + 0.5f); }
    float pixelsPerUnit() const noexcept;
    void paintRow (juce::Graphics&, juce::Rectangle<int> row, juce::Range<float> extremes, float value, bool withBand);

    bool showBar = true;
    int barThickness = 26;
    juce::Path majorTickShape, minorTickShape;
    float rangeMinimum = 0.0f, rangeMaximum = 0.0f;
    juce::Array<float> minorTicks, majorTicks, labelPositions;
    juce::StringArray labelTexts;
    float markerWidth = 2.0f;
    juce::Colour barColour { 0x00000000 };
    int sideMargin = 8;
    juce::Rectangle<int> scaleStrip, row1, row2;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinearMeter)
};

#pragma once

#include "gui/toolkit/meters/MeterBase.h"

#include <array>

/** The output level meter: four columns (VU left, peak left, peak right, VU right), each a
    bar for its level and a marker for its held level, on the view's decibel range.

    The eight levels are 0 VU left, 1 VU right, 2 held VU left, 3 held VU right, 4 peak
    left, 5 peak right, 6 held peak left, 7 held peak right. The meter is repainted on every
    refresh tick, so levelsChanged repaints only the strips between the old and new bar tops
    and the old and new markers. Levels that are not numbers draw no bar and no marker.
*/
class LevelMeterComponent : public MeterBase
{
public:
    /** Hears right clicks on the meter. Not owned by the meter. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The right mouse button was pressed over the meter. */
        virtual void levelMeterMenuRequested (LevelMeterComponent* meter, const juce::MouseEvent& event) = 0;
    };

    LevelMeterComponent();
    ~LevelMeterComponent() override;

    static constexpr int numColumns = 4;

    /** The nominal widths of the narrow and the wide columns. */
    void setBarWidths (int narrow = 10, int wide = 12);

    /** The two outer (VU) columns become the narrow ones. */
    void setNarrowBars();

    /** The editor's output meter: narrow VU columns, -30.1 to +18 dB, its colours. */
    void useOutputMeterStyle();

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    void levelsChanged() override;
    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    /** The x and width in pixels of a column, left to right. */
    juce::Range<float> getColumn (int column) const noexcept;

    // Written by the owner; a column's bar is its colour desaturated and darkened.
    juce::Colour peakColour { 0x00000000 };
    juce::Colour vuColour { 0x00000000 };
    juce::Colour peakOverColour { 0x00000000 };
    juce::Colour vuOverColour { 0x00000000 };
    juce::Colour backgroundColour { 0x00000000 };

    // Overload thresholds in dB, so high that nothing reaches them.
    double vuThreshold = 11111.0;
    double peakThreshold = 11111.0;

    const juce::uint32 resetTime; // the millisecond counter at construction

private:
    struct ColumnStyle
    {
        int barLevel, markerLevel;
        juce::Colour colour, overColour;
        double threshold;
    };

    ColumnStyle getStyle (int column) const noexcept;
    float yOf (float level) const noexcept;

    /** The bar from its top down to the bottom margin; empty for a level that is not a number. */
    juce::Rectangle<float> getBar (int column) const noexcept;

    /** The marker, cut to the band of the content area; empty when nothing is left. */
    juce::Rectangle<float> getMarker (int column) const noexcept;

    std::array<juce::Rectangle<float>, numColumns> cachedBars, cachedMarkers;
    int narrowWidth = 4;
    int wideWidth = 12;
    bool narrowOuterBars = false;
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeterComponent)
};

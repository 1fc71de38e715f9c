#pragma once

#include "gui/toolkit/meters/MeterBase.h"

/** A gain-reduction meter: from the height of 0 dB, a bar that reaches down by the reduction
    (level 0, in positive decibels), with a marker at its end; in dual mode two bars side by
    side, the second for level 1.
*/
class GRMeter : public MeterBase
{
public:
    /** A listener interface the toolkit offers; nothing in it calls the callback. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void gainReductionMeterClicked (GRMeter* meter) = 0;
    };

    GRMeter();

    /** Adds a listener unless it is null or already added; not owned. */
    void addListener (Listener*);
    void removeListener (Listener*);

    /** The bar of a column (0, or 1 in dual mode), empty for none. */
    juce::Rectangle<float> getBar (int column) const noexcept;

    void paint (juce::Graphics&) override;

    juce::Colour barColour { 0xfffecb8f };
    bool dual = false;

private:
    juce::Range<float> getColumn (int column) const noexcept;

    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GRMeter)
};

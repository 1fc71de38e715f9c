#pragma once

#include "gui/toolkit/meters/BoxMeter.h"

/** A box meter with a thermometer beside the value, filled up to value / maximum and pink
    once either value reaches the maximum.
*/
class TempBoxMeter : public BoxMeter
{
public:
    TempBoxMeter() = default;

    void setValue (float x) override;

    /** An unchanged first value ends the call: the second one is not looked at. */
    void setValuePair (float a, float b) override;

    void resized() override;
    void paint (juce::Graphics&) override;

    /** The area that a change of the values repaints. */
    juce::Rectangle<int> getThermometerArea() const noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TempBoxMeter)
};

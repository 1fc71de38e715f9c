#pragma once

#include "gui/toolkit/meters/GenericMeter.h"

/** A numeric meter that shows its value as text in a dark rounded box, with the caption
    above and the unit beside it. A value pair turns pink when either value reaches the
    warning threshold.
*/
class BoxMeter : public GenericMeter
{
public:
    BoxMeter();

    void setDecimals (int numDecimals);

    /** The colour of the value text, set at once. */
    void setValueColour (juce::Colour colour);

    void setValue (float x) override;
    void setValuePair (float a, float b) override;
    void showValue (float x) override;
    void showValuePair (float a, float b) override;

    /** Writes the scale into the looks every time; lays out only when it changed. */
    using GenericMeter::setScale;
    void setScale (float newScale) override;

    void resized() override;
    void paint (juce::Graphics&) override;

protected:
    /** int(n x scale + 0.5): a nominal length rounded to whole pixels. */
    int rounded (float nominal) const noexcept { return (int) (nominal * scale + 0.5f); }

    /** The caption's place: a strip at the top, or nothing when there is no caption. */
    bool placeCaption();

    int decimals = 1;
    juce::Colour valueColour { 0x00000000 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BoxMeter)
};

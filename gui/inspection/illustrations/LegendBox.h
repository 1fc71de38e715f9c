#pragma once

#include "gui/toolkit/colours/ColourRamp.h"
#include "gui/toolkit/components/ScalableComp.h"

/** The heat-map legend of the disc statistics: up to three colour swatches, each with its
    text, for the values above, inside and below the range of the selected quantity. Only
    the rows with a text for the marked end show, so the legend shows two rows: the high
    end on top of the normal range, or the normal range on top of the low end. The normal
    swatch is drawn lightened, as the heat map draws that range. Message thread only.
*/
class LegendBox : public ScalableComp
{
public:
    LegendBox();

    /** Copies the ramp and the three texts, then repaints the whole box. */
    void setLegend (const ColourRamp& ramp, const juce::String& highText, const juce::String& normalText, const juce::String& lowText);

    const ColourRamp& getRamp() const noexcept { return ramp; }

    struct Row
    {
        juce::Colour swatch;
        juce::String text;
    };

    /** The rows top to bottom, as paint draws them. */
    juce::Array<Row> getRows() const;

    void paint (juce::Graphics&) override;

private:
    ColourRamp ramp { 0.0f, 0.5f, 0.5f, 1.0f, 0xffffffff, 0xffffffff, 0xffffffff };
    juce::String high, normal, low;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LegendBox)
};

#pragma once

#include "gui/toolkit/components/ScalableComp.h"

/** A short caption of a meter: its text in its colour, bold, centred. */
class CaptionLabel : public ScalableComp
{
public:
    CaptionLabel() = default;

    /** Stores the text and repaints when it changed. */
    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }

    void paint (juce::Graphics&) override;

    juce::Colour textColour { 0xffffffff };

private:
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CaptionLabel)
};

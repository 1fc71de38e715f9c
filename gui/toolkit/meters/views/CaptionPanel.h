#pragma once

#include "gui/toolkit/components/ScalableComp.h"

/** A dark rounded panel that a meter sits on, its caption along the bottom. */
class CaptionPanel : public ScalableComp
{
public:
    CaptionPanel() = default;

    /** Stores the caption and repaints when it changed. */
    void setCaption (const juce::String& newCaption);
    const juce::String& getCaption() const noexcept { return caption; }

    void paint (juce::Graphics&) override;

private:
    juce::String caption;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CaptionPanel)
};

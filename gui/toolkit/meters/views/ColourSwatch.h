#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A plain patch of colour that shows one of two colours, by a flag (a lamp in a legend). */
class ColourSwatch : public juce::Component
{
public:
    ColourSwatch() = default;

    /** Stores the flag and repaints when it changed. */
    void setOn (bool shouldBeOn);
    bool isOn() const noexcept { return on; }

    void paint (juce::Graphics&) override;

    juce::Colour onColour { 0xffffffff }, offColour { 0xff222222 };

private:
    bool on = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColourSwatch)
};

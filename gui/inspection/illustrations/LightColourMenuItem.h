#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** One light colour mode of the microscope: its name and the colours of its two lights.
    It can also paint itself as a menu row (two swatches and the name).
*/
class LightColourMenuItem : public juce::Component
{
public:
    LightColourMenuItem() = default;

    /** Stores the mode and repaints. */
    void set (const juce::String& newName, juce::Colour newColourA, juce::Colour newColourB);

    const juce::String& getModeName() const noexcept { return name; }
    juce::Colour getColourA() const noexcept { return colourA; }
    juce::Colour getColourB() const noexcept { return colourB; }

    void paint (juce::Graphics&) override;

private:
    juce::String name;
    juce::Colour colourA, colourB;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LightColourMenuItem)
};

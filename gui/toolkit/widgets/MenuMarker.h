#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A round blue badge with an exclamation icon, as the settings page marks news. */
class MenuMarker : public juce::Component
{
public:
    MenuMarker() = default;

    void paint (juce::Graphics&) override;

    static constexpr juce::uint32 badgeColour = 0xff0084f2;
    static constexpr int iconCodePoint = 0xf12a;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuMarker)
};

#pragma once

#include "gui/inspection/illustrations/LightColourMenuItem.h"
#include "gui/toolkit/components/ScalableButton.h"
#include "gui/toolkit/looks/custom/LookAndFeelList.h"

#include <array>

/** The light-source button beside the microscope's light slider: a half circle with the two
    lights placed symmetrically at the light angle, over the subject. A click (through the
    owner) opens a menu of the three light colour modes; a change of mode is broadcast.
    Message thread only.
*/
class LightIllustration : public ScalableButton,
                          public juce::ChangeBroadcaster
{
public:
    static constexpr int numColourModes = 3;

    LightIllustration();
    ~LightIllustration() override;

    /** Degrees from twelve o'clock; repaints when it changed. */
    void setLightAngle (float degrees);
    float getLightAngle() const noexcept { return lightAngle; }

    /** Clamped into 0..2; repaints, and with notify broadcasts a change. */
    void setColourMode (int mode, bool notify);
    int getColourMode() const noexcept { return colourMode; }

    /** Colour A and colour B of the current mode. */
    std::pair<juce::Colour, juce::Colour> getLightColours() const;

    const LightColourMenuItem& getColourModeItem (int mode) const { return items[(size_t) juce::jlimit (0, numColourModes - 1, mode)]; }

    /** Opens the colour menu below the button; a chosen mode is set and broadcast. */
    void showColourMenu();

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    LookAndFeelList menuLook;
    std::array<LightColourMenuItem, numColourModes> items;
    int colourMode = 0;
    float lightAngle = -2.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LightIllustration)
};

#pragma once

#include <optional>

/** Which controls of the lathe page have an effect in the current state. A control without
    one is dimmed, not disabled: the user can still set it up for later. Each flag stands for
    a group of controls that always dim together.
*/
struct ControlStates
{
    struct Inputs
    {
        bool hostBypassed = false; // the host runs the bypassed path
        bool bypass = false, preprocessors = true, lathe = true;
        bool tripped = false; // the breaker warning showed
        int pickupType = 0;
        bool latheMonitored = true; // one of the two lathe monitor buttons is on
        bool elliptical = false, excursion = false, velocity = false;
        bool defects = true, trackingManual = false, wear = true, dust = true, noise = true;
    };

    explicit ControlStates (const Inputs&);

    bool filterSwitches; // the three filter switches, the frequency plot and its legend, the section title
    bool ellipticalFilter, excursionFilter, velocityFilter; // each filter's knob and slope
    bool latheSection; // the lathe's settings button, groove and level meters, level boxes, monitor buttons
    bool pickupSwitches; // delta and defects: playback from a pickup only
    bool defectsEdit;
    bool temperatureBox, currentBoxes, noiseRatioBox;
    std::optional<bool> distortionBox; // unset: the refresh's look, from the value it shows
    bool trackingAngle, wearAmount, dustAmounts, noiseLevel;
    bool cutControls; // the preprocessors' switch, the cut's title, gain and width, the stereo meter, the preview
    bool latheSwitch;
};

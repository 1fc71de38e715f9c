/*
 * Runs a table of engine states through ControlStates and checks which controls stay bright in
 * each one. A row starts from default Inputs or from playingFromPickup, and with changes a few
 * fields of a copy. The ControlStates built from that row is flattened by line into three groups
 * of digits, which are compared as text with the expected column. A failure therefore shows both
 * patterns side by side under the name of the state.
 */
#include "gui/editor/live/ControlStates.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
/** The flags as one line, in declaration order: 1 bright, 0 dimmed, - left to the refresh. */
std::string line (const ControlStates& s)
{
    std::string text;

    // The order of this list fixes the meaning of the first ten digits in the expected strings.
    // Moving or inserting a flag here means rewriting the first group of every row.
    for (bool flag : { s.filterSwitches, s.ellipticalFilter, s.excursionFilter, s.velocityFilter, s.latheSection, s.pickupSwitches, s.defectsEdit, s.temperatureBox, s.currentBoxes, s.noiseRatioBox })
        text += flag ? '1' : '0';

    text += ' ';
    // Presence is tested before the value, so an empty optional prints - and stays distinct from a
    // present false, which prints 0.
    text += s.distortionBox.has_value() ? (*s.distortionBox ? '1' : '0') : '-';
    text += ' ';

    for (bool flag : { s.trackingAngle, s.wearAmount, s.dustAmounts, s.noiseLevel, s.cutControls, s.latheSwitch })
        text += flag ? '1' : '0';

    return text;
}

ControlStates::Inputs playingFromPickup()
{
    // The other fields keep their defaults. Against the defaults row, these two changes brighten
    // the pickup switches, defects edit and noise ratio, and the distortion box goes from - to 1.
    ControlStates::Inputs in;
    in.pickupType = 2;
    in.latheMonitored = false;
    return in;
}
} // namespace

// Each state and the controls it leaves bright. Columns: filter switches, elliptical,
// excursion, velocity, lathe section, pickup switches, defects edit, temperature, currents,
// noise ratio; distortion; tracking, wear, dust, noise, cut controls, lathe switch.
TEST (ControlStates, EachStateDimsWhatHasNoEffect)
{
    using Inputs = ControlStates::Inputs;

    struct Case
    {
        const char* state;
        Inputs inputs;
        const char* expected;
    };

    // The base is taken by value, so a change never leaks into another row. Naming the type
    // Inputs, not auto, is what lets a row pass {} for the defaults.
    const auto with = [] (Inputs in, auto&& change)
    {
        change (in);
        return in;
    };

    // Rows are best read against their base. Turning the three filters on gives 1111 at the front;
    // switching the preprocessors off as well gives 0000, darkening the filter switches too, while
    // the second and third groups stay the same.
    const Case cases[] = {
        { "defaults: lathe input monitored", {}, "1000100110 - 011111" },
        { "host bypassed", with ({}, [] (Inputs& in)
                                 { in.hostBypassed = true; }),
          "0000000000 0 011100" },
        { "bypass button", with ({}, [] (Inputs& in)
                                 { in.bypass = true; }),
          "0000000000 0 011100" },
        { "filters on", with ({}, [] (Inputs& in)
                              { in.elliptical = in.excursion = in.velocity = true; }),
          "1111100110 - 011111" },
        { "filters on, preprocessors off", with ({}, [] (Inputs& in)
                                                 { in.elliptical = in.excursion = in.velocity = true; in.preprocessors = false; }),
          "0000100110 - 011111" },
        { "elliptical alone", with ({}, [] (Inputs& in)
                                    { in.elliptical = true; }),
          "1100100110 - 011111" },
        { "playing from a pickup", playingFromPickup(), "1000111111 1 011111" },
        { "pickup, defects off", with (playingFromPickup(), [] (Inputs& in)
                                       { in.defects = false; }),
          "1000110111 1 011111" },
        { "pickup type, lathe feedback monitored", with (playingFromPickup(), [] (Inputs& in)
                                                         { in.latheMonitored = true; }),
          "1000100111 1 011111" },
        { "lathe off", with (playingFromPickup(), [] (Inputs& in)
                             { in.lathe = false; }),
          "1000000000 0 011111" },
        { "breaker tripped, lathe running", with ({}, [] (Inputs& in)
                                                  { in.tripped = true; }),
          "1000100100 - 011110" },
        { "breaker tripped, lathe off", with ({}, [] (Inputs& in)
                                              { in.tripped = true; in.lathe = false; }),
          "1000000010 0 011110" },
        { "tracking manual, amounts off", with ({}, [] (Inputs& in)
                                                { in.trackingManual = true; in.wear = in.dust = in.noise = false; }),
          "1000100110 - 100011" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (line (ControlStates (c.inputs)), c.expected) << c.state;
}

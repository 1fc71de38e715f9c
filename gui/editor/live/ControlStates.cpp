#include "gui/editor/live/ControlStates.h"

ControlStates::ControlStates (const Inputs& in)
{
    const auto off = in.hostBypassed || in.bypass;
    const auto running = in.lathe && ! off;
    const auto pickup = in.pickupType >= 2 && in.pickupType <= 4;

    filterSwitches = in.preprocessors && ! off;
    ellipticalFilter = filterSwitches && in.elliptical;
    excursionFilter = filterSwitches && in.excursion;
    velocityFilter = filterSwitches && in.velocity;

    latheSection = running;
    pickupSwitches = ! in.latheMonitored && running;
    defectsEdit = pickupSwitches && in.defects;

    // After a trip the current boxes are the ones that tell what happened: bright while the
    // lathe is stopped, dim once it runs again.
    temperatureBox = running;
    currentBoxes = running ? ! in.tripped : in.tripped;
    noiseRatioBox = running && pickup;

    if (! running)
        distortionBox = false;
    else if (pickup)
        distortionBox = true;

    trackingAngle = in.trackingManual;
    wearAmount = in.wear;
    dustAmounts = in.dust;
    noiseLevel = in.noise;

    cutControls = ! off;
    latheSwitch = ! off && ! in.tripped;
}

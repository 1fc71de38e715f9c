#pragma once

#include "dsp/filters/ThirdOrderSection.h"
#include "dsp/lathe/PickupType.h"

#include <cmath>

/** The high-frequency loss of a stylus scanning the groove: the slower the groove passes under
    it (inner radii, slow speeds), the earlier the treble falls. Hifi and Club tips lose it as a
    high shelf, the Midfi tip as a third-order low pass. Follows the radius in steps of 0.1 mm.
    Audio thread.
*/
class ScanningLoss
{
public:
    ScanningLoss() noexcept;

    /** Redesigns at the last radius. */
    void setup (PickupType pickupType, double newRate, double newRpm) noexcept;

    void reset() noexcept { section.reset(); }

    /** One frame at a radius (m). */
    StereoFrame process (StereoFrame x, double radius) noexcept
    {
        if (movedFrom (radius))
        {
            lastRadius = radius;
            design();
        }

        return section.tick (x);
    }

    /** The same over a block in place, each frame at its radius. */
    void process (StereoFrame* frames, const double* radii, int count) noexcept;

    const ThirdOrderSection& getSection() const noexcept { return section; }

    static constexpr double radiusStep = 1.0e-4;

private:
    bool movedFrom (double radius) const noexcept { return std::abs (radius - lastRadius) >= radiusStep; }
    void design() noexcept;
    void designShelf (double b) noexcept;

    ThirdOrderSection section;
    double lastRadius = 0.1;
    double rate = 44100.0;
    double rpm = 100.0 / 3.0;
    PickupType type = PickupType::club;
};

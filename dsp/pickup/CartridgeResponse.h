#pragma once

#include "dsp/core/StereoFrame.h"
#include "dsp/core/WideVectors.h"
#include "dsp/filters/BiquadCascade.h"
#include "dsp/lathe/PickupType.h"
#include "dsp/pickup/WeightedLoudness.h"

#include <array>
#include <complex>

/** The frequency response of a pickup cartridge, lateral and vertical, with the tonearm's
    low resonance, followed by the two coils' angles, which set its channel crosstalk.

    Every section value is drawn around its nominal with the type's tolerance from the engine's
    seed, so each instance's cartridge differs a little and the same seed gives the same one.
    The response is levelled with a fixed loudness weighting, so switching pickups keeps the
    perceived level. Audio thread; design allocates nothing.
*/
class CartridgeResponse
{
public:
    CartridgeResponse();

    /** type 2 Hifi, 3 Club, 4 Midfi; other types keep the sections and set both coils to 45
        degrees. speedFactor is sqrt (rpm / 33 1/3), which moves every section frequency. */
    void design (PickupType type, int seed, double rate, double speedFactor) noexcept;

    void reset() noexcept;

    /** (mid, side) in, (mid, side) out. */
    StereoFrame process (StereoFrame midSide) noexcept
    {
        const double mid = lateral.process (midSide.left);
        const double side = vertical.process (midSide.right);
        return { midFromMid * mid + midFromSide * side, sideFromMid * mid + sideFromSide * side };
    }

    /** The same over a block, in place, to the bit: the two cascades side by side, every
        section frame by frame next to the others. */
    void process (StereoFrame* midSide, int count) noexcept;

    /** The block form on SSE2 alone even where the processor has wider vectors, for tests. */
    void useNarrowVectors() noexcept { wide = false; }

    const MonoCascade& getLateral() const noexcept { return lateral; }
    const MonoCascade& getVertical() const noexcept { return vertical; }

    /** The coils' angles in radians. */
    double getAngleA() const noexcept { return angleA; }
    double getAngleB() const noexcept { return angleB; }

    /** The lateral response's loudness relative to a flat response. */
    double measureLateralLoudness() const noexcept;

private:
    void setCoilAngles (double a, double b) noexcept;
    void updateGridPoints (double rate) noexcept;

    MonoCascade lateral, vertical;
    double angleA = 0.0, angleB = 0.0;
    double midFromMid = 1.0, midFromSide = 0.0, sideFromMid = 0.0, sideFromSide = 1.0;
    WeightedLoudness loudness;
    std::array<std::complex<double>, WeightedLoudness::count> gridPoints {};
    double gridRate = 0.0;
    bool wide = processorHasWideVectors();
};

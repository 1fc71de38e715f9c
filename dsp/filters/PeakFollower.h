#pragma once

#include "dsp/filters/FirstOrderSection.h"

/** A stereo envelope with instant attack: a magnitude above the envelope replaces it at once,
    otherwise the release section smooths the magnitude. Used by the meters. */
class PeakFollower
{
public:
    void setRelease (const FirstOrderCoefficients& c) noexcept { release = c; }

    StereoFrame tick (StereoFrame x) noexcept
    {
        return { follow (std::abs (x.left), state.left, previous.left),
                 follow (std::abs (x.right), state.right, previous.right) };
    }

    void reset() noexcept { state = previous = StereoFrame {}; }
    StereoFrame getEnvelope() const noexcept { return state; }

private:
    double follow (double magnitude, double& y, double& x1) const noexcept
    {
        y = magnitude > y ? magnitude : release.b0 * magnitude + release.b1 * x1 + release.A1 * y;
        x1 = magnitude;
        return y;
    }

    FirstOrderCoefficients release;
    StereoFrame state, previous;
};

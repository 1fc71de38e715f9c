#pragma once

#include "dsp/core/StereoFrame.h"
#include "dsp/filters/FirstOrderSection.h"

/** The peak programme meter's envelope: a first-order filter on the magnitude that takes its
    attack coefficients while the magnitude is above the envelope and its release ones otherwise. */
class PpmEnvelope
{
public:
    /** Both sets share the state; each comes with its own feed-forward gain. */
    void setCoefficients (const FirstOrderCoefficients& attackSet, const FirstOrderCoefficients& releaseSet) noexcept
    {
        attack = attackSet;
        release = releaseSet;
    }

    StereoFrame tick (StereoFrame x) noexcept
    {
        follow (std::abs (x.left), envelope.left, previous.left);
        follow (std::abs (x.right), envelope.right, previous.right);
        return envelope;
    }

    void reset() noexcept { envelope = previous = StereoFrame {}; }
    StereoFrame getEnvelope() const noexcept { return envelope; }

private:
    void follow (double magnitude, double& y, double& x1) const noexcept
    {
        const auto& c = magnitude > y ? attack : release;
        y = c.b0 * magnitude + c.b1 * x1 + c.A1 * y;
        x1 = magnitude;
    }

    FirstOrderCoefficients attack, release;
    StereoFrame envelope, previous;
};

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

    /** As many frames through tick; the state stays in locals over the block. */
    void process (const StereoFrame* x, int count) noexcept
    {
        const FirstOrderCoefficients a = attack, r = release;
        StereoFrame y = envelope, x1 = previous;

        for (int i = 0; i < count; ++i)
        {
            followWith (a, r, std::abs (x[i].left), y.left, x1.left);
            followWith (a, r, std::abs (x[i].right), y.right, x1.right);
        }

        envelope = y;
        previous = x1;
    }

    void reset() noexcept { envelope = previous = StereoFrame {}; }
    StereoFrame getEnvelope() const noexcept { return envelope; }

    /** The envelope and the last magnitude, for a block loop of the caller's own. */
    struct State
    {
        StereoFrame envelope, previous;
    };
    State getState() const noexcept { return { envelope, previous }; }
    void setState (const State& s) noexcept
    {
        envelope = s.envelope;
        previous = s.previous;
    }
    const FirstOrderCoefficients& getAttack() const noexcept { return attack; }
    const FirstOrderCoefficients& getRelease() const noexcept { return release; }

private:
    void follow (double magnitude, double& y, double& x1) const noexcept { followWith (attack, release, magnitude, y, x1); }

    static void followWith (const FirstOrderCoefficients& a, const FirstOrderCoefficients& r, double magnitude, double& y, double& x1) noexcept
    {
        const auto& c = magnitude > y ? a : r;
        y = c.b0 * magnitude + c.b1 * x1 + c.A1 * y;
        x1 = magnitude;
    }

    FirstOrderCoefficients attack, release;
    StereoFrame envelope, previous;
};

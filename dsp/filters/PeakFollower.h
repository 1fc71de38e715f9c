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

    /** As many frames through tick, in place: each becomes the envelope after it. */
    void process (StereoFrame* data, int count) noexcept
    {
        const FirstOrderCoefficients c = release;
        StereoFrame y = state, x1 = previous;

        for (int i = 0; i < count; ++i)
        {
            data[i] = { followWith (c, std::abs (data[i].left), y.left, x1.left),
                        followWith (c, std::abs (data[i].right), y.right, x1.right) };
        }

        state = y;
        previous = x1;
    }

    void reset() noexcept { state = previous = StereoFrame {}; }
    StereoFrame getEnvelope() const noexcept { return state; }

    /** The envelope and the last magnitude, for a block loop of the caller's own. */
    struct State
    {
        StereoFrame envelope, previous;
    };
    State getState() const noexcept { return { state, previous }; }
    void setState (const State& s) noexcept
    {
        state = s.envelope;
        previous = s.previous;
    }
    const FirstOrderCoefficients& getRelease() const noexcept { return release; }

private:
    double follow (double magnitude, double& y, double& x1) const noexcept { return followWith (release, magnitude, y, x1); }

    static double followWith (const FirstOrderCoefficients& c, double magnitude, double& y, double& x1) noexcept
    {
        y = magnitude > y ? magnitude : c.b0 * magnitude + c.b1 * x1 + c.A1 * y;
        x1 = magnitude;
        return y;
    }

    FirstOrderCoefficients release;
    StereoFrame state, previous;
};

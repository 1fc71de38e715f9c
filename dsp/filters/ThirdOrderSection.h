#pragma once

#include "dsp/core/StereoFrame.h"

/** A third-order stereo section, feedback stored negated:
    y = b0 x + b1 x1 + b2 x2 + b3 x3 + A1 y1 + A2 y2 + A3 y3. The default is the identity. */
class ThirdOrderSection
{
public:
    StereoFrame tick (StereoFrame x) noexcept
    {
        process (&x, 1);
        return x;
    }

    /** In place; the arithmetic of tick with the state in locals, which stores to data could
        otherwise alias. */
    void process (StereoFrame* data, int count) noexcept
    {
        processUntil (data, count, [] (int)
                      { return false; });
    }

    /** As process, but stops before the first frame i for which stop (i) is true; returns the
        frames done. A caller's own per-frame check rides along with the section's feedback. */
    template <typename Stop>
    int processUntil (StereoFrame* data, int count, Stop stop) noexcept
    {
        const double c0 = b0, c1 = b1, c2 = b2, c3 = b3, d1 = A1, d2 = A2, d3 = A3;
        StereoFrame u1 = x1, u2 = x2, u3 = x3, v1 = y1, v2 = y2, v3 = y3;
        int i = 0;

        for (; i < count && ! stop (i); ++i)
        {
            const StereoFrame x = data[i];
            const StereoFrame y = c0 * x + c1 * u1 + c2 * u2 + c3 * u3 + d1 * v1 + d2 * v2 + d3 * v3;
            u3 = u2;
            u2 = u1;
            u1 = x;
            v3 = v2;
            v2 = v1;
            v1 = y;
            data[i] = y;
        }

        x1 = u1;
        x2 = u2;
        x3 = u3;
        y1 = v1;
        y2 = v2;
        y3 = v3;
        return i;
    }

    void reset() noexcept { x1 = x2 = x3 = y1 = y2 = y3 = StereoFrame {}; }

    double b0 = 1.0, b1 = 0.0, b2 = 0.0, b3 = 0.0;
    double A1 = 0.0, A2 = 0.0, A3 = 0.0;
    StereoFrame x1, x2, x3, y1, y2, y3;
};

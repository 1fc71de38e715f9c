#pragma once

#include "dsp/core/StereoFrame.h"

/** A third-order stereo section, feedback stored negated:
    y = b0 x + b1 x1 + b2 x2 + b3 x3 + A1 y1 + A2 y2 + A3 y3. The default is the identity. */
class ThirdOrderSection
{
public:
    StereoFrame tick (StereoFrame x) noexcept
    {
        const StereoFrame y = b0 * x + b1 * x1 + b2 * x2 + b3 * x3 + A1 * y1 + A2 * y2 + A3 * y3;
        x3 = x2;
        x2 = x1;
        x1 = x;
        y3 = y2;
        y2 = y1;
        y1 = y;
        return y;
    }

    void reset() noexcept { x1 = x2 = x3 = y1 = y2 = y3 = StereoFrame {}; }

    double b0 = 1.0, b1 = 0.0, b2 = 0.0, b3 = 0.0;
    double A1 = 0.0, A2 = 0.0, A3 = 0.0;
    StereoFrame x1, x2, x3, y1, y2, y3;
};

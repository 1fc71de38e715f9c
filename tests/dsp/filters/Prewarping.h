#pragma once

#include <cmath>

// The prewarped bilinear transform maps fn' onto w = tan (pi fn') / tan (pi fn) rad/s of a
// prototype whose unit frequency was placed on fn.
inline double warped (double designFrequency, double evaluatedFrequency)
{
    return std::tan (M_PI * evaluatedFrequency) / std::tan (M_PI * designFrequency);
}

#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

/** The rotary scales of the toolkit: angles in degrees, clockwise from twelve o'clock, as
    JUCE's pie segments take them (in radians).
*/
namespace RotaryScale
{
/** The 264-degree scale of the ruler, the knob pointer, the VU ring and the metal knob. */
inline constexpr float startDegrees = -132.0f;
inline constexpr float sweepDegrees = 264.0f;

/** The 280-degree scale of the knob painter, which the second VU slider's ring follows. */
inline constexpr float wideStartDegrees = -140.0f;
inline constexpr float wideSweepDegrees = 280.0f;

inline constexpr float radiansPerDegree = 0.017453292f;

/** A proportion limited to 0..1, a non-finite one as 0: an arc is built step by step
    through its angle, so an unbounded angle would never finish.
*/
inline float limitProportion (double proportion) noexcept
{
    return std::isfinite (proportion) ? (float) juce::jlimit (0.0, 1.0, proportion) : 0.0f;
}

/** The limited proportion of a value in start..end; 0 for an empty range. */
inline float proportionOf (double value, double start, double end) noexcept
{
    return limitProportion ((value - start) / (end - start));
}

inline float degreesFor (float proportion, float start = startDegrees, float sweep = sweepDegrees) noexcept
{
    return proportion * sweep + start;
}

inline float radiansFor (float proportion, float start = startDegrees, float sweep = sweepDegrees) noexcept
{
    return degreesFor (proportion, start, sweep) * radiansPerDegree;
}
} // namespace RotaryScale

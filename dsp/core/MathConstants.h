#pragma once

/** The circle constants the engine's designs use, one definition for all of them. */
inline constexpr double pi = 3.14159265358979323846264338327950;
inline constexpr double twoPi = 6.283185307179586476925286766559;
inline constexpr double halfPi = 1.5707963267948966192313216916398;

/** Speeds are in revolutions per minute, times in seconds. */
inline constexpr double secondsPerMinute = 60.0;

/*
 * Adds and subtracts colours channel by channel: red, green and blue are clamped as integers,
 * alpha as a fraction that is then turned back into a byte.
 */
#include "gui/toolkit/colours/SaturatedColours.h"

namespace
{
juce::uint8 alphaByte (float fraction) noexcept
{
    if (fraction <= 0.0f)
        return 0;

    if (fraction >= 1.0f)
        return 255;

    // The cast truncates, so 0.5 gives 127.998 and then 127.
    return (juce::uint8) (int) (fraction * 255.996f);
}
} // namespace

juce::Colour addSaturated (juce::Colour a, juce::Colour b) noexcept
{
    // The sum is an int, so 200 + 100 reaches the limit as 300 instead of wrapping to 44.
    const auto channel = [] (juce::uint8 x, juce::uint8 y)
    { return (juce::uint8) juce::jmin (255, x + y); };

    const auto alpha = juce::jmin (1.0f, a.getAlpha() / 255.0f + b.getAlpha() / 255.0f);

    return juce::Colour (channel (a.getRed(), b.getRed()),
                         channel (a.getGreen(), b.getGreen()),
                         channel (a.getBlue(), b.getBlue()),
                         alphaByte (alpha));
}

juce::Colour subtractSaturated (juce::Colour a, juce::Colour b) noexcept
{
    const auto channel = [] (juce::uint8 x, juce::uint8 y)
    { return (juce::uint8) (x >= y ? x - y : 0); };

    // An opaque colour minus an opaque colour has alpha 0, so the result is fully transparent.
    const auto alpha = juce::jmax (0.0f, a.getAlpha() / 255.0f - b.getAlpha() / 255.0f);

    return juce::Colour (channel (a.getRed(), b.getRed()),
                         channel (a.getGreen(), b.getGreen()),
                         channel (a.getBlue(), b.getBlue()),
                         alphaByte (alpha));
}

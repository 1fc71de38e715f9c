#pragma once

#include "common/DesktopWindows.h"

/** Whether a button of an editor in a host window is enabled, as the screen tells: a host's
    test cannot ask the editor across the format boundary, but with the pointer over it, an
    enabled button draws its glyph brightest, while a disabled one, or one the start-up curtain
    still covers, stays dim.
*/
namespace LitButton
{
/** Above what the glyph of an enabled button that acts shows at rest (about 0.56), below what
    it shows under the pointer (about 0.94); a disabled one stays dimmer still. Every button
    these tests probe acts: one that shows a state shows about 0.56 under the pointer while off.
*/
inline constexpr float underPointer = 0.75f;

/** Whether the glyph's brightest pixel on the screen is brighter than the threshold. */
inline bool isLit (juce::Rectangle<int> glyph, float threshold)
{
    const auto shown = DesktopWindows::grabScreen (glyph);
    float brightest = 0.0f;

    for (int y = 0; y < shown.getHeight(); ++y)
        for (int x = 0; x < shown.getWidth(); ++x)
            brightest = juce::jmax (brightest, shown.getPixelAt (x, y).getBrightness());

    return brightest > threshold;
}

/** Moves the pointer over the button and tells whether its glyph is lit. The pointer moves a
    pixel each time, so that the editor hears of it also where it lay there before the button
    was enabled or uncovered.
*/
inline bool lightsUnderPointer (juce::Rectangle<int> button, juce::Rectangle<int> glyph, float threshold)
{
    static int nudge = 0;
    nudge = 1 - nudge;
    DesktopWindows::movePointerTo (button.getCentre().translated (nudge, 0));
    return isLit (glyph, threshold);
}
} // namespace LitButton

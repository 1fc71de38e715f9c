#pragma once

#include "common/DesktopWindows.h"

/** The editor's microscope button on the lathe page, at scale 1 from the editor's top left.

    A host's test cannot ask the editor across the format boundary whether the button is
    enabled, but the screen tells: with the pointer over it, an enabled button draws its icon
    bright, while a disabled one, or one the start-up curtain still covers, stays as dim as at
    rest.
*/
namespace MicroscopeButton
{
inline const juce::Rectangle<int> area { 803, 42, 152, 48 };
inline const juce::Rectangle<int> icon { 812, 51, 22, 24 };

/** Moves the pointer over the button and tells whether the screen shows it enabled. The
    pointer moves a pixel each time, so that the editor hears of it also where it lay there
    before the button was enabled or uncovered.
*/
inline bool isEnabled (juce::Point<int> editorOrigin = {})
{
    static int nudge = 0;
    nudge = 1 - nudge;
    DesktopWindows::movePointerTo (editorOrigin + area.getCentre().translated (nudge, 0));

    const auto shown = DesktopWindows::grabScreen (icon + editorOrigin);
    float brightest = 0.0f;

    for (int y = 0; y < shown.getHeight(); ++y)
        for (int x = 0; x < shown.getWidth(); ++x)
            brightest = juce::jmax (brightest, shown.getPixelAt (x, y).getBrightness());

    return brightest > 0.45f;
}
} // namespace MicroscopeButton

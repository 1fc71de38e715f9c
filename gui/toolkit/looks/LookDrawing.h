#pragma once

#include "gui/toolkit/fonts/FontRegistry.h"

#include <juce_graphics/juce_graphics.h>

/** Small drawing steps that the looks of the toolkit share. */
namespace LookDrawing
{
/** trunc(nominal x scale): a scaled length where JUCE takes whole pixels. */
inline int scaledInt (float nominal, float scale) noexcept
{
    return (int) (nominal * scale);
}

/** The colour with its alpha multiplied by factor, rounded to the nearest integer
    (ties to even, computed in double) and limited to 255.
*/
juce::Colour alphaTimes (juce::Colour colour, float factor) noexcept;

/** Fills a rounded rectangle with a vertical gradient from top (at its top edge) to
    bottom (at its bottom edge), or plainly where both are equal. Negative sizes count as 0.
*/
void fillShadedRoundedRectangle (juce::Graphics&, juce::Rectangle<float> area, float cornerSize, juce::Colour top, juce::Colour bottom);

/** Fills a ring sector over the box: angles in degrees clockwise from 12 o'clock, the
    inner radius a proportion of the outer one.
*/
void fillPie (juce::Graphics&, juce::Rectangle<float> box, float fromDegrees, float toDegrees, float innerProportion);

/** The toolkit's regular typeface at that height. */
inline juce::Font regularFont (float height)
{
    return FontRegistry::getRegularFont (height);
}

/** The rectangle with a negative width or height taken as 0. */
inline juce::Rectangle<float> clamped (juce::Rectangle<float> r)
{
    return r.withSize (juce::jmax (0.0f, r.getWidth()), juce::jmax (0.0f, r.getHeight()));
}
} // namespace LookDrawing

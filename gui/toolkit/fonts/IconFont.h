#pragma once

#include <juce_graphics/juce_graphics.h>

/** The icon typeface (FontAwesome, OpenType with CFF outlines), made once from an embedded
    file that is not among the named resources; thread-safe, released at unload.
*/
juce::Typeface::Ptr getIconTypeface();

/** Draws the one glyph of a FontAwesome code point, centred both ways in the area, at the
    given height, in the context's current colour.
*/
void drawIconGlyph (juce::Graphics& g, int codePoint, float height, juce::Rectangle<float> area);

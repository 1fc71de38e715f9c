#include "gui/toolkit/fonts/IconFont.h"

#include "IconFontData.h"

juce::Typeface::Ptr getIconTypeface()
{
    static const juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor (IconFontData::FontAwesome_otf,
                                                                                         (size_t) IconFontData::FontAwesome_otfSize);
    return typeface;
}

void drawIconGlyph (juce::Graphics& g, int codePoint, float height, juce::Rectangle<float> area)
{
    // Laid out by hand: JUCE's drawText drops glyphs that do not fit the area, and an icon
    // larger than its area must still be drawn whole, centred on it.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (juce::Font (getIconTypeface()).withHeight (height),
                          juce::String::charToString ((juce::juce_wchar) codePoint),
                          0.0f,
                          0.0f);
    glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(), area.getHeight(), juce::Justification::centred);
    glyphs.draw (g);
}

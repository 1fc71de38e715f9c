/*
 * Makes the mark in separate steps: the plain text, its enciphered form, a path of its glyphs and
 * the filled drawing. No state is kept between them, so one outline can be drawn repeatedly at
 * different sizes.
 */
#include "EncipheredText.h"

#include "gui/toolkit/fonts/FontRegistry.h"
#include "processor/ProductIdentity.h"

namespace
{
constexpr const char* cipherKey = "GROOVE";

// Needs c within the range that starts at first; the remainder wraps past its end, so Y shifted by
// 7 becomes F.
juce::juce_wchar shifted (juce::juce_wchar c, juce::juce_wchar first, int range, int shift)
{
    return first + (juce::juce_wchar) (((int) (c - first) + shift) % range);
}
} // namespace

juce::String EncipheredText::plainText()
{
    return juce::String (ProductIdentity::name) + " " + ProductIdentity::version;
}

juce::String EncipheredText::encipher (const juce::String& plain)
{
    const juce::String key (cipherKey);
    juce::String result;
    int k = 0;

    for (auto p = plain.getCharPointer(); ! p.isEmpty(); ++p)
    {
        auto c = *p;
        // A counts as 1, so G shifts by 7, R by 18 and O by 15: "AB 1" becomes "HT 6".
        const auto shift = (int) (key[k % key.length()] - 'A') + 1;

        if (c >= 'A' && c <= 'Z')
            c = shifted (c, 'A', 26, shift);
        else if (c >= 'a' && c <= 'z')
            c = shifted (c, 'a', 26, shift);
        else if (c >= '0' && c <= '9')
            c = shifted (c, '0', 10, shift);
        else
        {
            // The key does not advance here, so spaces and dots use up none of its letters.
            result += c;
            continue;
        }

        result += c;
        ++k;
    }

    return result;
}

juce::Path EncipheredText::outline (const juce::String& text, float height)
{
    juce::GlyphArrangement glyphs;
    // The y given is the baseline, hence one height down.
    glyphs.addLineOfText (FontRegistry::getRegularFont (height), text, 0.0f, height);
    juce::Path path;
    glyphs.createPath (path);
    return path;
}

void EncipheredText::draw (juce::Graphics& g, const juce::Path& outline, juce::Point<float> centre, float width, juce::Colour colour)
{
    const auto bounds = outline.getBounds();

    // An empty outline has no width to divide by.
    if (bounds.isEmpty() || width <= 0.0f)
        return;

    const auto scale = width / bounds.getWidth();
    g.setColour (colour);
    // Centring on the origin must precede the scaling, or the scale would also move the mark.
    g.fillPath (outline, juce::AffineTransform::translation (-bounds.getCentreX(), -bounds.getCentreY()).scaled (scale).translated (centre));
}

#pragma once

#include <juce_graphics/juce_graphics.h>

/** The maker's mark that the microscope carries on the walls of its room and in its overlay:
    the product's name and version, enciphered, so that a picture of the view tells where it
    came from without the text being readable in it.

    The cipher shifts each letter and digit by the matching letter of a fixed key (a Vigenère
    cipher) and keeps everything else. The outline is a path, so that it can be filled on any
    thread; making it takes the fonts, on the message thread.
*/
struct EncipheredText
{
    /** The product's name and version. */
    static juce::String plainText();

    static juce::String encipher (const juce::String& plain);

    /** The text's outline in the registry's regular font, its top left at the origin; empty
        for an empty text.
    */
    static juce::Path outline (const juce::String& text, float height);

    /** Fills the outline, scaled to the given width, centred on a point. */
    static void draw (juce::Graphics&, const juce::Path& outline, juce::Point<float> centre, float width, juce::Colour);
};

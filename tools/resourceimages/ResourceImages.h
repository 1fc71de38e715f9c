#pragma once

#include <juce_graphics/juce_graphics.h>

/** The embedded images of the toolkit, drawn from code so that every build makes the same
    bytes: no fonts, no system state, fixed seeds.
*/
namespace ResourceImages
{
/** An LED strip one cell wide: row 0 the unlit lamp, rows 1 to 5 lit green, red,
    yellow, orange and blue.
*/
juce::Image drawLedStrip (int cellSize);

/** 800 x 800 grey grain that the metal knob turns with its value. */
juce::Image drawKnobNoise();

/** 200 x 200 brushed-metal cap with two light reflections. */
juce::Image drawKnobMetallicHighlight();

/** The turntable's disc and platter pictures, stretched onto flat ellipses when drawn:
    a dark conical sheen (255 x 118), a lighter one and a grooved texture (510 x 236 each),
    and the platter's turned surface (510 x 236); all RGBA.
*/
juce::Image drawDiscConicalGradient();
juce::Image drawDiscConicalGradientBright();
juce::Image drawDiscWritten();
juce::Image drawLathe();

/** Writes every image as PNG into the folder, by its resource file name; false when a
    file cannot be written.
*/
bool writeAll (const juce::File& folder);
} // namespace ResourceImages

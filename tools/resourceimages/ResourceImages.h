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

/** The microscope's room, 512 x 512 each: a plain wall, the wall with a window, the ceiling
    with its lamp, the floor boards.
*/
juce::Image drawRoomWall();
juce::Image drawRoomWindowWall();
juce::Image drawRoomCeiling();
juce::Image drawRoomFloor();

/** How much the room's walls and floor mirror, grey, 512 x 512. */
juce::Image drawWallReflectivity();
juce::Image drawFloorReflectivity();

/** The disc label, 1024 x 1024: the label's circle touches the image edges. */
juce::Image drawLabel();

/** The editor's page artwork at a UI scale (1096 x 664 design pixels, rounded): the lathe
    page's panels and the captions no widget shows, and the inspection page's frames.
*/
juce::Image drawLathePageBackground (float scale);
juce::Image drawInspectionPageBackground (float scale);

/** The editor's three header outlines, drawn filled into boxes of their own proportions:
    the logo (43 x 35), the product name and the line under it.
*/
juce::Path drawLogoOutline();
juce::Path drawNameOutline();
juce::Path drawTaglineOutline();

/** Writes every image into the folder under its resource file name, as PNG or JPEG by its
    extension, and the outlines as JUCE path data (".path"); false when a file cannot be
    written.
*/
bool writeAll (const juce::File& folder);
} // namespace ResourceImages

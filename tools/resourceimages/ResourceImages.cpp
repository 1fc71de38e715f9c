/*
 * Draws the LED strip and the knob textures pixel by pixel or with gradients, and exports them
 * with the pictures and outlines drawn elsewhere in the namespace. Control starts in writeAll,
 * which creates the folder, draws every image, then encodes each one in memory and puts it on disk
 * through a temporary file. The outlines follow the same path without an image encoder. No state
 * is shared between the drawing functions: the two random textures each seed a generator of their
 * own, so their order does not affect the pixels.
 */
#include "ResourceImages.h"

#include <cmath>

namespace ResourceImages
{
namespace
{
    // One unlit cell plus one per entry in ledColours; a new colour needs this count raised with
    // it, because the row number indexes that table.
    constexpr int ledCellCount = 6;
    constexpr juce::uint32 ledColours[] = { 0xff3cff5a, 0xffff3c3c, 0xffffe63c, 0xffff9a2a, 0xff3ca0ff };

    // Paints from back to front: halo, bezel, lens, shine. All sizes are fractions of the cell
    // width, so the lamp keeps its proportions at any cell size.
    void drawLamp (juce::Graphics& g, juce::Rectangle<float> cell, juce::Colour lit, bool isLit)
    {
        const auto centre = cell.getCentre();
        const auto size = cell.getWidth();
        const auto bezel = cell.withSizeKeepingCentre (0.84f * size, 0.84f * size);
        const auto lens = cell.withSizeKeepingCentre (0.62f * size, 0.62f * size);

        if (isLit)
        {
            // The halo reaches zero alpha at half the cell width, so it fades out before the
            // neighbouring rows of the strip.
            g.setGradientFill (juce::ColourGradient (lit.withAlpha (0.55f), centre.x, centre.y, lit.withAlpha (0.0f), centre.x + 0.5f * size, centre.y, true));
            g.fillEllipse (cell);
        }

        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff151515), bezel.getY(), juce::Colour (0xff4c4c4c), bezel.getBottom()));
        g.fillEllipse (bezel);

        const auto inner = isLit ? lit : juce::Colour (0xff3a3a3a);
        // The radial gradient starts up and left of the lens centre and ends at the corner of its
        // box, about 0.85 lens widths away. The rim is at most about 0.64 away, so the darkest
        // stop is never quite reached.
        juce::ColourGradient glass (isLit ? inner.interpolatedWith (juce::Colours::white, 0.7f) : juce::Colour (0xff5a5a5a),
                                    lens.getX() + 0.4f * lens.getWidth(),
                                    lens.getY() + 0.4f * lens.getHeight(),
                                    inner.darker (isLit ? 0.6f : 0.8f),
                                    lens.getRight(),
                                    lens.getBottom(),
                                    true);
        glass.addColour (0.45, inner);
        g.setGradientFill (glass);
        g.fillEllipse (lens);

        const auto shine = lens.reduced (0.22f * lens.getWidth(), 0.3f * lens.getHeight())
                               .translated (-0.08f * lens.getWidth(), -0.18f * lens.getHeight());
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (isLit ? 0.7f : 0.35f), shine.getY(), juce::Colours::white.withAlpha (0.0f), shine.getBottom()));
        g.fillEllipse (shine);
    }

    juce::uint8 toByte (double value)
    {
        // Rounds before clamping, so 0.5 becomes 127.5 and then 128.
        return (juce::uint8) juce::jlimit (0, 255, (int) std::lround (value * 255.0));
    }

    /** Written through a sibling and moved, so a reader never sees half a file. */
    bool writeFile (const juce::File& target, const juce::MemoryOutputStream& data)
    {
        const auto temporary = target.getSiblingFile (target.getFileName() + ".part");
        // A failed write stops before the move, which leaves an existing target as it was.
        return temporary.replaceWithData (data.getData(), data.getDataSize()) && temporary.moveFileTo (target);
    }

    bool encode (const juce::Image& image, bool asJpeg, juce::OutputStream& out)
    {
        if (! asJpeg)
            return juce::PNGImageFormat().writeImageToStream (image, out);

        juce::JPEGImageFormat jpeg;
        jpeg.setQuality (0.9f);
        return jpeg.writeImageToStream (image, out);
    }
} // namespace

juce::Image drawLedStrip (int cellSize)
{
    // Cleared to transparent, since the lamps leave the cell corners unpainted. A cell size of 26
    // gives a 26 x 156 strip.
    juce::Image strip (juce::Image::ARGB, cellSize, cellSize * ledCellCount, true, juce::SoftwareImageType());
    juce::Graphics g (strip);

    for (int row = 0; row < ledCellCount; ++row)
    {
        const auto cell = juce::Rectangle<int> (0, row * cellSize, cellSize, cellSize).toFloat();
        // Row 0 passes an empty colour that drawLamp does not read when unlit; row 1 takes
        // ledColours[0].
        drawLamp (g, cell, row == 0 ? juce::Colour() : juce::Colour (ledColours[row - 1]), row > 0);
    }

    return strip;
}

juce::Image drawKnobNoise()
{
    constexpr int size = 800;
    juce::Image noise (juce::Image::RGB, size, size, false, juce::SoftwareImageType());
    juce::Random random (0x4b6e6f62); // fixed: the grain is part of the product's look
    const juce::Image::BitmapData pixels (noise, juce::Image::BitmapData::writeOnly);

    // The draws are consumed row by row, so swapping the loops would change the picture despite
    // the fixed seed.
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            // The sum of two uniform draws leans towards the middle grey.
            const auto level = (juce::uint8) ((random.nextInt (128) + random.nextInt (128)) + 1);
            // Each draw is 0 to 127, so the level runs from 1 to 255, peaks at 128 and cannot
            // overflow the byte.
            pixels.setPixelColour (x, y, juce::Colour (level, level, level));
        }
    }

    return noise;
}

juce::Image drawKnobMetallicHighlight()
{
    constexpr int size = 200;
    juce::Image cap (juce::Image::RGB, size, size, false, juce::SoftwareImageType());
    const juce::Image::BitmapData pixels (cap, juce::Image::BitmapData::writeOnly);

    // Fine concentric turning marks, one brightness offset per pixel of radius.
    juce::Random random (0x6d65746c);
    // Offsets stay within 0.03 either way, about 8 grey levels. The farthest corner is about 140.7
    // pixels from the centre, so the index stays inside the table.
    double rings[size];

    for (auto& ring : rings)
        ring = (random.nextDouble() - 0.5) * 0.06;

    const auto centre = (size - 1) * 0.5;

    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            const auto dx = x - centre, dy = y - centre;
            // Image y grows downwards, so the upper left lies at -135 degrees; adding 135 degrees
            // below puts the cosine's peak there.
            const auto angle = std::atan2 (dy, dx);
            const auto radius = std::sqrt (dx * dx + dy * dy);

            // Light from the upper left and, weaker, its reflection at the lower right.
            const auto lobe = std::pow (std::abs (std::cos (angle + juce::MathConstants<double>::pi * 0.75)), 8.0);
            // The eighth power loses the sign, so the cosine is taken again to tell the two lights
            // apart: positive on the upper left half, negative on the lower right.
            const auto side = std::cos (angle + juce::MathConstants<double>::pi * 0.75) > 0.0 ? 0.45 : 0.3;
            // The brightest possible value is 0.42 + 0.45 + 0.03 = 0.9, so the highlight does not
            // clip to white.
            const auto level = 0.42 + side * lobe + rings[juce::jmin (size - 1, (int) radius)];

            const auto v = toByte (level);
            pixels.setPixelColour (x, y, juce::Colour (v, v, v));
        }
    }

    return cap;
}

// Stops at the first failure, and files written before it stay in the folder.
bool writeAll (const juce::File& folder)
{
    if (! folder.createDirectory())
        return false;

    // The whole array is drawn before the first file is written, so all images are in memory
    // together.
    const std::pair<const char*, juce::Image> images[] = {
        { "led100.png", drawLedStrip (26) },
        { "led125.png", drawLedStrip (32) },
        { "led150.png", drawLedStrip (39) },
        { "Knob_Noise.png", drawKnobNoise() },
        { "Knob_Metallic_Highlight.png", drawKnobMetallicHighlight() },
        { "discConicalGradient.png", drawDiscConicalGradient() },
        { "discConicalGradientBright.png", drawDiscConicalGradientBright() },
        { "discWritten.png", drawDiscWritten() },
        { "lathe.png", drawLathe() },
        { "side.jpg", drawRoomWall() },
        { "front.jpg", drawRoomWindowWall() },
        { "top.jpg", drawRoomCeiling() },
        { "bottom.jpg", drawRoomFloor() },
        { "refl_side.png", drawWallReflectivity() },
        { "refl_bottom.png", drawFloorReflectivity() },
        { "stickerTexture.png", drawLabel() },
        { "background100.png", drawLathePageBackground (1.0f) },
        { "background125.png", drawLathePageBackground (1.25f) },
        { "background150.png", drawLathePageBackground (1.5f) },
        { "background2100.png", drawInspectionPageBackground (1.0f) },
        { "background2125.png", drawInspectionPageBackground (1.25f) },
        { "background2150.png", drawInspectionPageBackground (1.5f) },
    };

    for (const auto& [name, image] : images)
    {
        juce::MemoryOutputStream encoded;

        // The file name alone picks the format, so renaming an entry to .jpg also makes it lossy.
        if (! encode (image, juce::String (name).endsWith (".jpg"), encoded) || ! writeFile (folder.getChildFile (name), encoded))
            return false;
    }

    const std::pair<const char*, juce::Path> outlines[] = {
        { "logoOutline.path", drawLogoOutline() },
        { "nameOutline.path", drawNameOutline() },
        { "taglineOutline.path", drawTaglineOutline() },
    };

    for (const auto& [name, path] : outlines)
    {
        juce::MemoryOutputStream encoded;
        path.writePathToStream (encoded);

        if (! writeFile (folder.getChildFile (name), encoded))
            return false;
    }

    return true;
}
} // namespace ResourceImages

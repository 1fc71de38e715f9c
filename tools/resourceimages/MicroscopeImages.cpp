#include "ResourceImages.h"

#include <cmath>
#include <functional>

// The microscope's room (a cube map of six faces) and its label. Every face is square and a
// power of two, so each cube map is complete at level 0. Patterns are symmetric about the
// face centre, so the faces read the same whichever way a cube map turns them.
namespace ResourceImages
{
namespace
{
    constexpr int faceSize = 512;
    constexpr int labelSize = 1024;

    juce::uint8 toChannelByte (double value)
    {
        return (juce::uint8) juce::jlimit (0, 255, (int) std::lround (value * 255.0));
    }

    /** 0 at the face centre, 1 at the middle of an edge, about 1.4 in a corner. */
    double radiusAt (int x, int y)
    {
        const auto half = 0.5 * (faceSize - 1);
        const auto dx = (x - half) / half, dy = (y - half) / half;
        return std::sqrt (dx * dx + dy * dy);
    }

    /** Paint with fine grain; brightness falls off towards the corners, as in a lit room. */
    juce::Image drawSurface (juce::Colour paint, double falloff, juce::int64 seed)
    {
        juce::Image face (juce::Image::RGB, faceSize, faceSize, false, juce::SoftwareImageType());
        juce::Random random (seed);
        const juce::Image::BitmapData pixels (face, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < faceSize; ++y)
        {
            for (int x = 0; x < faceSize; ++x)
            {
                const auto light = 1.0 - falloff * juce::jmin (1.0, radiusAt (x, y) / 1.4142);
                const auto grain = (random.nextDouble() - 0.5) * 0.025;
                const auto level = [&] (juce::uint8 channel)
                { return toChannelByte (channel / 255.0 * light + grain); };
                pixels.setPixelColour (x, y, juce::Colour (level (paint.getRed()), level (paint.getGreen()), level (paint.getBlue())));
            }
        }

        return face;
    }

    /** A centred square with a soft edge: 1 inside, 0 outside. */
    double squareAt (int x, int y, double halfSide, double soft)
    {
        const auto half = 0.5 * (faceSize - 1);
        const auto d = juce::jmax (std::abs (x - half), std::abs (y - half)) - halfSide;
        return juce::jlimit (0.0, 1.0, 0.5 - d / soft);
    }

    void blendSquare (juce::Image& face, double halfSide, double soft, juce::Colour colour, double strength)
    {
        const juce::Image::BitmapData pixels (face, juce::Image::BitmapData::readWrite);

        for (int y = 0; y < faceSize; ++y)
            for (int x = 0; x < faceSize; ++x)
                if (const auto amount = squareAt (x, y, halfSide, soft) * strength; amount > 0.0)
                    pixels.setPixelColour (x, y, pixels.getPixelColour (x, y).interpolatedWith (colour, (float) amount));
    }

    juce::Image drawGreyFace (std::function<double (int, int)> level)
    {
        juce::Image face (juce::Image::RGB, faceSize, faceSize, false, juce::SoftwareImageType());
        const juce::Image::BitmapData pixels (face, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < faceSize; ++y)
        {
            for (int x = 0; x < faceSize; ++x)
            {
                const auto v = toChannelByte (level (x, y));
                pixels.setPixelColour (x, y, juce::Colour (v, v, v));
            }
        }

        return face;
    }

    /** Floor boards as a checker of 8 x 8 tiles with thin joints; 1 on a tile, 0 on a joint. */
    double tileAt (int x, int y, bool& dark)
    {
        constexpr int tile = faceSize / 8;
        const auto jointX = juce::jmin (x % tile, tile - 1 - x % tile);
        const auto jointY = juce::jmin (y % tile, tile - 1 - y % tile);
        dark = ((x / tile) + (y / tile)) % 2 == 1;
        return juce::jmin (jointX, jointY) < 2 ? 0.0 : 1.0;
    }
} // namespace

juce::Image drawRoomWall()
{
    return drawSurface (juce::Colour (0xffbdb6aa), 0.35, 0x77616c6c);
}

juce::Image drawRoomWindowWall()
{
    auto face = drawSurface (juce::Colour (0xffbdb6aa), 0.35, 0x77696e64);

    // Daylight through a square window, split by a cross of window bars.
    blendSquare (face, 118.0, 6.0, juce::Colour (0xff5d5750), 1.0);
    blendSquare (face, 104.0, 3.0, juce::Colour (0xfff2f6fa), 1.0);

    const juce::Image::BitmapData pixels (face, juce::Image::BitmapData::readWrite);
    const auto half = 0.5 * (faceSize - 1);

    for (int y = 0; y < faceSize; ++y)
        for (int x = 0; x < faceSize; ++x)
            if (squareAt (x, y, 104.0, 1.0) > 0.5 && (std::abs (x - half) < 5.0 || std::abs (y - half) < 5.0))
                pixels.setPixelColour (x, y, juce::Colour (0xff5d5750));

    return face;
}

juce::Image drawRoomCeiling()
{
    // A bright lamp panel above the disc: the lacquer mirrors it when seen from above.
    auto face = drawSurface (juce::Colour (0xffd4d0c8), 0.45, 0x6365696c);
    blendSquare (face, 150.0, 60.0, juce::Colour (0xfffff6e6), 0.55);
    blendSquare (face, 96.0, 4.0, juce::Colour (0xffffffff), 1.0);
    return face;
}

juce::Image drawRoomFloor()
{
    auto face = drawSurface (juce::Colour (0xff6b5a48), 0.3, 0x666c6f6f);
    const juce::Image::BitmapData pixels (face, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < faceSize; ++y)
    {
        for (int x = 0; x < faceSize; ++x)
        {
            auto dark = false;
            const auto onTile = tileAt (x, y, dark);
            const auto colour = pixels.getPixelColour (x, y);
            pixels.setPixelColour (x, y, onTile == 0.0 ? colour.darker (0.8f) : (dark ? colour.darker (0.15f) : colour));
        }
    }

    return face;
}

juce::Image drawWallReflectivity()
{
    // Matt paint, and glass in the middle: the window on the window wall.
    return drawGreyFace ([] (int x, int y)
                         { return 0.1 + 0.25 * squareAt (x, y, 104.0, 3.0); });
}

juce::Image drawFloorReflectivity()
{
    // Polished boards, dull joints.
    return drawGreyFace ([] (int x, int y)
                         {
                             auto dark = false;
                             return tileAt (x, y, dark) == 0.0 ? 0.04 : 0.3 - 0.1 * juce::jmin (1.0, radiusAt (x, y)); });
}

juce::Image drawLabel()
{
    juce::Image label (juce::Image::RGB, labelSize, labelSize, false, juce::SoftwareImageType());
    juce::Graphics g (label);

    const auto size = (float) labelSize;
    const auto centre = juce::Point<float> (0.5f * size, 0.5f * size);
    const auto circle = [&] (float radiusFraction)
    { return juce::Rectangle<float> (2.0f * radiusFraction * size * 0.5f, 2.0f * radiusFraction * size * 0.5f).withCentre (centre); };

    const juce::Colour paper (0xfff1e7d2), ink (0xff7d1d2a), gold (0xffc89b3c), dark (0xff2a2622);

    // The image edge is the label edge: the corners lie outside the label and are never seen.
    g.fillAll (ink);
    g.setColour (paper);
    g.fillEllipse (circle (0.97f));

    // An outer band in the label colour between two gold lines.
    g.setColour (ink);
    g.fillEllipse (circle (0.9f));
    g.setColour (paper);
    g.fillEllipse (circle (0.78f));

    for (const auto radius : { 0.92f, 0.76f })
    {
        g.setColour (gold);
        g.drawEllipse (circle (radius), 5.0f);
    }

    // The emblem above the centre: a stylus over three groove arcs.
    g.setColour (ink);

    for (int i = 0; i < 3; ++i)
    {
        const auto radius = (0.56f - 0.06f * (float) i) * 0.5f * size;
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, -0.75f, 0.75f, true);
        g.strokePath (arc, juce::PathStrokeType (10.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    juce::Path stylus;
    stylus.addTriangle (centre.x - 34.0f, centre.y - 0.5f * 0.72f * size, centre.x + 34.0f, centre.y - 0.5f * 0.72f * size, centre.x, centre.y - 0.5f * 0.5f * size);
    g.fillPath (stylus);

    // Below the centre, two plain bars where a printed label would carry its titles.
    g.setColour (ink.withAlpha (0.8f));
    g.fillRoundedRectangle (juce::Rectangle<float> (0.42f * size, 0.035f * size).withCentre (centre.translated (0.0f, 0.2f * size)), 12.0f);
    g.fillRoundedRectangle (juce::Rectangle<float> (0.28f * size, 0.025f * size).withCentre (centre.translated (0.0f, 0.27f * size)), 10.0f);

    // The spindle hole.
    g.setColour (gold);
    g.fillEllipse (circle (0.1f));
    g.setColour (dark);
    g.fillEllipse (circle (0.072f));

    return label;
}
} // namespace ResourceImages

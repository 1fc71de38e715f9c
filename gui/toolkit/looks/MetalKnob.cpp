/*
 * Paints the knob from back to front, each layer covering part of the one before: shadows, rim,
 * ridges and pointer, cap, centre, texture, grain. The box is first reduced to a square and then
 * to the diameter m at (ox, oy), from which nearly all later sizes are taken. The slider's value
 * becomes one angle u, which turns the ridges, pointer, cap and grain, while the gradients stay
 * put so that the light keeps coming from the top left. The size class supplies the counts and
 * proportions that vary with the nominal width.
 */
#include "gui/toolkit/looks/MetalKnob.h"

#include "BinaryData.h"
#include "gui/toolkit/sliders/RotaryScale.h"

namespace
{
constexpr MetalKnobClass knobClasses[] = {
    { 0, 43, 13, 0.042f, 0.25439408f, 0.26746574f },
    { 1, 63, 17, 0.028f, 0.23913044f, 0.2514178f },
    { 2, 71, 21, 0.028f, 0.22774328f, 0.23944552f },
    { 3, 83, 17, 0.028f, 0.22774328f, 0.23944552f },
};

constexpr float ridgeInnerProportion = 0.4f;
constexpr float noiseOpacity = 0.14f;

// Diameters such as m - 2 x scale turn negative on a very small knob, so they are limited to 0
// here.
void fillCircle (juce::Graphics& g, float x, float y, float diameter)
{
    const auto d = juce::jmax (0.0f, diameter);
    g.fillEllipse (x, y, d, d);
}

// Beyond a and b JUCE holds the end colours, so a gradient may stop short of the shape it fills.
juce::ColourGradient linear (juce::uint32 from, juce::Point<float> a, juce::uint32 to, juce::Point<float> b)
{
    return juce::ColourGradient (juce::Colour (from), a, juce::Colour (to), b, false);
}

// The cache saves decoding the image again on each repaint while it still holds it.
juce::Image resourceImage (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}
} // namespace

// Dividing by scale keeps the class the same at each UI size: 100 pixels at scale 1.25 are 80
// nominal and give class 2. A width on a limit goes to the larger class, so 67 gives class 1. The
// scale must be above 0.
MetalKnobClass getMetalKnobClass (int width, float scale) noexcept
{
    const auto nominal = (float) width / scale;
    return knobClasses[nominal < 67.0f ? 0 : (nominal < 77.0f ? 1 : (nominal < 88.0f ? 2 : 3))];
}

void drawMetalKnob (juce::Graphics& g, int x, int y, int width, int height, int maximumDiameter, juce::Slider& slider, float scale)
{
    const auto knobClass = getMetalKnobClass (width, scale);
    const auto s = scale;

    auto size = juce::jmin (width, height);
    auto x0 = x;

    // Only x is centred; y stays, which keeps the knob at the top of a tall box. A box of 101 x 80
    // moves it by (int) 10.75 = 10.
    if (width > height)
        x0 = x + (int) (((float) width + 0.5f - (float) height) * 0.5f);

    // The square shrinks about its horizontal middle, with a half pixel rounded up: from 80 to 65
    // moves x0 by 8.
    if (maximumDiameter > 0 && maximumDiameter < size)
    {
        x0 += (int) ((float) (size - maximumDiameter) * 0.5f + 0.5f);
        size = maximumDiameter;
    }

    // The margin is the same on both sides: a size of 66 at scale 1 gives an inset of 5, m = 54
    // and ox = x0 + 6, which leaves 6 on the right as well.
    const auto inset = (float) size / 13.2f;
    const auto m = juce::jmax (0.0f, juce::jmax (0.0f, (float) size - 2.0f * s) - 2.0f * inset);
    const auto ox = (float) x0 + s + inset, oy = (float) y + s + inset;
    const juce::Point<float> corner (ox, oy), centre (ox + m * 0.5f, oy + m * 0.5f);

    const auto proportion = RotaryScale::proportionOf (slider.getValue(), slider.getMinimum(), slider.getMaximum());
    const auto u = RotaryScale::radiansFor (proportion);

    // Shadows.
    g.setColour (juce::Colour (0x10000000));
    // A faint halo one scaled pixel wide all round; the three darker discs after it are shifted to
    // the lower right and add up where they overlap.
    fillCircle (g, ox - s, oy - s, m + 2.0f * s);
    g.setColour (juce::Colour (0x25000000));
    fillCircle (g, ox + 3.0f * s, oy + 3.0f * s, m - 2.0f * s);
    fillCircle (g, ox + s, oy + s, m + 2.0f * s);
    fillCircle (g, ox + s, oy + s, m);

    // Rim.
    g.setGradientFill (linear (0xff080808, corner, 0xffa0a0a0, corner + juce::Point<float> (0.6f * m, 0.6f * m)));
    fillCircle (g, ox, oy, m);
    g.setGradientFill (linear (0xff1e1e1e, corner, 0xffcacaca, centre));
    // Shifting by half of what the diameter loses keeps the rim discs concentric, here and in the
    // next one.
    fillCircle (g, ox + 0.5f * s, oy + 0.5f * s, m - s);

    auto rimShade = linear (0xff262626, corner, 0xff7e7e7e, corner + juce::Point<float> (m, m));
    // The same colour at 0 and 0.5 keeps the upper left half flat; the shade then dips to its
    // darkest at 0.8 and lightens towards the lower right edge.
    rimShade.addColour (0.5, juce::Colour (0xff262626));
    rimShade.addColour (0.8, juce::Colour (0xff060606));
    g.setGradientFill (rimShade);
    fillCircle (g, ox + 1.2f * s, oy + 1.2f * s, m - 2.4f * s);

    // Grip ridges and pointer turn with the value.
    const juce::Rectangle<float> ring (ox + 1.5f * s, oy + 1.5f * s, juce::jmax (0.0f, m - 3.0f * s), juce::jmax (0.0f, m - 3.0f * s));
    // With 43 ridges the pitch is about 8.4 degrees, and each ridge fills the part from 0.24 to
    // 0.6 of it, about 3 degrees.
    const auto pitch = juce::MathConstants<float>::twoPi / (float) knobClass.ridges;

    juce::Path ridges;

    for (int i = 0; i < knobClass.ridges; ++i)
        ridges.addPieSegment (ring, u + (float) i * pitch + 0.24f * pitch, u + (float) i * pitch + 0.6f * pitch, ridgeInnerProportion);

    g.setGradientFill (linear (0x84000000, ring.getTopLeft(), 0x84101010, ring.getBottomRight()));
    g.fillPath (ridges);

    juce::Path pointer;
    // Angles run clockwise from 12 o'clock, as u does, so the pointer is centred on the value. Its
    // inner end, like that of the ridges, lies under the cap, which has to be painted later to
    // hide it.
    pointer.addPieSegment (ring, u - knobClass.pointerHalfWidthRadians, u + knobClass.pointerHalfWidthRadians, ridgeInnerProportion);
    g.setColour (juce::Colour (0xffffffff));
    g.fillPath (pointer);

    // Scalloped cap: stars turned by the value, lit from the top left.
    const auto radius = m * 0.5f;
    // The square at (sx, sy) with side D encloses the cap for the gradients: m = 100 gives d =
    // 18.9 and D = 62.2, centred because 2 x 18.9 + 62.2 = 100.
    const auto d = m * 0.378f * 0.5f;
    const auto D = 0.622f * m;
    const auto sx = ox + d, sy = oy + d;
    // The star is built about the origin, so it must be rotated before it is moved to the centre;
    // the other order would swing it around the context's origin.
    const auto place = juce::AffineTransform::rotation (u).translated (centre);

    const auto star = [&] (float innerRadius, float outerRadius)
    {
        juce::Path path;
        path.addStar ({}, knobClass.capPoints, innerRadius, outerRadius, 0.0f);
        path.applyTransform (place);
        return path;
    };

    const auto capStar = star (0.605f * radius, 0.64f * radius);
    g.setColour (juce::Colour (0x25000000));
    g.fillPath (capStar, juce::AffineTransform::translation (s, s));
    g.fillPath (capStar, juce::AffineTransform::translation (3.0f * s, 3.0f * s));

    g.setGradientFill (linear (0xff101010, { sx, sy }, 0xff999999, { 0.8f * (sx + D), 0.8f * (sy + D) }));
    g.fillPath (capStar);
    g.setGradientFill (linear (0x00ffffff, { sx, sy }, 0xffffffff, { (sx + D) * 0.5f, (sy + D) * 0.5f }));
    g.fillPath (capStar);

    // From here each star's outer radius is smaller than the inner radius of the one before
    // (0.6016 against 0.605 of the knob's radius, then 0.589 against 0.599), so an unbroken edge
    // of the larger star stays visible as a bevel.
    g.setGradientFill (linear (0xffdddddd, { sx, sy }, 0xff222222, { 0.9f * (sx + D * 0.5f), 0.9f * (sy + D * 0.5f) }));
    g.fillPath (star (0.605f * radius * 0.99f, 0.64f * radius * 0.94f));

    g.setGradientFill (linear (0xff303030, { sx + 0.45f * D, sy + 0.45f * D }, 0xff292929, { sx + D, sy + D }));
    g.fillPath (star (0.605f * radius * 0.92f * 1.02f, 0.64f * radius * 0.92f));

    g.setGradientFill (linear (0x99141414, { sx + 0.6f * D, sy + 0.65f * D }, 0x99ffffff, { sx + D, sy + D }));
    g.fillPath (star (0.605f * radius * 0.92f * 1.01f * 0.935f, 0.64f * radius * 0.92f * 0.935f));

    // Centre.
    const auto k1 = knobClass.centreInset * m, k2 = knobClass.textureInset * m;
    // This disc is slightly larger than the grey one that follows and leaves a thin graded ring:
    // in class 0 with m = 100 they measure about 49.1 and 46.5.
    g.setGradientFill (linear (0xff000000, { sx, sy }, 0xffb3b3b3, { sx + D, sy + D }));
    fillCircle (g, ox + k1, oy + k1, m - 2.0f * k1);

    const auto v = juce::jmax (0.0f, m - 2.0f * k2);
    // The opaque colour also sets the opacity at which the texture below is drawn.
    g.setColour (juce::Colour (0xff808080));
    fillCircle (g, ox + k2, oy + k2, v);

    // The cap texture: the middle of the highlight image, a little larger than the centre.
    {
        // The image is drawn as a square, so it is clipped to the disc; the saved state lifts that
        // clip again before the grain.
        const juce::Graphics::ScopedSaveState state (g);
        juce::Path centreDisc;
        centreDisc.addEllipse (ox + k2, oy + k2, v, v);
        g.reduceClipRegion (centreDisc);

        const auto highlight = resourceImage (BinaryData::Knob_Metallic_Highlight_png, BinaryData::Knob_Metallic_Highlight_pngSize);
        // Takes a centred square of v pixels from the image, or its full width from corner 0 when
        // v is larger. The image width serves both axes.
        const auto source = juce::jmin ((int) v, highlight.getWidth());
        const auto sourceCorner = juce::jmax (0, (int) (((float) highlight.getWidth() - v) * 0.5f));
        g.drawImage (highlight,
                     (int) (ox + k2 - 3.0f * s),
                     (int) (oy + k2 - 3.0f * s),
                     (int) (v + 6.0f * s),
                     (int) (v + 6.0f * s),
                     sourceCorner,
                     sourceCorner,
                     source,
                     source);
    }

    // The grain, unscaled, turning with the value about the knob's centre.
    {
        const juce::Graphics::ScopedSaveState state (g);
        juce::Path knobDisc;
        knobDisc.addEllipse (ox, oy, m, m);
        g.reduceClipRegion (knobDisc);
        // Set inside the saved state, so neither the faint opacity nor the clip reaches what the
        // caller draws next.
        g.setOpacity (noiseOpacity);

        const auto noise = resourceImage (BinaryData::Knob_Noise_png, BinaryData::Knob_Noise_pngSize);
        const auto grain = (int) (10.0f * s + m);
        g.drawImageTransformed (noise.getClippedImage ({ 0, 0, grain, grain }), juce::AffineTransform::rotation (u, centre.x, centre.y));
    }
}

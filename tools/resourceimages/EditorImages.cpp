#include "ResourceImages.h"

#include <cmath>
#include <map>

namespace ResourceImages
{
namespace
{
    constexpr float floatPi = juce::MathConstants<float>::pi;

    // Design units: the page at scale 1.0, 1096 x 664 below the toolbar.
    constexpr int pageWidth = 1096, pageHeight = 664;

    /** Capital letters drawn as centre lines one unit high, stroked into outlines: the
        artwork needs no font, so every machine draws the same pixels.
    */
    struct Glyph
    {
        float width;
        juce::Path strokes;
        bool dot = false; // a filled full stop instead of strokes
    };

    juce::Path lines (std::initializer_list<juce::Point<float>> points)
    {
        juce::Path path;
        auto first = true;

        for (const auto& p : points)
        {
            if (first)
                path.startNewSubPath (p);
            else
                path.lineTo (p);

            first = false;
        }

        return path;
    }

    juce::Path arc (float cx, float cy, float rx, float ry, float from, float to)
    {
        juce::Path path;
        path.addCentredArc (cx, cy, rx, ry, 0.0f, from, to, true);
        return path;
    }

    juce::Path join (std::initializer_list<juce::Path> parts)
    {
        juce::Path path;

        for (const auto& part : parts)
            path.addPath (part);

        return path;
    }

    /** The bowl of P and R: out from the stem, round and back at mid height. */
    juce::Path bowl()
    {
        juce::Path path;
        path.startNewSubPath (0.0f, 1.0f);
        path.lineTo (0.0f, 0.0f);
        path.lineTo (0.33f, 0.0f);
        path.cubicTo (0.62f, 0.0f, 0.62f, 0.52f, 0.33f, 0.52f);
        path.lineTo (0.0f, 0.52f);
        return path;
    }

    Glyph glyphFor (juce::juce_wchar c)
    {
        switch (c)
        {
            case 'A':
                return { 0.7f, join ({ lines ({ { 0.0f, 1.0f }, { 0.35f, 0.0f }, { 0.7f, 1.0f } }), lines ({ { 0.13f, 0.64f }, { 0.57f, 0.64f } }) }) };
            case 'C':
                return { 0.64f, arc (0.37f, 0.5f, 0.37f, 0.5f, 0.72f * floatPi, 2.28f * floatPi) };
            case 'D':
            {
                juce::Path path;
                path.startNewSubPath (0.0f, 0.0f);
                path.lineTo (0.28f, 0.0f);
                path.cubicTo (0.72f, 0.0f, 0.72f, 1.0f, 0.28f, 1.0f);
                path.lineTo (0.0f, 1.0f);
                path.closeSubPath();
                return { 0.62f, path };
            }
            case 'E':
                return { 0.54f, join ({ lines ({ { 0.54f, 0.0f }, { 0.0f, 0.0f }, { 0.0f, 1.0f }, { 0.54f, 1.0f } }), lines ({ { 0.0f, 0.5f }, { 0.44f, 0.5f } }) }) };
            case 'G':
                return { 0.72f, join ({ arc (0.37f, 0.5f, 0.37f, 0.5f, 0.5f * floatPi, 2.28f * floatPi), lines ({ { 0.4f, 0.52f }, { 0.74f, 0.52f } }) }) };
            case 'H':
                return { 0.6f, join ({ lines ({ { 0.0f, 0.0f }, { 0.0f, 1.0f } }), lines ({ { 0.6f, 0.0f }, { 0.6f, 1.0f } }), lines ({ { 0.0f, 0.5f }, { 0.6f, 0.5f } }) }) };
            case 'I':
                return { 0.0f, lines ({ { 0.0f, 0.0f }, { 0.0f, 1.0f } }) };
            case 'L':
                return { 0.5f, lines ({ { 0.0f, 0.0f }, { 0.0f, 1.0f }, { 0.5f, 1.0f } }) };
            case 'N':
                return { 0.62f, lines ({ { 0.0f, 1.0f }, { 0.0f, 0.0f }, { 0.62f, 1.0f }, { 0.62f, 0.0f } }) };
            case 'O':
            {
                juce::Path path;
                path.addEllipse (0.0f, 0.0f, 0.76f, 1.0f);
                return { 0.76f, path };
            }
            case 'P':
                return { 0.55f, bowl() };
            case 'Q':
            {
                juce::Path path;
                path.addEllipse (0.0f, 0.0f, 0.76f, 1.0f);
                path.addPath (lines ({ { 0.46f, 0.72f }, { 0.8f, 1.04f } }));
                return { 0.8f, path };
            }
            case 'R':
                return { 0.6f, join ({ bowl(), lines ({ { 0.3f, 0.52f }, { 0.6f, 1.0f } }) }) };
            case 'S':
            {
                juce::Path path;
                path.startNewSubPath (0.56f, 0.13f);
                path.cubicTo (0.48f, 0.03f, 0.38f, 0.0f, 0.28f, 0.0f);
                path.cubicTo (0.12f, 0.0f, 0.02f, 0.1f, 0.02f, 0.25f);
                path.cubicTo (0.02f, 0.42f, 0.18f, 0.46f, 0.3f, 0.5f);
                path.cubicTo (0.44f, 0.54f, 0.6f, 0.58f, 0.6f, 0.76f);
                path.cubicTo (0.6f, 0.91f, 0.47f, 1.0f, 0.3f, 1.0f);
                path.cubicTo (0.17f, 1.0f, 0.06f, 0.96f, 0.0f, 0.86f);
                return { 0.6f, path };
            }
            case 'T':
                return { 0.62f, join ({ lines ({ { 0.0f, 0.0f }, { 0.62f, 0.0f } }), lines ({ { 0.31f, 0.0f }, { 0.31f, 1.0f } }) }) };
            case 'U':
            {
                juce::Path path;
                path.startNewSubPath (0.0f, 0.0f);
                path.lineTo (0.0f, 0.68f);
                path.cubicTo (0.0f, 1.04f, 0.62f, 1.04f, 0.62f, 0.68f);
                path.lineTo (0.62f, 0.0f);
                return { 0.62f, path };
            }
            case 'V':
                return { 0.68f, lines ({ { 0.0f, 0.0f }, { 0.34f, 1.0f }, { 0.68f, 0.0f } }) };
            case '.':
                return { 0.0f, {}, true };
            default:
                return { 0.36f, {} }; // a blank, and anything the artwork never writes
        }
    }

    /** The outline of a line of capitals with its cap height at `height`, the left end at
        (x, top), strokes `weight` of the height thick and `spacing` of the height between
        letters.
    */
    juce::Path lettering (const juce::String& text, float x, float top, float height, float weight, float spacing = 0.22f)
    {
        const auto thickness = weight * height;
        const juce::PathStrokeType stroke (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::square);
        const auto tracking = spacing * height + thickness;
        juce::Path outline;

        for (const auto c : text)
        {
            const auto glyph = glyphFor (c);
            const auto place = juce::AffineTransform::scale (height).translated (x + 0.5f * thickness, top);

            if (glyph.dot)
            {
                outline.addEllipse (x, top + height - thickness * 1.2f, thickness * 1.2f, thickness * 1.2f);
                x += thickness * 1.2f + tracking;
                continue;
            }

            if (! glyph.strokes.isEmpty())
            {
                juce::Path stroked;
                // Curves are flattened finely: the outlines are drawn much larger than designed.
                stroke.createStrokedPath (stroked, glyph.strokes, place, 8.0f);
                outline.addPath (stroked);
            }

            x += glyph.width * height + tracking;
        }

        outline.setUsingNonZeroWinding (true);
        return outline;
    }

    /** The page in pixels at one scale: design rectangles are multiplied out, unrounded. */
    struct Page
    {
        explicit Page (float s)
            : scale (s)
            , image (juce::Image::RGB, (int) std::floor ((float) pageWidth * s + 0.5f), (int) std::floor ((float) pageHeight * s + 0.5f), true, juce::SoftwareImageType())
            , g (image)
        {
        }

        juce::Rectangle<float> area (float x, float y, float w, float h) const
        {
            return { x * scale, y * scale, w * scale, h * scale };
        }

        float scale;
        juce::Image image;
        juce::Graphics g;
    };

    void fillGround (Page& page)
    {
        const auto height = (float) page.image.getHeight();
        page.g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff1a1b1e), 0.0f, juce::Colour (0xff101113), height));
        page.g.fillAll();
    }

    /** A raised panel: a soft gradient, a lighter top edge and a dark rim. */
    void panel (Page& page, float x, float y, float w, float h)
    {
        auto& g = page.g;
        const auto s = page.scale;
        const auto bounds = page.area (x, y, w, h);
        const auto corner = 5.0f * s;

        g.setColour (juce::Colour (0x66000000));
        g.fillRoundedRectangle (bounds.translated (0.0f, 2.0f * s).expanded (1.0f * s), corner);

        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff27292d), bounds.getY(), juce::Colour (0xff1d1e21), bounds.getBottom()));
        g.fillRoundedRectangle (bounds, corner);

        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff45484e), bounds.getY(), juce::Colour (0xff2a2c30), bounds.getBottom()));
        g.drawRoundedRectangle (bounds.reduced (0.5f * s), corner, 1.0f * s);
    }

    /** A sunken frame for views that draw their own content. */
    void recess (Page& page, float x, float y, float w, float h)
    {
        auto& g = page.g;
        const auto s = page.scale;
        const auto bounds = page.area (x, y, w, h);

        g.setColour (juce::Colour (0xff0a0a0b));
        g.fillRoundedRectangle (bounds, 3.0f * s);
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff050506), bounds.getY(), juce::Colour (0xff34373c), bounds.getBottom()));
        g.drawRoundedRectangle (bounds.reduced (0.5f * s), 3.0f * s, 1.0f * s);
    }

    void divider (Page& page, float x1, float y1, float x2, float y2)
    {
        const auto s = page.scale;
        page.g.setColour (juce::Colour (0xff121315));
        page.g.drawLine (x1 * s, y1 * s, x2 * s, y2 * s, 1.0f * s);
        page.g.setColour (juce::Colour (0xff33363b));
        page.g.drawLine (x1 * s + (x1 == x2 ? s : 0.0f), y1 * s + (y1 == y2 ? s : 0.0f), x2 * s + (x1 == x2 ? s : 0.0f), y2 * s + (y1 == y2 ? s : 0.0f), 1.0f * s);
    }

    /** A caption in the artwork's own capitals, left-aligned or centred on x. */
    void caption (Page& page, const juce::String& text, float x, float top, float height, juce::Colour colour, bool centred = false)
    {
        const auto s = page.scale;
        auto path = lettering (text, 0.0f, top * s, height * s, 0.17f);
        const auto width = path.getBounds().getWidth();
        path.applyTransform (juce::AffineTransform::translation (centred ? x * s - 0.5f * width : x * s, 0.0f));
        page.g.setColour (colour);
        page.g.fillPath (path);
    }

    void header (Page& page)
    {
        const auto band = page.area (0.0f, 0.0f, (float) pageWidth, 68.0f);
        page.g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff222428), band.getY(), juce::Colour (0xff17181a), band.getBottom()));
        page.g.fillRect (band);
        divider (page, 0.0f, 68.0f, (float) pageWidth, 68.0f);
    }
} // namespace

juce::Image drawLathePageBackground (float scale)
{
    Page page (scale);
    fillGround (page);
    header (page);

    // Transport and side times; the turntable's bay.
    panel (page, 8.0f, 72.0f, 530.0f, 122.0f);
    panel (page, 578.0f, 72.0f, 510.0f, 122.0f);

    // Preprocessors with their three filter columns over the response graph.
    caption (page, "PREPROCESSORS", 16.0f, 198.5f, 8.0f, juce::Colour (0xff848484));
    panel (page, 8.0f, 210.0f, 480.0f, 450.0f);
    divider (page, 166.0f, 262.0f, 166.0f, 420.0f);
    divider (page, 321.0f, 262.0f, 321.0f, 420.0f);
    divider (page, 16.0f, 427.0f, 480.0f, 427.0f);

    // The cut: input trim, level, width; the overshoot lamp's caption under it.
    panel (page, 492.0f, 210.0f, 120.0f, 450.0f);
    caption (page, "OUTP.", 590.0f, 251.0f, 6.0f, juce::Colour (0xff848484), true);
    caption (page, "OVER", 590.0f, 260.0f, 6.0f, juce::Colour (0xff848484), true);
    divider (page, 500.0f, 270.0f, 604.0f, 270.0f);

    // The lathe with its meters, then the monitor column.
    panel (page, 616.0f, 210.0f, 384.0f, 450.0f);
    panel (page, 1004.0f, 210.0f, 86.0f, 450.0f);

    return page.image;
}

juce::Image drawInspectionPageBackground (float scale)
{
    Page page (scale);
    fillGround (page);

    recess (page, 4.0f, 3.0f, 554.0f, 485.0f); // the microscope
    panel (page, 562.0f, 2.0f, 102.0f, 486.0f); // its view controls
    panel (page, 676.0f, 2.0f, 416.0f, 486.0f); // title, sides, statistics, cutter
    panel (page, 2.0f, 491.0f, 1092.0f, 30.0f); // transport of the captured groove
    recess (page, 3.0f, 523.0f, 1090.0f, 110.0f); // the waveform

    return page.image;
}

juce::Path drawLogoOutline()
{
    // A lacquer disc seen from above, its rim, grooves and label as rings, and the cutting
    // stylus coming in from the upper right. The rings are pairs of circles filled even-odd,
    // so they stay true curves at any size; nothing overlaps.
    juce::Path logo;
    const auto ring = [&logo] (float radius, float width)
    {
        for (const auto r : { radius + 0.5f * width, radius - 0.5f * width })
            logo.addEllipse (17.5f - r, 17.5f - r, 2.0f * r, 2.0f * r);
    };

    ring (16.5f, 2.0f);
    ring (13.5f, 1.0f);
    ring (11.0f, 1.0f);
    ring (8.5f, 1.0f);
    ring (3.75f, 3.5f); // the label round the spindle hole

    logo.startNewSubPath (43.0f, 0.0f);
    logo.lineTo (43.0f, 3.5f);
    logo.lineTo (32.0f, 5.5f);
    logo.lineTo (31.0f, 4.0f);
    logo.closeSubPath();
    logo.setUsingNonZeroWinding (false);
    return logo;
}

juce::Path drawNameOutline()
{
    return lettering ("QVN CORVANTA", 0.0f, 0.0f, 10.0f, 0.2f);
}

juce::Path drawTaglineOutline()
{
    // Spaced out to run as wide as the name above it.
    return lettering ("DISC CUTTING LATHE", 0.0f, 0.0f, 10.0f, 0.12f, 0.54f);
}
} // namespace ResourceImages

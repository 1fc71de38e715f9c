/*
 * Draws the logarithmic grid and its labels, and holds the two mappings from frequency and
 * distance to pixels. paint() works from the stored scale, unit system and label cover; each
 * setter stores its value and repaints, which also renews the cached image. The cover is turned
 * into rows of pixels that are clipped away while the frequency labels are drawn, and only then.
 */
#include "gui/editor/frequency/FrequencyMagnitudeBackground.h"

#include "gui/toolkit/fonts/FontRegistry.h"

#include <charconv>
#include <cmath>

namespace
{
constexpr juce::uint32 plotColour = 0xff222222;
constexpr juce::uint32 gridLineColour = 0xff303030;
constexpr juce::uint32 decadeLineColour = 0xff404040;
constexpr juce::uint32 textColour = 0xffd0d0d0;

constexpr double micrometresPerMil = 25.4;
const double labelledFrequencies[] = { 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 };
const double gridDistances[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 200, 500 }; // µm
const double labelledDistances[] = { 1, 2, 5, 10, 20, 50, 100, 200, 500 }; // µm

/** A number with up to six significant digits and no trailing zeros, in any locale. */
juce::String shortNumber (double value)
{
    // to_chars writes no terminating zero, so the string is built from the length between the
    // buffer's start and the returned end.
    char text[32];
    const auto result = std::to_chars (text, text + sizeof (text), value, std::chars_format::general, 6);
    return result.ec == std::errc() ? juce::String (text, (size_t) (result.ptr - text)) : juce::String();
}

juce::String frequencyLabel (double hz)
{
    return hz < 1000.0 ? shortNumber (hz) : juce::String ((int) (hz / 1000.0 + 0.5)) + "k";
}

/** The pixels whose centres lie inside a rounded rectangle, row by row. */
juce::RectangleList<int> pixelsInside (juce::Rectangle<float> area, float corner)
{
    juce::RectangleList<int> pixels;
    // A corner larger than half a side would make opposite arcs overlap, so it is limited to that.
    corner = juce::jmin (corner, area.getWidth() * 0.5f, area.getHeight() * 0.5f);

    for (auto y = (int) std::floor (area.getY()); (float) y < area.getBottom(); ++y)
    {
        const auto centreY = (float) y + 0.5f;

        // A row counts only if its centre lies inside, so a box starting at a fraction of a pixel
        // may lose its first row. An empty area yields no rows, and then nothing is clipped.
        if (centreY < area.getY() || centreY >= area.getBottom())
            continue;

        // How far the row's centre reaches into the top or bottom corner band, 0 between them. For
        // a 40 x 20 area at the origin with corner 5, the first row has dy 4.5 and inset about
        // 2.82, which leaves pixels 3 to 36; middle rows keep 0 to 39.
        const auto dy = juce::jmax (0.0f, area.getY() + corner - centreY, centreY - (area.getBottom() - corner));
        const auto inset = corner - std::sqrt (juce::jmax (0.0f, corner * corner - dy * dy));
        const auto left = (int) std::ceil (area.getX() + inset - 0.5f);
        const auto right = (int) std::floor (area.getRight() - inset - 0.5f);

        if (right >= left)
            pixels.addWithoutMerging ({ left, y, right - left + 1, 1 });
    }

    return pixels;
}
} // namespace

FrequencyMagnitudeBackground::FrequencyMagnitudeBackground()
{
    setBufferedToImage (true);
    setInterceptsMouseClicks (false, false);
}

void FrequencyMagnitudeBackground::setScale (float newScale)
{
    scale = newScale;
    repaint();
}

void FrequencyMagnitudeBackground::setImperial (bool shouldBeImperial)
{
    imperial = shouldBeImperial;
    repaint();
}

void FrequencyMagnitudeBackground::setLabelCover (juce::Rectangle<float> area, float cornerRadius)
{
    // The legend calls this on every drag step, even when its box stays put. Returning early
    // spares redrawing the cached grid.
    if (area == labelCover && cornerRadius == labelCoverCorner)
        return;

    labelCover = area;
    labelCoverCorner = cornerRadius;
    repaint();
}

double FrequencyMagnitudeBackground::xOfFrequency (double hz, double width) noexcept
{
    // Gives 0 at 15 Hz and the full width at 30 kHz; 1000 Hz in a width of 400 lies at about 221.
    // The frequency must be above 0 for the logarithm.
    return width * (std::log (hz) - std::log (minFrequency)) / (std::log (maxFrequency) - std::log (minFrequency));
}

double FrequencyMagnitudeBackground::heightOfDistance (double metres, double height) noexcept
{
    // Gives 0 at 1 µm and the full height at 500 µm; 50 µm in a height of 300 lies about 189 above
    // the bottom. The distance must be above 0.
    return height * (std::log10 (metres) - std::log10 (minDistance)) / (std::log10 (maxDistance) - std::log10 (minDistance));
}

void FrequencyMagnitudeBackground::paint (juce::Graphics& g)
{
    const auto s = scale;
    // FrequencyMagnitudeDisplay::resized() places the curves with the same 36.5 and 12.5 factors.
    // Change them together, or the curves shift against the grid.
    const auto x0 = (int) (36.5f * s), y0 = (int) (12.5f * s);
    const auto w = getWidth() - x0;
    const auto h = getHeight() - (int) (38.5f * s);
    const auto bottom = y0 + h;
    const auto gap = (int) (2.5f * s);

    g.setColour (juce::Colour (plotColour));
    g.fillRoundedRectangle ((float) (x0 - gap), (float) (y0 - gap), (float) juce::jmax (0, w + 2 * gap), (float) juce::jmax (0, h + 2 * gap), 2.0f * s);

    g.setFont (FontRegistry::getBoldFont (15.0f * s));
    g.setColour (juce::Colour (textColour));

    {
        // Limits the clipping to the frequency labels. Without the restore at the end of this
        // block, the grid lines would be missing under the cover too.
        const juce::Graphics::ScopedSaveState uncovered (g);

        for (const auto& pixels : pixelsInside (labelCover, labelCoverCorner))
            g.excludeClipRegion (pixels);

        for (const auto hz : labelledFrequencies)
        {
            const auto px = (float) (int) xOfFrequency (hz, w) - 0.5f;
            g.drawText (frequencyLabel (hz), juce::Rectangle<float> ((float) x0 + px - (float) (int) (19.5f * s), (float) (bottom + (int) (2.5f * s)), (float) (int) (40.5f * s), (float) (int) (22.5f * s)), juce::Justification::centred, true);
        }
    }

    // Imperial lines lie at whole and tenth mils, labelled in mil.
    const auto unit = imperial ? micrometresPerMil / 10.0 : 1.0;
    // In imperial, one step of the tables is a tenth of a mil, 2.54 µm: entry 10 is drawn at 25.4
    // µm and labelled "1".
    const auto labelFactor = imperial ? 0.1 : 1.0;

    g.setColour (juce::Colour (gridLineColour));

    for (const auto d : gridDistances)
    {
        // The half pixel puts the one-pixel line on a pixel's centre, so it stays sharp instead of
        // spreading over two rows.
        const auto y = (float) bottom - ((float) (int) heightOfDistance (d * unit * 1.0e-6, h) - 0.5f);
        g.drawLine ((float) (x0 + 1), y, (float) (x0 + w - 2), y);
    }

    g.setColour (juce::Colour (textColour));

    for (const auto d : labelledDistances)
    {
        const auto top = bottom - (int) (10.5f * s) - (int) (heightOfDistance (d * unit * 1.0e-6, h) - 0.5);
        g.drawText (shortNumber (d * labelFactor), juce::Rectangle<float> ((float) (x0 - (int) (36.0f * s)), (float) top, (float) (int) (26.5f * s), (float) (int) (20.5f * s)), juce::Justification::centredRight, true);
    }

    const float dashes[] = { 4.0f * s, 4.0f * s };

    for (int decade = 10; decade <= 10000; decade *= 10)
    {
        // Starts the first decade at 20 Hz and ends the last at 20 kHz, with steps 1 to 9 in
        // between: 28 lines. The two end lines are dashed, and they share the stronger colour with
        // 100, 1000 and 10000 Hz.
        for (int step = decade == 10 ? 2 : 1; step <= 9 && (decade < 10000 || step <= 2); ++step)
        {
            const auto hz = decade * step;
            const auto x = (float) x0 + (float) (int) xOfFrequency (hz, w) - 0.5f;
            const auto strong = step == 1 || hz == 20 || hz == 20000;
            const juce::Line<float> line (x, (float) (y0 + 1), x, (float) bottom);
            g.setColour (juce::Colour (strong ? decadeLineColour : gridLineColour));

            if (hz == 20 || hz == 20000)
                g.drawDashedLine (line, dashes, 2, 1.0f);
            else
                g.drawLine (line);
        }
    }
}

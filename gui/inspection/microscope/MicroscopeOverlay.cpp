/*
 * Works out the microscope's overlay as plain rectangles and strings, then draws them in a
 * separate step. compute picks a scale step from the zoom, which sets the bar, its label and the
 * ruler ticks, and stores the view next to the results. paint uses that stored view for its own
 * positions, so geometry and drawing share one size and scale. repaintArea repeats the layout's
 * extents as two bands, so moving or enlarging a mark means checking it as well.
 */
#include "MicroscopeOverlay.h"

#include "framework/parameters/NumberText.h"
#include "gui/toolkit/fonts/FontRegistry.h"

#include <cmath>

namespace
{
/** One step of the scale: it applies above its unit length, and each that applies replaces
    the bar and label of the one before while adding its own ruler ticks.
*/
struct ScaleLevel
{
    float above; // unit lengths in pixels
    float lengthInUnits;
    float tickHeight; // at scale 1
    const char* metric;
    const char* imperial;
};

// Ordered by rising threshold, since the last level that applies wins. Threshold times length is
// 4.5 in each row, so a new bar starts just above 4.5 pixels and reaches 45 before the next level
// takes over; the last one keeps growing.
const ScaleLevel scaleLevels[] = {
    { 0.45f, 10.0f, 40.0f, "1 cm", "1\"" },
    { 4.5f, 1.0f, 30.0f, "1 mm", "1/10\"" },
    { 45.0f, 0.1f, 20.0f, "100 \xce\xbcm", "10 mil" },
    { 450.0f, 0.01f, 10.0f, "10 \xce\xbcm", "1 mil" },
};

/** int (x + 0.5): the pixel a length lands on (towards zero for negative sums). */
int pixel (float x) noexcept { return (int) (x + 0.5f); }

/** Ticks at every multiple of the spacing either side of the centre, out to the first one at
    or beyond half the width; only those inside the view are kept.
*/
void addRulerTicks (juce::Array<juce::Rectangle<float>>& ticks, juce::Point<float> centre, float spacing, float height, int width)
{
    // Written as a negation so that NaN is refused too; with a spacing of zero the loop below
    // would never reach its break.
    if (! (spacing > 0.0f))
        return;

    for (int k = 1;; ++k)
    {
        const auto offset = (float) k * spacing;

        for (const auto x : { centre.x - offset, centre.x + offset })
            if (x > 0.0f && x < (float) width)
                ticks.add ({ (float) pixel (x), (float) pixel (centre.y) - height / 2.0f, 1.0f, height });

        // Tested after adding. With width 100, centre 50 and spacing 20, offsets 20 and 40 give
        // four ticks, while 60 falls outside on both sides and ends the loop.
        if (offset >= (float) width / 2.0f)
            break;
    }
}

void fillWithShadow (juce::Graphics& g, const juce::Path& path, const juce::FillType& shadow, const juce::FillType& marks)
{
    // The shadow goes first, shifted one unit in four directions, so that the marks drawn on top
    // keep a dark outline.
    g.setFillType (shadow);

    for (const auto shift : { juce::Point<float> (-1.0f, 0.0f), { 1.0f, 0.0f }, { 0.0f, -1.0f }, { 0.0f, 1.0f } })
        g.fillPath (path, juce::AffineTransform::translation (shift));

    g.setFillType (marks);
    g.fillPath (path);
}

juce::Path pathOf (const juce::Array<juce::Rectangle<float>>& rectangles)
{
    // One path for the whole set lets overlapping rectangles fill as a single shape, so a
    // translucent colour is not laid down twice where ticks coincide.
    juce::Path path;

    for (const auto& r : rectangles)
        path.addRectangle (r);

    return path;
}
} // namespace

MicroscopeOverlay MicroscopeOverlay::compute (const View& v)
{
    MicroscopeOverlay overlay;
    overlay.view = v;

    const auto s = v.uiScale;
    // A tenth of an inch is 2.54 mm, so 20 pixels per mm gives a unit of 50.8 pixels in imperial.
    const auto e = v.imperial ? v.pixelsPerMm * 2.54f : v.pixelsPerMm;
    // Integer halves put the centre on a whole pixel; paint computes the same centre for its fade.
    const juce::Point<float> centre ((float) (v.width / 2), (float) (v.height / 2));
    overlay.unitLength = e;

    for (const auto& level : scaleLevels)
    {
        if (! (e > level.above))
            continue;

        // At 50 pixels per mm the first three levels apply: the length goes 500, 50, 5 and the
        // label ends as "100 µm", while the ruler collects ticks at all three spacings.
        overlay.scaleLength = level.lengthInUnits * e;
        overlay.scaleLabel = juce::String::fromUTF8 (v.imperial ? level.imperial : level.metric);

        if (v.reticleMode == ruler)
            addRulerTicks (overlay.rulerTicks, centre, overlay.scaleLength, level.tickHeight * s, v.width);
    }

    if (v.reticleMode == ruler || v.reticleMode == hairCross)
    {
        if (centre.x > 0.0f && centre.x < (float) v.width)
            overlay.reticleMarks.add ({ (float) pixel (centre.x), (float) pixel (centre.y) - 35.0f * s, 1.0f, 70.0f * s });

        if (v.reticleMode == ruler)
            overlay.reticleMarks.add ({ 0.0f, (float) pixel ((float) v.height * 0.5f), (float) v.width, 1.0f });
        else
            overlay.reticleMarks.add ({ (float) pixel (centre.x - 35.0f * s), (float) pixel (centre.y), 70.0f * s, 1.0f });
    }

    // The right end is fixed and the bar grows leftwards: at width 800 and scale 1 it ends at 715,
    // and a 50 pixel bar starts at 665.
    const auto right = (float) v.width - 85.0f * s;
    const auto left = right - overlay.scaleLength;

    for (const auto x : { right, left })
        if (x > 0.0f && x < (float) v.width)
            overlay.scaleBar.add ({ (float) pixel (x), (float) pixel (24.0f * s) - 7.5f * s, 1.0f, 15.0f * s });

    overlay.scaleBar.add ({ left, 24.0f * s, overlay.scaleLength, 1.0f });
    overlay.magnificationText = detail::formatFixed (v.magnification, 1) + " x\n";
    return overlay;
}

void MicroscopeOverlay::paint (juce::Graphics& g) const
{
    const auto s = view.uiScale;
    const auto w = (float) view.width;
    const juce::Point<float> centre ((float) (view.width / 2), (float) (view.height / 2));
    const auto radius = 0.3f * w;

    const auto gradient = [&] (juce::uint32 colour)
    {
        const auto solid = juce::Colour (colour);
        juce::ColourGradient fade (solid, centre, solid.withAlpha ((juce::uint8) 0), centre.translated (radius, 0.0f), true);
        // Full colour holds to 40% of the radius, then fades out. At width 1000 the reticle is
        // solid within 120 pixels of the centre and gone at 300, so the ruler's line never visibly
        // reaches the edges.
        fade.addColour (0.4, solid);
        return juce::FillType (fade);
    };

    auto reticle = pathOf (rulerTicks);
    reticle.addPath (pathOf (reticleMarks));
    fillWithShadow (g, reticle, gradient (shadowColour), gradient (markColour));

    fillWithShadow (g, pathOf (scaleBar), juce::FillType (juce::Colour (shadowColour)), juce::FillType (juce::Colour (markColour)));

    g.setColour (juce::Colour (shadowColour));
    g.fillRoundedRectangle ({ 20.0f * s, 15.0f * s, 50.0f * s, 19.0f * s }, s);
    g.fillRoundedRectangle ({ w - 75.0f * s, 15.0f * s, 50.0f * s, 19.0f * s }, s);

    g.setFont (FontRegistry::getBoldFont (15.0f * s));
    g.setColour (juce::Colour (markColour));
    const auto top = pixel (14.0f * s), boxWidth = pixel (44.0f * s), boxHeight = pixel (20.0f * s);
    g.drawText (magnificationText, pixel (23.0f * s), top, boxWidth, boxHeight, juce::Justification::centred, true);
    g.drawText (scaleLabel, view.width - pixel (72.0f * s), top, boxWidth, boxHeight, juce::Justification::centred, true);
}

juce::RectangleList<int> MicroscopeOverlay::repaintArea (int width, int height, float uiScale, int reticleMode, bool force)
{
    // At scale 1 and height 600 the middle band covers 260 to 340, which holds the 70 pixel centre
    // mark at 265 to 335 with its shadow.
    const auto strip = (int) std::floor (40.0f * uiScale + 0.5f);
    juce::RectangleList<int> area (juce::Rectangle<int> (0, 0, width, strip));

    if (force || reticleMode != none)
        area.add ({ 0, height / 2 - strip, width, (int) std::floor (80.0f * uiScale + 0.5f) });

    return area;
}

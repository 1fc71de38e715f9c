/*
 * Draws the disc in two layers: a costly body kept as an image, and the lit ring, star and pointer
 * painted over it on each repaint. Setters store a value, mark the body stale if it shows there,
 * and invalidate an area; paint then decides whether the body must be rendered again. Sizes in
 * millimetres all pass through ellipseForDiameter, which depends on the frame set in resized, so
 * the pointer tip is recomputed when that frame changes. Ring flags saved with the body tell the
 * moving layer which rings were left for it to light.
 */
#include "gui/editor/turntable/TurntableDisc.h"

#include "gui/editor/turntable/TurntableImages.h"
#include "gui/toolkit/colours/Palette.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr juce::uint32 pointerInsideColour = Palette::orange;
constexpr juce::uint32 pointerOutsideColour = Palette::pink;
constexpr juce::uint32 labelColour = 0xff444444;
constexpr juce::uint32 labelInnerColour = 0xffaaaaaa;
constexpr juce::uint32 labelOverFullColour = Palette::pink;
constexpr juce::uint32 starColour = 0xff323232;
constexpr juce::uint32 darkRingColour = 0xaa202020;

constexpr float smallLabelDiameter = 90.0f; // 7-inch discs
constexpr float labelDiameter = 100.0f;
constexpr float fractionStep = 0.005f; // smaller changes of the used fraction are not drawn

// Insets of a few pixels would give a very small component a negative width or height; such sides
// become 0.
juce::Rectangle<float> nonNegative (float x, float y, float w, float h)
{
    return { x, y, juce::jmax (0.0f, w), juce::jmax (0.0f, h) };
}

juce::Path ellipsePath (juce::Rectangle<float> r)
{
    juce::Path p;
    p.addEllipse (r);
    return p;
}

/** The box with each edge rounded to the nearest pixel. */
juce::Rectangle<int> roundedEdges (juce::Rectangle<float> r)
{
    const auto left = juce::roundToInt (r.getX()), top = juce::roundToInt (r.getY());
    const auto right = juce::roundToInt (r.getRight()), bottom = juce::roundToInt (r.getBottom());
    return { left, top, right - left, bottom - top };
}

float readAt (const std::vector<float>& list, size_t i) noexcept
{
    return i < list.size() ? list[i] : 0.0f;
}

bool allFinite (const std::vector<float>& list) noexcept
{
    return std::all_of (list.begin(), list.end(), [] (float v)
                        { return std::isfinite (v); });
}
} // namespace

TurntableDisc::TurntableDisc()
{
    setInterceptsMouseClicks (false, false);
}

//==============================================================================
void TurntableDisc::setDiscScale (float factor)
{
    // A NaN compares unequal to everything, so without the finite test it would get past the
    // equality check and spoil the geometry.
    if (! std::isfinite (factor) || factor == discScale)
        return;

    discScale = factor;
    bodyChanged();
    repaint();
}

void TurntableDisc::setGrooveBand (float innerMm, float outerMm)
{
    if (! std::isfinite (innerMm) || ! std::isfinite (outerMm) || (innerMm == innerDiameter && outerMm == outerDiameter))
        return;

    innerDiameter = innerMm;
    outerDiameter = outerMm;
    bodyChanged();

    // The pointer is clamped into the band, so it may move with it.
    pointerTip = tipFor (cutDiameter);
    repaint();
}

void TurntableDisc::setUsedFraction (float fraction)
{
    if (! std::isfinite (fraction))
        return;

    const auto previous = usedFraction;
    // The comparison is with the last accepted value, so slow growth adds up until it is drawn:
    // from 0.5, 0.504 is dropped and 0.506 accepted. While the stored value is 0 any finite
    // fraction passes, so a first 0.001 is taken at once.
    const auto changed = std::abs (fraction - previous) > fractionStep;

    // Over-full stays over-full: the label is pink either way.
    if ((fraction > 1.0f && previous > 1.0f) || (! changed && previous != 0.0f))
        return;

    const auto oldBoundary = previous > 0.0f ? clampToBand (outerDiameter - (outerDiameter - innerDiameter) * previous) : innerDiameter;
    usedFraction = fraction;
    usedBoundary = boundaryFor (fraction);
    bodyChanged();

    // Everything the fraction changes lies inside the larger of the two boundaries.
    const auto area = roundedEdges (ellipseForDiameter (juce::jmax (oldBoundary, usedBoundary), -4.0f - lift));
    repaint (area.getX() - 1, area.getY() - 1, juce::jmax (0, area.getWidth() + 2), juce::jmax (0, area.getHeight() + 2));
}

void TurntableDisc::setRotation (float degrees)
{
    if (! std::isfinite (degrees) || degrees == rotation)
        return;

    rotation = degrees;
    // The body is not marked stale here: the star is a moving part, so a turn costs only a copy of
    // the cached image under the star's box.
    repaint (roundedEdges (getStarFrame()));
}

void TurntableDisc::setMarkerRings (const std::vector<float>& startDiametersMm, const std::vector<float>& endDiametersMm)
{
    if (! allFinite (startDiametersMm) || ! allFinite (endDiametersMm)
        || (startDiametersMm == ringStarts && endDiametersMm == ringEnds))
        return;

    ringStarts = startDiametersMm;
    ringEnds = endDiametersMm;
    bodyChanged();
    // The old index refers to the replaced lists. Painting does not rely on it, since paint works
    // out the rings under the cutter afresh.
    highlightedRing = -1;
    repaint();
}

void TurntableDisc::updateCutPosition (float diameterMm, bool force)
{
    if (! std::isfinite (diameterMm) || (diameterMm == cutDiameter && ! force))
        return;

    const auto oldTip = pointerTip;
    cutDiameter = diameterMm;
    pointerTip = tipFor (diameterMm);

    const auto ring = findHighlightedRing (diameterMm);

    // A ring that gains or loses the highlight moves between the body and the moving layer, so the
    // whole disc is repainted. Otherwise only the pointer's old and new boxes are, the old one to
    // erase it.
    if (ring != highlightedRing)
    {
        highlightedRing = ring;
        repaint();
        return;
    }

    repaintAround (oldTip);
    repaintAround (pointerTip);
}

void TurntableDisc::setInsideSide (float flag)
{
    if (! std::isfinite (flag) || (flag != 0.0f) == insideSide)
        return;

    insideSide = flag != 0.0f;
    repaint();
}

void TurntableDisc::setScale (float newScale)
{
    ScalableComp::setScale (newScale);
    // The diameter is the stored one, so without force the call would return at its first test.
    updateCutPosition (cutDiameter, true);
    repaint();
}

//==============================================================================
void TurntableDisc::resized()
{
    ScalableComp::resized();
    const auto w = (float) getWidth(), h = (float) getHeight();
    // Same proportions as the platter, so the disc sits on it. At a height of 200 the frame runs
    // from 32 to 200 and the lift is 26.
    discFrame = { 0.0f, 0.16f * h, w, 0.84f * h };
    lift = 0.13f * h;
    bodyChanged();

    // The pointer's pixels follow the frame.
    pointerTip = tipFor (cutDiameter);
}

juce::Rectangle<float> TurntableDisc::ellipseForDiameter (float diameterMm, float dy) const noexcept
{
    // The disc size plays no part here: 154.2 mm gives half the frame's width and height on a
    // 7-inch disc as on a 12-inch one.
    const auto k = diameterMm / referenceDiameter;
    const auto centre = discFrame.getCentre();
    const auto w = discFrame.getWidth() * k, h = discFrame.getHeight() * k;
    return { centre.x - 0.5f * w, centre.y - 0.5f * h + dy, w, h };
}

juce::Rectangle<float> TurntableDisc::getStarFrame() const noexcept
{
    // The limit of 0.6 lies between 7/12 (0.583) and 10/12 (0.833), so only the smallest disc gets
    // the 90 mm label. The star's box is then 72 mm wide instead of 80.
    const auto d = discScale >= 0.6f ? labelDiameter : smallLabelDiameter;
    return ellipseForDiameter (0.8f * d, -4.5f - lift);
}

float TurntableDisc::clampToBand (float diameterMm) const noexcept
{
    // An inverted band still clamps without asserting.
    return std::clamp (diameterMm, juce::jmin (innerDiameter, outerDiameter), juce::jmax (innerDiameter, outerDiameter));
}

float TurntableDisc::boundaryFor (float fraction) const noexcept
{
    // With the band from 120.65 to 293, a fraction of 0.5 gives 293 - 172.35 x 0.5 = 206.825.
    // Fractions above 1 stop at the inner diameter. Zero or less also gives the inner diameter,
    // not the outer one that the formula would approach.
    return fraction <= 0.0f ? innerDiameter : clampToBand (outerDiameter - (outerDiameter - innerDiameter) * fraction);
}

juce::Point<float> TurntableDisc::tipFor (float diameterMm) const noexcept
{
    // The tip is the rightmost point of the ellipse for that diameter, so the pointer travels
    // along a horizontal line towards the centre as the cut moves inwards.
    const auto e = ellipseForDiameter (clampToBand (diameterMm), -4.5f - lift);
    return { e.getRight(), e.getCentreY() };
}

int TurntableDisc::findHighlightedRing (float diameterMm) const noexcept
{
    for (size_t i = 0; i < ringStarts.size(); ++i)
    {
        const auto end = readAt (ringEnds, i);

        // A ring counts once its end lies outside the used boundary and the cutter is between its
        // two diameters, both included. With a boundary of 206.8, a ring from 250 to 248 matches a
        // cutter at 249 but not at 251. The first match wins if rings overlap.
        if (end > usedBoundary && ringStarts[i] >= diameterMm && diameterMm >= end)
            return (int) i;
    }

    return -1;
}

void TurntableDisc::repaintAround (juce::Point<float> tip)
{
    const auto s = scale;
    // The pointer is 6 units wide and reaches 15 above the tip, its reflection 15 below. The box
    // of 10 by 36 leaves 2 units spare at each side and 3 at top and bottom for soft edges.
    repaint (roundedEdges ({ tip.x - 5.0f * s, tip.y - 18.0f * s, 10.0f * s, 36.0f * s }));
}

//==============================================================================
void TurntableDisc::bodyChanged()
{
    // Zero differs from the pixel scale of any real paint, so the next paint renders the body
    // anew, reusing the image if its size still fits. Nothing is invalidated here; callers that
    // need a redraw ask for it themselves.
    bodyPixelScale = 0.0f;
}

std::vector<bool> TurntableDisc::ringsUnderCutter() const
{
    // Flags every matching ring, not just the first, because paint compares the whole set with the
    // one the cached body was drawn for.
    const auto u = boundaryFor (usedFraction);
    std::vector<bool> under (ringStarts.size());

    for (size_t i = 0; i < ringStarts.size(); ++i)
    {
        const auto end = readAt (ringEnds, i);
        under[i] = end > u && ringStarts[i] >= cutDiameter && cutDiameter >= end;
    }

    return under;
}

void TurntableDisc::paint (juce::Graphics& g)
{
    // The body is rendered in physical pixels to stay sharp: 400 by 200 at a pixel scale of 1.5
    // gives an image of 600 by 300.
    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto w = juce::roundToInt ((float) getWidth() * pixelScale), h = juce::roundToInt ((float) getHeight() * pixelScale);
    auto under = ringsUnderCutter();

    if (w > 0 && h > 0 && (bodyPixelScale != pixelScale || under != bodyRingsUnderCutter || body.getWidth() != w || body.getHeight() != h))
    {
        // An image of the right size is reused but must be wiped, since the body has transparent
        // areas and soft edges through which the old picture would show.
        if (body.getWidth() != w || body.getHeight() != h)
            body = juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        else
            body.clear (body.getBounds());

        juce::Graphics bodyGraphics (body);
        bodyGraphics.addTransform (juce::AffineTransform::scale (pixelScale));
        paintBody (bodyGraphics);
        bodyPixelScale = pixelScale;
        bodyRingsUnderCutter = std::move (under);
    }

    // The inverse scale cancels the one the body was rendered with, so its pixels land one to one
    // on the screen.
    if (body.isValid() && bodyPixelScale > 0.0f)
        g.drawImageTransformed (body, juce::AffineTransform::scale (1.0f / bodyPixelScale));

    paintMovingParts (g);
}

void TurntableDisc::paintBody (juce::Graphics& g) const
{
    const auto m = discScale;
    const auto w = discFrame.getWidth();
    // Shrinks the frame about its centre to the disc size: a frame 400 wide at 7/12 loses 83.3 on
    // each side and becomes 233.3 wide.
    const auto frame = discFrame.reduced (w * (1.0f - m) * 0.5f, discFrame.getHeight() * (1.0f - m) * 0.5f);
    const auto xm = frame.getX(), ym = frame.getY(), wm = frame.getWidth(), hm = frame.getHeight();
    const auto u = boundaryFor (usedFraction);

    // What lies 2 pixels inside an opaque fill drawn later cannot show: the lit rim and edge
    // are drawn only round the disc's surface, the lacquer and the grooved band only outside
    // the bright blank. The picture is that of drawing everything whole, to a rounding step.
    const auto surface = nonNegative (xm + 1.0f, ym - 2.2f - lift, wm - 2.0f, hm - 2.0f);
    const auto usedEllipse = ellipseForDiameter (u, -3.7f - lift);
    const auto outside = [] (juce::Rectangle<float> shape, juce::Rectangle<float> hidden)
    {
        juce::Path p;
        p.addEllipse (shape);
        hidden = hidden.reduced (2.0f);

        if (! hidden.isEmpty())
            p.addEllipse (hidden);

        // Even-odd filling turns the inner ellipse into a hole. With non-zero winding both
        // ellipses run the same way round and the shape would fill solid.
        p.setUsingNonZeroWinding (false);
        return p;
    };

    {
        juce::Graphics::ScopedSaveState state (g);

        // Rim and edge: the disc's thickness, lit from the right and from the front.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff606060), 0.95f * w, ym - 2.0f - lift + 0.5f * hm, juce::Colour (0xff222222), 1.5f * w, ym - 2.0f - lift + 0.5f * hm, true));
        g.fillPath (outside (nonNegative (xm, ym - 2.0f - lift, wm, hm), surface));
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff606060), 0.35f * w, 0.84f * hm, juce::Colour (0xff222222), 0.9f * w, 0.8f * hm, true));
        g.fillPath (outside (nonNegative (xm, ym - 3.0f - lift, wm, hm), surface));

        g.setColour (juce::Colour (0xff232325));
        g.fillEllipse (surface);

        // Lacquer, the grooved band, and the bright blank inside the used boundary.
        const auto lacquer = nonNegative (xm + 2.6f, ym - 0.8f - lift, wm - 5.2f, hm - 5.6f);

        {
            // This clip cuts out the used ellipse, which is just where the blank goes, so it has
            // to be undone before the blank is drawn.
            juce::Graphics::ScopedSaveState beforeBlank (g);
            g.reduceClipRegion (outside (lacquer, usedEllipse));
            g.drawImage (TurntableImages::discConicalGradient(), nonNegative (xm + 2.5f, ym - 0.9f - lift, wm - 5.0f, hm - 5.4f), juce::RectanglePlacement::stretchToFit);
            g.reduceClipRegion (ellipsePath (ellipseForDiameter (outerDiameter, -3.7f - lift)));
            g.setOpacity (0.8f);
            g.drawImage (TurntableImages::discWritten(), nonNegative (xm + 2.5f, ym - 1.0f - lift, wm - 5.0f, hm - 5.2f), juce::RectanglePlacement::stretchToFit);
        }

        // Diameters do not shrink with the disc, so on a small disc the band or boundary can reach
        // past its edge; the lacquer clip keeps the blank on the disc.
        g.reduceClipRegion (ellipsePath (lacquer));
        g.reduceClipRegion (ellipsePath (ellipseForDiameter (outerDiameter, -3.7f - lift)));
        g.reduceClipRegion (ellipsePath (usedEllipse));
        g.setOpacity (1.0f);
        g.drawImage (TurntableImages::discConicalGradientBright(), usedEllipse, juce::RectanglePlacement::stretchToFit);
    }

    // The blank inside the boundary is darkened together with the rings already cut; the
    // ring under the cutter is left to the highlight.
    juce::Path dark;
    dark.addEllipse (ellipseForDiameter (u, -3.7f - lift));
    const auto under = ringsUnderCutter();

    for (size_t i = 0; i < ringStarts.size(); ++i)
    {
        const auto start = ringStarts[i], end = readAt (ringEnds, i);

        // Rings not yet wholly outside the boundary are left out. The hole's proportion is end
        // over start, so 248 over 250 gives 0.992; a start of 0 skips the division.
        if (end > u && ! under[i])
            dark.addPieSegment (ellipseForDiameter (start, -3.7f - lift), 0.0f, juce::MathConstants<float>::twoPi, start != 0.0f ? end / start : 0.0f);
    }

    g.setColour (juce::Colour (darkRingColour));
    g.fillPath (dark);

    const auto d = discScale >= 0.6f ? labelDiameter : smallLabelDiameter;
    juce::Graphics::ScopedSaveState state (g);
    const auto label = ellipseForDiameter (d, -4.0f - lift);
    // The sheen at the end is drawn at the size of the lacquer, and this clip limits it to the
    // label.
    g.reduceClipRegion (ellipsePath (label));
    g.setColour (juce::Colour (usedFraction > 1.0f ? labelOverFullColour : labelColour));
    g.fillEllipse (label);
    g.setColour (juce::Colour (labelInnerColour));
    // The inner ellipse is 8 mm smaller, so the grey or pink beneath it shows only as a rim 4 mm
    // wide.
    g.fillEllipse (ellipseForDiameter (d - 8.0f, -4.0f - lift));
    g.setOpacity (0.1f);
    g.drawImage (TurntableImages::discConicalGradientBright(), nonNegative (xm + 2.5f, ym - 0.8f - lift, wm - 5.0f, hm - 5.6f), juce::RectanglePlacement::stretchToFit);
}

void TurntableDisc::paintMovingParts (juce::Graphics& g)
{
    const auto s = scale;

    // The ring under the cutter, lit; it lies outside the label, which the body drew last.
    juce::Path highlight;

    // Uses the flags saved with the body rather than fresh ones, so that the lit rings are exactly
    // those the body left undarkened. Both sizes are checked because the flags date from the last
    // render, which a paint at zero size skips.
    for (size_t i = 0; i < bodyRingsUnderCutter.size() && i < ringStarts.size(); ++i)
    {
        if (! bodyRingsUnderCutter[i])
            continue;

        const auto start = ringStarts[i], end = readAt (ringEnds, i);
        highlight.addPieSegment (ellipseForDiameter (start, -3.7f - lift), 0.0f, juce::MathConstants<float>::twoPi, start != 0.0f ? end / start : 0.0f);
    }

    if (! highlight.getBounds().isEmpty())
    {
        // Four copies, each one pixel higher than the last, at about 40, 20, 20 and 10 percent
        // build a glow that fades upwards.
        const juce::uint8 alphas[] = { 0x66, 0x33, 0x33, 0x1a };

        for (int up = 0; up < 4; ++up)
        {
            g.setColour (juce::Colour (Palette::orange).withAlpha (alphas[up]));
            g.fillPath (highlight, juce::AffineTransform::translation (0.0f, (float) -up));
        }
    }

    // The star turns with the disc: its angle in radians starts at 70.
    starFrame = getStarFrame();
    const auto centre = starFrame.getCentre();
    const auto frameWidth = starFrame.getWidth();
    juce::Path star;
    star.addStar (centre, 4, 0.07f * frameWidth, 0.455f * frameWidth, 70.0f);
    const auto flatten = frameWidth > 0.0f ? starFrame.getHeight() / frameWidth : 0.0f;
    g.setColour (juce::Colour (starColour));
    // The star is built round, turned, and only then flattened to the label's tilt. In the other
    // order a squashed shape would spin instead of a star lying on the disc. The minus sign makes
    // positive degrees turn anticlockwise on the screen.
    g.fillPath (star,
                juce::AffineTransform::rotation (-rotation * juce::MathConstants<float>::pi / 180.0f, centre.x, centre.y)
                    .scaled (1.0f, flatten, centre.x, centre.y));

    // The cutter's pointer and its fading reflection below.
    const auto tip = pointerTip;
    juce::Path pointer;
    // The cap spans 15 to 10 units above the tip and the triangle starts at 12, so the two overlap
    // and join without a gap.
    pointer.addEllipse (tip.x - 3.0f * s, tip.y - 15.0f * s, 6.0f * s, 5.0f * s);
    pointer.addTriangle (tip.x - 3.0f * s, tip.y - 12.0f * s, tip.x + 3.0f * s, tip.y - 12.0f * s, tip.x, tip.y);
    const auto colour = juce::Colour (insideSide ? pointerInsideColour : pointerOutsideColour);
    g.setColour (colour);
    g.fillPath (pointer);
    g.setGradientFill (juce::ColourGradient (colour.withAlpha ((juce::uint8) 0x33), tip.x, tip.y, colour.withAlpha ((juce::uint8) 0), tip.x, tip.y + (float) (int) (14.0f * s + 0.5f), false));
    // Half a turn about the tip works as a mirror image because the pointer is symmetrical from
    // left to right. The gradient fades it out 14 scaled pixels below the tip.
    g.fillPath (pointer, juce::AffineTransform::rotation (juce::MathConstants<float>::pi, tip.x, tip.y));
}

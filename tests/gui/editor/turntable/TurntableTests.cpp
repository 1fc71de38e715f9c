/*
 * Tests a turntable through what it paints, what it asks to repaint and the geometry it reports.
 * ShownTurntable lays one out, and paintDisc records its fills so that the helpers can pick one by
 * kind, colour, image or bounds. Repaint tests install the recorder after their setup calls, so
 * only later changes are counted. Expected places come from the disc's own ellipseForDiameter and
 * getLift, which are taken as given here. Other tests compare real pixels from component
 * snapshots.
 */
#include <gtest/gtest.h>

#include "common/RecordingGraphicsContext.h"
#include "common/RepaintRecorder.h"
#include "gui/editor/turntable/Turntable.h"
#include "gui/editor/turntable/TurntableImages.h"
#include "gui/toolkit/colours/Palette.h"

#include <functional>
#include <vector>

namespace
{
using Fill = RecordingGraphicsContext::Fill;

// Diameters of the default band's edges, 172.35 apart. Expected boundaries are derived from them,
// so they have to match the turntable's own defaults.
constexpr float inner = 120.65f, outer = 293.0f;

/** The editor's turntable at one UI scale (449 x 101 at 1.0), with the default band, shown. */
struct ShownTurntable
{
    explicit ShownTurntable (float scale = 1.0f)
    {
        turntable.setScale (scale);
        // Halves round up: at 1.5 the sizes 673.5 and 151.5 become 674 and 152, the literal bounds
        // that later tests use at that scale.
        turntable.setBounds (0, 0, (int) std::floor (449.0f * scale + 0.5f), (int) std::floor (101.0f * scale + 0.5f));
        turntable.setVisible (true);
    }

    TurntableDisc& disc() { return turntable.getDisc(); }

    /** What the disc draws, recorded: its body as drawn into its cache, then its paint. */
    std::unique_ptr<RecordingCanvas> paintDisc()
    {
        // The canvas owns the recorded fills, so it has to outlive the pointers that the finders
        // return. The body goes first to keep the fills in drawing order.
        auto canvas = std::make_unique<RecordingCanvas> (turntable.getWidth(), turntable.getHeight());
        disc().paintBody (canvas->g);
        disc().paint (canvas->g);
        return canvas;
    }

    Turntable turntable;
};

/** Rectangles equal to within a tolerance: a hundredth of a pixel by default, more for the
    bounds of a ring, whose arcs a path approximates from inside.
*/
void expectNear (juce::Rectangle<float> actual, juce::Rectangle<float> expected, float tolerance = 0.01f)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), tolerance);
    EXPECT_NEAR (actual.getY(), expected.getY(), tolerance);
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), tolerance);
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), tolerance);
}

// Rounds the edges, not the size: x 10.4 with width 5.3 ends at 15.7, which gives 10 to 16 and a
// width of 6, where rounding the width itself gives 5.
juce::Rectangle<int> roundedEdges (juce::Rectangle<float> r)
{
    const auto left = juce::roundToInt (r.getX()), top = juce::roundToInt (r.getY());
    return { left, top, juce::roundToInt (r.getRight()) - left, juce::roundToInt (r.getBottom()) - top };
}

// Returns the earliest match in drawing order, or null when nothing matches. The pointer leads
// into the canvas's own list.
const Fill* findFill (const RecordingCanvas& canvas, const std::function<bool (const Fill&)>& matches)
{
    for (const auto& fill : canvas.context.fills)
        if (matches (fill))
            return &fill;

    return nullptr;
}

/** The bright sheen drawn inside the used boundary (the first of the image's two uses). */
const Fill* brightSheen (const RecordingCanvas& canvas)
{
    const auto bright = TurntableImages::discConicalGradientBright();
    return findFill (canvas, [&] (const Fill& f)
                     { return f.kind == Fill::image && f.picture == bright; });
}

/** The fill of the dark path: the blank inside the boundary plus the rings already cut. */
const Fill* darkRings (const RecordingCanvas& canvas)
{
    return findFill (canvas, [] (const Fill& f)
                     { return f.kind == Fill::path && f.getColour() == juce::Colour (0xaa202020); });
}

// The remainder strips the alpha byte, so translucent orange of whatever strength counts, while
// the alpha test leaves opaque orange out. Drawing order is kept for the caller's layer by layer
// check.
std::vector<const Fill*> highlights (const RecordingCanvas& canvas)
{
    std::vector<const Fill*> found;

    for (const auto& fill : canvas.context.fills)
        if (fill.kind == Fill::path && fill.getColour().getARGB() % 0x1000000 == Palette::orange % 0x1000000 && fill.getColour().getAlpha() < 0xff)
            found.push_back (&fill);

    return found;
}
} // namespace

TEST (Turntable, UsedFractionSetsTheBoundaryLabelAndRepaintsOnlyItsEllipse)
{
    // Linear from the outer edge inwards: 0 gives 293, 0.5 gives 206.825 and 1 gives 120.65. The
    // rows at or below 0 and above 1 expect the inner edge instead.
    const auto boundaryAt = [] (float x)
    { return outer - (outer - inner) * x; };

    struct Case
    {
        const char* what;
        // Fractions set before the recorder is installed. Empty leaves the disc as constructed,
        // where even 0 must cause a repaint.
        std::vector<float> before;
        float fraction;
        float boundary;
        bool repaints;
        bool pink;
    };

    // From 0.5 a step of 0.004 is ignored and one of 0.006 is taken, so the tolerance lies between
    // them. It must not apply from 0, where going to 0.004 moves the boundary from the inner edge
    // out to 292.31. Above 1 the amount no longer shows, hence no repaint from 1.5 to 1.7.
    const Case cases[] = {
        { "0 on a fresh disc", {}, 0.0f, inner, true, false },
        { "below 0", {}, -0.3f, inner, true, false },
        { "half", {}, 0.5f, boundaryAt (0.5f), true, false },
        { "exactly 1", {}, 1.0f, inner, true, false },
        { "over-full", {}, 1.5f, inner, true, true },
        { "over-full again", { 1.5f }, 1.7f, inner, false, true },
        { "a step of 0.004", { 0.5f }, 0.504f, boundaryAt (0.5f), false, false },
        { "a step of 0.006", { 0.5f }, 0.506f, boundaryAt (0.506f), true, false },
        { "a small step from 0", { 0.0f }, 0.004f, boundaryAt (0.004f), true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ShownTurntable t;

        for (const auto x : c.before)
            t.turntable.setUsedFraction (x);

        const auto oldBoundary = t.disc().getUsedBoundary();
        auto& recorder = RepaintRecorder::installOn (t.disc());
        t.turntable.setUsedFraction (c.fraction);

        EXPECT_FLOAT_EQ (t.disc().getUsedBoundary(), c.repaints ? c.boundary : oldBoundary);

        if (c.repaints)
        {
            ASSERT_EQ (recorder.areas.size(), 1u);
            EXPECT_EQ (recorder.wholeRepaints, 0);
            // One repaint has to cover both the old and the new boundary, so the larger counts.
            // From 0.5 to 0.506 that is the old one, 206.825 against 205.79; from 0 to 0.004 it is
            // the new one.
            const auto larger = juce::jmax (c.boundary, c.before.empty() || c.before.back() <= 0.0f ? inner : boundaryAt (c.before.back()));
            EXPECT_EQ (recorder.areas[0], roundedEdges (t.disc().ellipseForDiameter (larger, -4.0f - t.disc().getLift())).expanded (1));
        }
        else
        {
            EXPECT_TRUE (recorder.areas.empty());
        }

        // The bright blank is clipped to the boundary: at 0 and 1 the whole band shows grooves.
        const auto canvas = t.paintDisc();
        const auto* sheen = brightSheen (*canvas);
        ASSERT_NE (sheen, nullptr);
        expectNear (sheen->clipShape.getBounds(), t.disc().ellipseForDiameter (c.boundary, -3.7f - t.disc().getLift()));

        const auto label = t.disc().ellipseForDiameter (100.0f, -4.0f - t.disc().getLift());
        // Containment both ways with a margin of 0.01 means equal bounds within that margin. The
        // label is found by its place because its colour is what gets checked next.
        const auto* body = findFill (*canvas, [&] (const Fill& f)
                                     { return f.kind == Fill::path && f.getBounds().expanded (0.01f).contains (label) && label.expanded (0.01f).contains (f.getBounds()); });
        ASSERT_NE (body, nullptr);
        EXPECT_EQ (body->getColour(), juce::Colour (c.pink ? Palette::pink : 0xff444444u));
    }
}

TEST (Turntable, PointerStaysOnTheBandAndHighlightsTheRingUnderIt)
{
    struct Case
    {
        const char* what;
        std::vector<float> starts, ends;
        float fraction;
        float cut;
        float tipDiameter;
        int highlighted;
        float darkOuterDiameter; // the dark path's extent: the used boundary or the outermost cut ring
    };

    const auto half = outer - (outer - inner) * 0.5f; // 206.8

    // Both ends belong to a ring: 230 starts ring 1 and 248 ends ring 0. A lit ring leaves the
    // dark path, so lighting ring 0 shrinks the extent from 250 to 230. The ring at 205 lies
    // inside the boundary of 206.8, still uncut, so it cannot light up; nor can a start without an
    // end.
    const Case cases[] = {
        { "inside the band", {}, {}, 0.5f, 200.0f, 200.0f, -1, half },
        { "beyond the outer edge", {}, {}, 0.5f, 400.0f, outer, -1, half },
        { "inside the inner edge", {}, {}, 0.5f, 50.0f, inner, -1, half },
        { "on a ring's start", { 250.0f, 230.0f }, { 248.0f, 228.0f }, 0.5f, 230.0f, 230.0f, 1, 250.0f },
        { "on a ring's end", { 250.0f, 230.0f }, { 248.0f, 228.0f }, 0.5f, 248.0f, 248.0f, 0, 230.0f },
        { "between rings", { 250.0f, 230.0f }, { 248.0f, 228.0f }, 0.5f, 240.0f, 240.0f, -1, 250.0f },
        { "a ring not yet cut", { 205.0f }, { 203.0f }, 0.5f, 204.0f, 204.0f, -1, half },
        { "a ring without an end", { 250.0f, 230.0f }, { 248.0f }, 0.5f, 230.0f, 230.0f, -1, 250.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ShownTurntable t;
        t.turntable.setUsedFraction (c.fraction);
        t.turntable.setMarkerRings (c.starts, c.ends);
        t.turntable.setCutDiameter (c.cut);

        // The tip sits at the rightmost point of the cut's ellipse, after the cut is held within
        // the band: 400 becomes 293 and 50 becomes 120.65.
        const auto expectedTip = t.disc().ellipseForDiameter (c.tipDiameter, -4.5f - t.disc().getLift());
        EXPECT_NEAR (t.disc().getPointerTip().x, expectedTip.getRight(), 0.01f);
        EXPECT_NEAR (t.disc().getPointerTip().y, expectedTip.getCentreY(), 0.01f);
        EXPECT_EQ (t.disc().getHighlightedRing(), c.highlighted);

        const auto canvas = t.paintDisc();
        const auto* dark = darkRings (*canvas);
        ASSERT_NE (dark, nullptr);
        EXPECT_NEAR (dark->getBounds().getWidth(), t.disc().ellipseForDiameter (c.darkOuterDiameter, 0.0f).getWidth(), 0.1f);

        const auto lit = highlights (*canvas);

        if (c.highlighted < 0)
        {
            EXPECT_TRUE (lit.empty());
        }
        else
        {
            // A lit ring is four translucent layers, each one pixel above the last and none
            // stronger than the one before. Their bounds are those of the ring's start diameter.
            ASSERT_EQ (lit.size(), 4u);
            const juce::uint8 alphas[] = { 0x66, 0x33, 0x33, 0x1a };
            const auto ring = t.disc().ellipseForDiameter (c.starts[(size_t) c.highlighted], -3.7f - t.disc().getLift());

            for (size_t i = 0; i < 4; ++i)
            {
                EXPECT_EQ (lit[i]->getColour().getAlpha(), alphas[i]);
                expectNear (lit[i]->getBounds(), ring.translated (0.0f, -(float) i), 0.1f);
            }
        }
    }
}

TEST (Turntable, LabelSizeFollowsTheDiscAndTheStarTurnsModulo360)
{
    struct Case
    {
        float factor;
        float label;
    };

    // The label does not shrink in proportion to the disc: it is 90 at the smallest factor and 100
    // at the other two. The star takes 0.8 of that, so 72 or 80.
    for (const auto& c : { Case { 0.5833333f, 90.0f }, Case { 0.8333333f, 100.0f }, Case { 1.0f, 100.0f } })
    {
        SCOPED_TRACE (c.factor);
        ShownTurntable t (1.5f);
        t.turntable.setDiscScale (c.factor);
        expectNear (t.disc().getStarFrame(), t.disc().ellipseForDiameter (0.8f * c.label, -4.5f - t.disc().getLift()));

        const auto inner = t.disc().ellipseForDiameter (c.label - 8.0f, -4.0f - t.disc().getLift());
        const auto canvas = t.paintDisc();
        EXPECT_NE (findFill (*canvas, [&] (const Fill& f)
                             { return f.getColour() == juce::Colour (0xffaaaaaa) && f.getBounds().expanded (0.01f).contains (inner) && inner.expanded (0.01f).contains (f.getBounds()); }),
                   nullptr);
    }

    // Returns a copy of the path, since the canvas that owns the fill is destroyed with the call.
    // An empty path means that no star was found.
    const auto starAt = [] (float degrees)
    {
        ShownTurntable t;
        t.turntable.setRotation (degrees);
        const auto canvas = t.paintDisc();
        const auto* star = findFill (*canvas, [] (const Fill& f)
                                     { return f.getColour() == juce::Colour (0xff323232); });
        return star != nullptr ? star->shape : juce::Path();
    };

    const auto a = starAt (0.5f), b = starAt (360.5f), other = starAt (20.0f);
    ASSERT_FALSE (a.isEmpty());
    juce::Path::Iterator i (a), j (b);

    // Walks both outlines in step. The tolerance absorbs the float error of reducing 360.5 degrees
    // to 0.5.
    while (i.next() && j.next())
    {
        EXPECT_NEAR (i.x1, j.x1, 0.01f);
        EXPECT_NEAR (i.y1, j.y1, 0.01f);
    }

    // Without this, a star that ignored its rotation would pass the comparison above.
    EXPECT_GT (a.getBounds().getPosition().getDistanceFrom (other.getBounds().getPosition()), 0.5f);
}

TEST (Turntable, RotationAndCutterRepaintOnlyTheirBoxesUnlessTheHighlightChanges)
{
    for (const auto scale : { 1.0f, 1.5f })
    {
        SCOPED_TRACE (scale);
        ShownTurntable t (scale);
        t.turntable.setUsedFraction (0.5f);
        t.turntable.setMarkerRings ({ 250.0f }, { 248.0f });
        t.turntable.setCutDiameter (240.0f);
        auto& recorder = RepaintRecorder::installOn (t.disc());

        t.turntable.setRotation (33.0f);
        ASSERT_EQ (recorder.areas.size(), 1u);
        EXPECT_EQ (recorder.areas[0], roundedEdges (t.disc().getStarFrame()));
        recorder.clear();

        t.turntable.setRotation (33.0f);
        t.turntable.setCutDiameter (240.0f);
        t.turntable.setInsideSide (0.0f);
        EXPECT_TRUE (recorder.areas.empty());
        EXPECT_EQ (recorder.wholeRepaints, 0);

        // The pointer's box reaches 5 units to either side of the tip and 18 above and below it:
        // 10 by 36 at scale 1, 15 by 54 at 1.5.
        const auto box = [&] (juce::Point<float> tip)
        { return roundedEdges ({ tip.x - 5.0f * scale, tip.y - 18.0f * scale, 10.0f * scale, 36.0f * scale }); };

        // Read before the move, because the place the pointer leaves must be repainted too or its
        // old picture would stay. Both 240 and 235 lie off the ring, so the highlight does not
        // change.
        const auto oldTip = t.disc().getPointerTip();
        t.turntable.setCutDiameter (235.0f);
        ASSERT_EQ (recorder.areas.size(), 2u);
        EXPECT_EQ (recorder.areas[0], box (oldTip));
        EXPECT_EQ (recorder.areas[1], box (t.disc().getPointerTip()));
        EXPECT_EQ (recorder.wholeRepaints, 0);
        recorder.clear();

        // Onto the ring: the highlight changes, the whole disc repaints.
        t.turntable.setCutDiameter (249.0f);
        EXPECT_EQ (t.disc().getHighlightedRing(), 0);
        EXPECT_TRUE (recorder.areas.empty());
        EXPECT_EQ (recorder.wholeRepaints, 1);
    }
}

TEST (Turntable, SettersIgnoreValuesThatAreNotFinite)
{
    ShownTurntable t;
    t.turntable.setUsedFraction (0.5f);
    t.turntable.setCutDiameter (200.0f);
    t.turntable.setRotation (10.0f);
    const auto tip = t.disc().getPointerTip();
    const auto star = t.disc().getStarFrame();
    auto& recorder = RepaintRecorder::installOn (t.disc());

    for (const auto bad : { NAN, INFINITY, -INFINITY })
    {
        t.turntable.setUsedFraction (bad);
        t.turntable.setCutDiameter (bad);
        t.turntable.setRotation (bad);
        t.turntable.setDiscScale (bad);
        t.turntable.setGrooveBand (bad, 300.0f);
        t.turntable.setInsideSide (bad);
        // One bad entry must discard the whole call, including the valid ring at 250, just as one
        // bad edge rejects the band above.
        t.turntable.setMarkerRings ({ 250.0f, bad }, { 248.0f, 240.0f });
    }

    EXPECT_TRUE (recorder.areas.empty());
    EXPECT_EQ (recorder.wholeRepaints, 0);
    EXPECT_EQ (t.disc().getPointerTip(), tip);
    EXPECT_EQ (t.disc().getStarFrame(), star);
    EXPECT_FLOAT_EQ (t.disc().getUsedBoundary(), outer - (outer - inner) * 0.5f);
}

TEST (Turntable, PointerShowsWhetherTheCutLiesOnTheSideAndFollowsAScaleChange)
{
    for (const auto scale : { 1.0f, 1.25f, 1.5f })
    {
        SCOPED_TRACE (scale);
        ShownTurntable t (scale);
        t.turntable.setCutDiameter (230.0f);

        for (const auto inside : { 1.0f, 0.0f })
        {
            t.turntable.setInsideSide (inside);
            const auto snapshot = t.turntable.createComponentSnapshot (t.turntable.getLocalBounds());
            const auto tip = t.disc().getPointerTip();
            // The middle of the pointer's round head, 12.5 s above its tip.
            const auto head = snapshot.getPixelAt (juce::roundToInt (tip.x - 0.5f), juce::roundToInt (tip.y - 12.5f * scale - 0.5f));
            // Pixel n covers n to n + 1, so taking off half before rounding picks the pixel that
            // holds the point: 41.25 becomes 40.75 and rounds to 41.
            EXPECT_EQ (head, juce::Colour (inside != 0.0f ? Palette::orange : Palette::pink));
        }
    }

    // Laid out again at a new size, the pointer moves with the disc frame.
    ShownTurntable t;
    t.turntable.setCutDiameter (230.0f);
    // The cut is not set again after this, so the new layout itself has to move the pointer, using
    // the diameter already set.
    t.turntable.setScale (1.5f);
    t.turntable.setBounds (0, 0, 674, 152);
    const auto expected = t.disc().ellipseForDiameter (230.0f, -4.5f - t.disc().getLift());
    EXPECT_NEAR (t.disc().getPointerTip().x, expected.getRight(), 0.01f);
    EXPECT_NEAR (t.disc().getPointerTip().y, expected.getCentreY(), 0.01f);
}

TEST (Turntable, TheCachedBodyFollowsEveryChangeThatShowsInIt)
{
    // Each step is applied to a turntable that has painted all along, and to a fresh one that
    // gets the whole history at once and paints for the first time: the pictures must agree.
    using Step = std::function<void (Turntable&)>;

    // The steps build on one another. A used fraction of 0.4 puts the boundary at 224.06, so both
    // rings are cut and 249 can light the second.
    const std::vector<std::pair<const char*, Step>> steps = {
        { "first picture", [] (Turntable&) {} },
        { "used fraction", [] (Turntable& t)
          { t.setUsedFraction (0.4f); } },
        { "rings", [] (Turntable& t)
          { t.setMarkerRings ({ 280.0f, 250.0f }, { 278.0f, 248.0f }); } },
        { "cutter onto a ring", [] (Turntable& t)
          { t.setCutDiameter (249.0f); } },
        { "cutter off it", [] (Turntable& t)
          { t.setCutDiameter (240.0f); } },
        { "band", [] (Turntable& t)
          { t.setGrooveBand (130.0f, 285.0f); } },
        { "disc size", [] (Turntable& t)
          { t.setDiscScale (0.5833333f); } },
        { "over-full", [] (Turntable& t)
          { t.setUsedFraction (1.2f); } },
        { "rotation and side flag", [] (Turntable& t)
          { t.setRotation (77.0f); t.setInsideSide (1.0f); } },
        { "scale and size", [] (Turntable& t)
          { t.setScale (1.5f); t.setBounds (0, 0, 674, 152); } },
    };

    ShownTurntable painted;
    std::vector<Step> history;

    for (const auto& [what, step] : steps)
    {
        SCOPED_TRACE (what);
        step (painted.turntable);
        history.push_back (step);
        // Taking the snapshot at each step also fills the cache before the next one, so a setter
        // that failed to refresh it would leave old pixels here.
        const auto incremental = painted.turntable.createComponentSnapshot (painted.turntable.getLocalBounds());

        ShownTurntable fresh;

        for (const auto& earlier : history)
            earlier (fresh.turntable);

        const auto direct = fresh.turntable.createComponentSnapshot (fresh.turntable.getLocalBounds());
        ASSERT_EQ (incremental.getBounds(), direct.getBounds());

        // Counting gives one failure with the number of wrong pixels instead of one failure for
        // each.
        int differing = 0;

        for (int y = 0; y < direct.getHeight(); ++y)
            for (int x = 0; x < direct.getWidth(); ++x)
                differing += incremental.getPixelAt (x, y) != direct.getPixelAt (x, y) ? 1 : 0;

        EXPECT_EQ (differing, 0);
    }
}

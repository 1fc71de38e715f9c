/*
 * Turns one or two sampled curves into a height per pixel column and draws the columns as a line,
 * a fill or both. setCurve() copies the values and, unless deferred, calls rebuild(), which
 * interpolates into scratch, compares it with columns strip by strip to repaint what moved, and
 * then swaps the two. paint() builds its paths from columns alone. update() overwrites the old
 * heights so that the comparison finds movement everywhere.
 */
#include "gui/toolkit/plot/PlotLayer.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr double largestMagnitude = 100000.0; // values at or beyond it are refused

// The value axis: lg 1e-6 at the bottom edge, lg 5e-4 at the top edge; lg of a value at or
// below 0 counts as -10, far below the bottom.
const double lgBottom = std::log10 (1.0e-6);
const double lgTop = std::log10 (5.0e-4);
constexpr double lgOfNothing = -10.0;

constexpr float movedThreshold = 0.05f; // pixels a column must move to count as changed
constexpr float endSentinel = -200.0f; // stands in for a neighbour outside a path segment
constexpr float thinningThreshold = 0.0001f; // pixels of second difference below which a point is left out
constexpr int reservedPathValues = 9852;

bool isAcceptable (const double* values, bool mustBePositive)
{
    for (int i = 0; i < PlotLayer::numPoints; ++i)
    {
        const auto v = values[i];

        // Written so that a value that is not a number fails every test.
        if (! (std::abs (v) < largestMagnitude) || (mustBePositive && ! (v > 0.0)))
            return false;
    }

    return true;
}

/** The walk along a curve's segments as the columns move right: a segment stays while the
    point lies left of its start (so the first segment extends to the left) and stops at the
    last point (so the last extends to the right).
*/
int advanceSegment (const std::vector<double>& logX, int segment, double u) noexcept
{
    const auto last = (int) logX.size() - 1;

    if (last < 1 || logX[(size_t) segment] > u)
        return segment;

    // A point exactly on the next start moves on. The result can be the last point, which starts
    // no segment; evaluateHermite() steps back from it.
    while (segment < last && ! (u < logX[(size_t) segment + 1]))
        ++segment;

    return segment;
}
} // namespace

PlotLayer::PlotLayer()
{
    for (auto* paths : { &fillPaths, &linePaths })
        for (auto& path : *paths)
            path.preallocateSpace (reservedPathValues);

    strokeOutline.preallocateSpace (reservedPathValues);
}

void PlotLayer::setCurve (const double* x, const double* y, int curve, bool deferRebuild)
{
    // One bad value refuses the whole call and leaves the earlier curve in place. The x values
    // must be above 0 because their logarithm is taken.
    if (x == nullptr || y == nullptr || curve < 0 || curve >= numCurves
        || ! isAcceptable (x, true) || ! isAcceptable (y, false))
        return;

    auto& c = curves[(size_t) curve];

    // The logarithms are kept by the address of x: the same pointer counts as the same values, so
    // new x values need a new array.
    if (x != c.xAddress || c.count != numPoints)
    {
        c.logX.resize ((size_t) numPoints);
        c.y.resize ((size_t) numPoints);
        c.tangents.resize ((size_t) numPoints);

        for (size_t i = 0; i < (size_t) numPoints; ++i)
            c.logX[i] = std::log (x[i]);
    }

    if (curve == 1)
        hasSecondCurve = true;

    c.xAddress = x;
    c.count = numPoints;

    // A first curve of zeros equals the freshly sized buffer, so the bytes alone would call it
    // unchanged and the layer would stay hidden; hasData catches that.
    if (std::memcmp (c.y.data(), y, sizeof (double) * (size_t) numPoints) != 0 || ! hasData)
    {
        std::memcpy (c.y.data(), y, sizeof (double) * (size_t) numPoints);
        computeTangents (c);
        hasData = true;
        setVisible (true);
    }

    // Deferring lets a caller set both curves and compare the columns once.
    if (! deferRebuild)
        rebuild();
}

void PlotLayer::setStroke (float thickness, juce::Colour colour)
{
    if (strokeEnabled && thickness == strokeThickness && colour == strokeColour)
        return;

    strokeEnabled = true;
    strokeThickness = thickness;
    strokeColour = colour;
    update (false);
}

void PlotLayer::setFill (bool enabled, juce::Colour colour)
{
    if (enabled == fillEnabled && colour == fillColour)
        return;

    fillEnabled = enabled;
    fillColour = colour;
    update (false);
}

void PlotLayer::setFadeWidths (int fadeIn, int fadeOut)
{
    // A rebuild that returned early leaves styleChanged set, so passing the same widths again
    // tries once more.
    if (fadeIn == fadeInWidth && fadeOut == fadeOutWidth && ! styleChanged)
        return;

    fadeInWidth = juce::jmax (0, fadeIn);
    fadeOutWidth = juce::jmax (0, fadeOut);
    // New fades move no column, so the flag has to mark every strip as changed.
    styleChanged = true;
    rebuild();
}

void PlotLayer::update (bool repaintAll)
{
    // With curve 0 at the bottom and curve 1 at the top, every column counts as moved.
    std::fill (columns.y[0].begin(), columns.y[0].end(), (float) getHeight());
    std::fill (columns.y[1].begin(), columns.y[1].end(), 0.0f);
    PlotLayerBase::update (repaintAll);
}

float PlotLayer::getColumnValue (int curve, int column) const noexcept
{
    if (curve < 0 || curve >= numCurves || column < 0)
        return 0.0f;

    const auto& values = columns.value[(size_t) curve];
    return (size_t) column < values.size() ? values[(size_t) column] : 0.0f;
}

float PlotLayer::getColumnY (int curve, int column) const noexcept
{
    if (curve < 0 || curve >= numCurves || column < 0)
        return 0.0f;

    const auto& ys = columns.y[(size_t) curve];
    return (size_t) column < ys.size() ? ys[(size_t) column] : 0.0f;
}

//==============================================================================
void PlotLayer::computeTangents (Curve& c) noexcept
{
    const auto& u = c.logX;
    const auto& y = c.y;
    auto& t = c.tangents;
    const auto last = (size_t) numPoints - 1;

    // Slopes are one-sided at the ends and taken across both neighbours inside: u 0, 1, 3 with y
    // 0, 2, 8 gives a middle slope of 8 / 3. The x values must rise strictly, for these divisions
    // and for the segment walk.
    t[0] = (y[1] - y[0]) / (u[1] - u[0]);

    for (size_t i = 1; i < last; ++i)
        t[i] = (y[i + 1] - y[i - 1]) / (u[i + 1] - u[i - 1]);

    t[last] = (y[last] - y[last - 1]) / (u[last] - u[last - 1]);
}

double PlotLayer::evaluateHermite (const Curve& c, double u, int segment) noexcept
{
    if (c.count < 2)
        return 0.0;

    // The cubic of the last segment also serves points beyond it, and that of the first points
    // before it, where s is negative.
    const auto b = (size_t) juce::jmin (segment, c.count - 2);
    const auto h = c.logX[b + 1] - c.logX[b];
    const auto d = c.y[b + 1] - c.y[b];
    const auto s = u - c.logX[b];
    const auto t0 = c.tangents[b], t1 = c.tangents[b + 1];

    // A cubic through both points with the given slopes: s = 0 gives y[b], s = h gives y[b] + d.
    // With h = 2, d = 4 and flat ends, s = 1 adds 3 - 1 = 2, half way.
    return c.y[b] + t0 * s + (3.0 * d / h - 2.0 * t0 - t1) * s * s / h + (t0 + t1 - 2.0 * d / h) * s * s * s / (h * h);
}

void PlotLayer::computeColumns (Columns& frame, int width, int height) const noexcept
{
    // logXMin and logXMax must be natural logarithms like logX. Column 0 lies at logXMin, and
    // logXMax falls one column past the last.
    const auto pixelsPerLogUnit = (double) width / ((double) logXMax - (double) logXMin);
    const auto h = (double) height;
    const auto numCurvesUsed = hasSecondCurve ? 2 : 1;

    for (size_t n = 0; n < (size_t) numCurves; ++n)
    {
        const auto& curve = curves[n];
        auto& ys = frame.y[n];
        auto& values = frame.value[n];
        auto segment = 0;

        for (int column = 0; column < width; ++column)
        {
            auto value = 0.0;

            // An unused curve is filled in too, with the value 0, so both arrays are defined in
            // each frame.
            if ((int) n < numCurvesUsed)
            {
                const auto u = column / pixelsPerLogUnit + logXMin;
                segment = advanceSegment (curve.logX, segment, u);
                value = evaluateHermite (curve, u, segment);
            }

            const auto lg = value > 0.0 ? std::log10 (value) : lgOfNothing;
            // At height 270 a value of 1e-5 gives lg -5, a fraction of 1 / 2.699, and y = 170. A
            // value of 0 lands about 2.5 heights down, outside the view.
            ys[(size_t) column] = (float) (h - h * (lg - lgBottom) / (lgTop - lgBottom));
            values[(size_t) column] = (float) value;
        }
    }
}

void PlotLayer::rebuild()
{
    const auto width = getWidth(), height = getHeight();

    if (! hasData || width <= 0)
        return;

    // Sized once per width; columns a wider layer gains count as moved.
    const auto size = (size_t) width;

    for (size_t n = 0; n < (size_t) numCurves; ++n)
    {
        columns.y[n].resize (size, n == 0 ? (float) height : 0.0f);
        columns.value[n].resize (size);
        scratch.y[n].resize (size);
        scratch.value[n].resize (size);
    }

    computeColumns (scratch, width, height);
    // This has to come before the swap, while columns still holds the previous heights. Afterwards
    // the old arrays serve as scratch for the next frame.
    repaintChangedStrips (scratch, width, height);
    std::swap (columns, scratch);
    builtSize = { width, height };
    styleChanged = false;
}

void PlotLayer::repaintChangedStrips (const Columns& frame, int width, int height)
{
    // A layer narrower than stripCount gives 0 here; the last strip then covers it all.
    const auto stripWidth = width / stripCount;
    const auto bottom = (float) height;
    const auto t = strokeThickness;

    for (int strip = 0; strip < stripCount; ++strip)
    {
        // The last strip takes the columns that the division leaves over.
        const auto first = strip * stripWidth;
        // Strips share one column, since the line runs from one into the next: with strips 12
        // wide, the first takes columns 0 to 12 and the second 12 to 24.
        const auto end = strip == stripCount - 1 ? width : juce::jmin (width, (strip + 1) * stripWidth + 1);
        // The first changed column of the strip, or -1. From there on later columns widen the area
        // whether they moved or not, because the rest of the strip is repainted as one.
        auto changedFrom = styleChanged ? first : -1;
        auto top = std::numeric_limits<float>::max(), lowest = std::numeric_limits<float>::lowest();

        for (int column = first; column < end; ++column)
        {
            const auto i = (size_t) column;
            const auto new0 = frame.y[0][i], old0 = columns.y[0][i];
            const auto new1 = frame.y[1][i], old1 = columns.y[1][i];
            const auto moved0 = std::abs (new0 - old0) > movedThreshold;
            const auto moved1 = std::abs (new1 - old1) > movedThreshold;

            auto changed = false;
            auto from = 0.0f, to = -1.0f; // the column's vertical extent; none while from > to

            if (! hasSecondCurve && ! fillEnabled)
            {
                // Only the new line is measured; the old one is covered by the area remembered
                // from the last repaint.
                changed = moved0;
                from = new0 - t;
                to = new0 + t;
            }
            else if (! hasSecondCurve)
            {
                // Filled columns count as changed in each frame. When both heights are at or below
                // the bottom edge there is nothing to see and the extent stays empty.
                changed = true;

                if (! (old0 >= bottom && new0 >= bottom))
                {
                    from = juce::jmin (old0, new0) - t;
                    to = juce::jmax (old0, new0) + t;
                }
            }
            else
            {
                // With a stroke, small moves are ignored; without one any difference counts. The
                // extent is the new band between the curves.
                changed = strokeEnabled ? moved0 || moved1 : ! (new0 == old0 && new1 == old1);
                const auto widen = strokeEnabled ? t : 0.0f;
                from = juce::jmin (new0, new1) - widen;
                to = juce::jmax (new0, new1) + widen;
            }

            if (changedFrom < 0 && changed)
                changedFrom = column;

            if (changedFrom >= 0 && from <= to)
            {
                top = juce::jmin (top, from);
                lowest = juce::jmax (lowest, to);
            }
        }

        auto& remembered = stripAreas[(size_t) strip];

        // An unchanged strip keeps its remembered area, as what was drawn there still stands.
        if (changedFrom < 0)
            continue;

        juce::Rectangle<int> dirty;

        if (top <= lowest)
        {
            // Leaves three rows of margin above and below and one column on the left: a change
            // from column 12 with end 25 gives x = 11 and width 14, and top 40.2 gives y = 37.
            const auto y = (int) std::floor (top) - 3;
            dirty = { changedFrom - 1, y, juce::jmax (0, end - 1 - changedFrom + 2), juce::jmax (0, (int) std::ceil (lowest) + 3 - y) };
        }

        if (dirty.isEmpty() && remembered.isEmpty())
            continue;

        if (! dirty.isEmpty())
            repaint (dirty);

        // Repaints where the strip was drawn last time, to wipe the old curve.
        if (remembered != dirty && ! remembered.isEmpty())
            repaint (remembered);

        remembered = dirty.isEmpty() ? dirty : dirty.expanded (0, 1);
    }
}

//==============================================================================
void PlotLayer::buildLine (juce::Path& path, int start, int end) const
{
    const auto& ys = columns.y[0];
    path.clear();

    if (start >= end)
        return;

    path.startNewSubPath ((float) start, ys[(size_t) start] - 1.0f);

    for (auto i = start; i < end; ++i)
    {
        const auto y = ys[(size_t) i];
        // At an end the sentinel makes the difference huge, so end points are kept. Inside,
        // heights 10, 12, 14 give -2 + 2 = 0 and the middle one is dropped, while 10, 12, 13 give
        // -1 and it stays.
        const auto previous = i - 1 >= start ? ys[(size_t) i - 1] : endSentinel;
        const auto next = i + 1 < end ? ys[(size_t) i + 1] : endSentinel;

        // Nearly straight runs keep only their ends.
        if (i != start && std::abs ((previous - y) - (y - next)) <= thinningThreshold)
            continue;

        path.lineTo ((float) i, y - 1.0f);
    }
}

void PlotLayer::buildFill (juce::Path& path, int start, int end) const
{
    // The outline runs right along curve 0, then back left along curve 1, or along the bottom edge
    // when there is just one curve.
    buildLine (path, start, end);

    if (start >= end)
        return;

    if (hasSecondCurve)
    {
        const auto& ys = columns.y[1];

        for (auto i = end - 1; i >= start; --i)
        {
            const auto y = ys[(size_t) i];
            const auto previous = i + 1 < end ? ys[(size_t) i + 1] : endSentinel;
            const auto next = i - 1 >= start ? ys[(size_t) i - 1] : endSentinel;

            if (std::abs ((previous - y) - (y - next)) <= thinningThreshold)
                continue;

            path.lineTo ((float) i, y - 1.0f);
        }
    }
    else
    {
        const auto height = (float) getHeight();
        path.lineTo ((float) (end - 1), height);
        path.lineTo ((float) start, height);
    }

    path.closeSubPath();
}

juce::ColourGradient PlotLayer::makeFade (juce::Colour colour) const
{
    const auto width = (float) getWidth();
    juce::ColourGradient fade (colour.withAlpha ((juce::uint8) 0), 0.0f, 0.0f, colour.withAlpha ((juce::uint8) 0), width, 0.0f, false);
    // The stops are fractions of the width: at 400 wide, fades of 20 and 40 give full colour from
    // 0.05 to 0.9. The width must be above 0, which paint() has checked.
    fade.addColour ((double) ((float) fadeInWidth / width), colour);
    fade.addColour ((double) (((float) getWidth() - (float) fadeOutWidth) / width), colour);
    return fade;
}

void PlotLayer::paint (juce::Graphics& g)
{
    const auto width = getWidth();

    // A layer whose size changed draws nothing until its owner rebuilds it.
    if (! isVisible() || ! hasData || width <= 0 || builtSize != juce::Rectangle<int> (width, getHeight()))
        return;

    const auto n = width / numSegments;

    // Segments share a column so that neighbouring pieces meet. Only the last uses lastEnd: the
    // fill ends with column width - 1, the line one column earlier.
    const auto segmentEnd = [n, width] (int segment, int lastEnd)
    { return segment < numSegments - 1 ? juce::jmin (width, segment * n + n + 1) : lastEnd; };

    if (fillEnabled)
    {
        g.setGradientFill (makeFade (fillColour));

        for (int segment = 0; segment < numSegments; ++segment)
        {
            auto& path = fillPaths[(size_t) segment];
            buildFill (path, segment * n, segmentEnd (segment, width));
            g.fillPath (path);
        }
    }

    if (strokeEnabled)
    {
        g.setGradientFill (makeFade (strokeColour));
        const juce::PathStrokeType stroke (strokeThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

        for (int segment = 0; segment < numSegments; ++segment)
        {
            auto& path = linePaths[(size_t) segment];
            buildLine (path, segment * n, segmentEnd (segment, width - 1));
            // The segments share strokeOutline, so each has to be filled before the next is made.
            stroke.createStrokedPath (strokeOutline, path);
            g.fillPath (strokeOutline);
        }
    }
}

/*
 * Checks a frequency graph and the legend over it by painting both into a recording canvas and
 * searching the recorded lines and texts. A shared fixture sizes the two as a pair, feeds
 * 100-point curves into the display and sends mouse events straight to the legend. The legend
 * turns the pressed point into a frequency and a pixel column, and the expected read-outs are
 * built from the display's own column values at that column. Other tests cover the grid geometry,
 * listener order, scaling and the rejection of bad curve data.
 */
#include <gtest/gtest.h>

#include "common/MouseEvents.h"
#include "common/RecordingGraphicsContext.h"
#include "common/TextRuns.h"
#include "framework/parameters/NumberText.h"
#include "gui/editor/frequency/CVPlotLegend.h"
#include "gui/toolkit/colours/Palette.h"
#include "gui/toolkit/fonts/FontRegistry.h"

#include <array>
#include <cmath>
#include <vector>

namespace
{
using Curve = std::array<double, PlotLayer::numPoints>;
using Fill = RecordingGraphicsContext::Fill;

// The bytes go through CharPointer_UTF8 because juce::String takes a plain char pointer as ASCII.
// The second escape ends before the m, which is no hexadecimal digit.
const juce::String micro (juce::CharPointer_UTF8 ("\xc2\xb5m"));

/** The graph and its legend as the editor places them (graph 457 x 196 inside the legend's
    477 x 230, 34 below its top), with curves whose values change quickly at both ends, so
    that neighbouring pixel columns read differently.
*/
struct FrequencyPlot
{
    // lowerWidth fills the whole lower curve, so a test can set a zero or negative limit at every
    // column at once.
    explicit FrequencyPlot (float s = 1.0f, double lowerWidth = 3.0e-5)
    {
        // Rounds halves up to whole pixels: at scale 1.5, 11 becomes 16.5 and then 17, and 457
        // becomes 685.5 and then 686.
        const auto r = [s] (float n)
        { return (int) std::floor (n * s + 0.5f); };
        display.setScale (s);
        legend.setScale (s);
        display.setBounds (r (11.0f), r (464.0f), r (457.0f), r (196.0f));
        legend.setBounds (r (11.0f), r (430.0f), r (477.0f), r (230.0f));
        legend.setDisplay (&display);

        for (size_t i = 0; i < x.size(); ++i)
        {
            // Logarithmic spacing from 15 at i = 0 to 15 * 2000 = 30000 at i = 99.
            x[i] = 15.0 * std::pow (2000.0, (double) i / 99.0);
            // Half a sine wave: 0 at both ends and nearly 1 in the middle, steepest at the ends,
            // where the tests compare neighbouring columns.
            const auto dip = std::sin (juce::MathConstants<double>::pi * (double) i / 99.0);
            excursion[i] = 4.0e-4 * (1.0 - 0.9 * dip);
            // Falls from 2.0e-4 at the ends to about 0.4e-4 in the middle, so it stays above the
            // default lower limit of 3.0e-5 everywhere.
            upper[i] = 2.0e-4 * (1.0 - 0.8 * dip);
            lower[i] = lowerWidth;
            velocity[i] = 3.0e-4 * (1.0 - 0.7 * dip);
        }

        display.setCurves (x.data(), excursion.data(), upper.data(), lower.data(), velocity.data(), 100);
    }

    // The height is fixed at 100, which the right-click test relies on when it expects the point
    // (150, 100). legendX counts from the legend's left edge, not from the plot's.
    void press (float legendX, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        legend.mouseDown (MouseEvents::make (legend, { legendX, 100.0f }, mods));
    }

    // Paints the legend in its present state, so call it after the press whose read-out is wanted.
    std::unique_ptr<RecordingCanvas> paintLegend()
    {
        auto canvas = std::make_unique<RecordingCanvas> (legend.getWidth(), legend.getHeight());
        legend.paint (canvas->g);
        return canvas;
    }

    /** The texts one read-out column shows, from a layer's column value. */
    juce::String valueAt (int layer, int curve, int column, double factor) const
    {
        // Curve values are in metres: 3.0e-5 becomes 30 with factor 1 and about 1.18 with factor 1
        // / 25.4. Since the value comes from the layer itself, the tests check which column is
        // read and how it is written, not how the curve was interpolated.
        return detail::formatFixed ((double) display.getLayer (layer).getColumnValue (curve, column) * factor * 1.0e6, 1);
    }

    // The curves stay reachable so that a test can change them and hand them over again.
    Curve x {}, excursion {}, upper {}, lower {}, velocity {};
    // Declared before the legend and therefore destroyed after it, so the display outlives the
    // legend that was given its address.
    FrequencyMagnitudeDisplay display;
    CVPlotLegend legend;
};

// The pointers lead into the canvas's own list of fills, so they hold only while the canvas lives
// and nothing more is painted on it. Lines come back in the order they were drawn.
std::vector<const Fill*> linesOf (const RecordingCanvas& canvas, juce::Colour colour)
{
    std::vector<const Fill*> lines;

    for (const auto& fill : canvas.context.fills)
        if (fill.kind == Fill::line && fill.getColour() == colour)
            lines.push_back (&fill);

    return lines;
}
} // namespace

TEST (FrequencyMagnitudeBackground, GridLinesAndLabelsInMetricAndImperialUnits)
{
    struct Case
    {
        float scale;
        bool imperial;
        // Runs parallel to labelMicrometres below: entry i is the text expected at distance i, so
        // both lists must keep the same order.
        std::vector<const char*> labels;
    };

    const Case cases[] = {
        { 1.0f, false, { "1", "2", "5", "10", "20", "50", "100", "200", "500" } },
        { 1.0f, true, { "0.1", "0.2", "0.5", "1", "2", "5", "10", "20", "50" } },
        { 1.5f, false, { "1", "2", "5", "10", "20", "50", "100", "200", "500" } },
    };

    // Ascending, because the recorded lines are compared with it by index in drawing order.
    const double gridMicrometres[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 200, 500 };
    const int strongLines[] = { 20, 100, 1000, 10000, 20000 };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.scale) + (c.imperial ? " imperial" : " metric"));
        FrequencyMagnitudeBackground grid;
        const auto s = c.scale;
        const auto width = (int) std::floor (457.0f * s + 0.5f), height = (int) std::floor (196.0f * s + 0.5f);
        grid.setSize (width, height);
        grid.setScale (s);
        grid.setImperial (c.imperial);

        RecordingCanvas canvas (width, height);
        grid.paint (canvas.g);

        // The casts cut fractions off rather than rounding. At scale 1 this gives x0 = 36, y0 =
        // 12, w = 421, h = 158 and bottom = 170; at 1.5, x0 = 54.75 becomes 54 and h = 294 - 57 =
        // 237.
        const auto x0 = (int) (36.5f * s), y0 = (int) (12.5f * s);
        const auto w = width - x0, h = height - (int) (38.5f * s), bottom = y0 + h;
        // Stretches the metric distances to the imperial grid: the entry 1 becomes 2.54
        // micrometres, which is 0.1 mil, the first imperial label.
        const auto u = c.imperial ? 2.54 : 1.0;

        // Horizontal lines: one per grid distance, in the unit's spacing.
        auto horizontal = linesOf (canvas, juce::Colour (0xff303030));
        // Vertical lines share this colour, so whatever has a height is dropped.
        horizontal.erase (std::remove_if (horizontal.begin(), horizontal.end(), [] (const Fill* f)
                                          { return f->getBounds().getHeight() > 0.0f; }),
                          horizontal.end());
        // Stops the test here on a wrong count, since the loop below indexes both lists together.
        ASSERT_EQ (horizontal.size(), std::size (gridMicrometres));

        for (size_t i = 0; i < horizontal.size(); ++i)
        {
            // The height is cut to whole pixels before the line is set on a pixel centre: with
            // bottom 170, a lift of 40 gives y = 129 + 1.5 = 130.5.
            const auto lift = (int) FrequencyMagnitudeBackground::heightOfDistance (gridMicrometres[i] * u * 1.0e-6, h);
            EXPECT_FLOAT_EQ (horizontal[i]->getBounds().getY(), (float) bottom - ((float) lift - 0.5f)) << gridMicrometres[i];
            EXPECT_FLOAT_EQ (horizontal[i]->getBounds().getX(), (float) (x0 + 1));
            EXPECT_FLOAT_EQ (horizontal[i]->getBounds().getRight(), (float) (x0 + w - 2));
        }

        // Vertical lines: 28 positions; the stronger ones at 20 Hz and the decades, dashed at 20 Hz and 20 kHz.
        std::vector<float> positions;
        // Counts the pieces drawn at each x: one for a solid line, several for a dashed one. Exact
        // float keys work because the positions are whole numbers plus a half, which a float holds
        // exactly.
        std::map<float, int> segments;

        for (const auto colour : { 0xff303030u, 0xff404040u })
        {
            for (const auto* line : linesOf (canvas, juce::Colour (colour)))
            {
                if (line->getBounds().getWidth() > 0.0f)
                    continue;

                const auto lineX = line->getBounds().getX();

                // Only the first piece adds a position, so a dashed line counts once.
                if (segments[lineX]++ == 0)
                    positions.push_back (lineX);

                EXPECT_GE (line->getBounds().getY(), (float) (y0 + 1) - 0.01f);
                EXPECT_LE (line->getBounds().getBottom(), (float) bottom + 0.01f);
            }
        }

        ASSERT_EQ (positions.size(), 28u);

        for (const auto hz : strongLines)
        {
            // Must give the very same float as the painted line, as it is used as a key. A missing
            // line reads as 0 pieces and fails the next check.
            const auto lineX = (float) x0 + (float) (int) FrequencyMagnitudeBackground::xOfFrequency (hz, w) - 0.5f;
            EXPECT_GT (segments[lineX], 0) << hz;
            EXPECT_EQ (segments[lineX] > 1, hz == 20 || hz == 20000) << hz << " Hz is dashed only at the ends";
            EXPECT_EQ (linesOf (canvas, juce::Colour (0xff404040)).size() > 0, true);
        }

        // Distance labels, right-aligned against x0 - 36 s + 26 s, centred on their line.
        const auto font = FontRegistry::getBoldFont (15.0f * s);
        const double labelMicrometres[] = { 1, 2, 5, 10, 20, 50, 100, 200, 500 };

        for (size_t i = 0; i < c.labels.size(); ++i)
        {
            // Half a box above the line: at scale 1 the box is 20 high and starts 10 above, at 1.5
            // it is 30 high and starts 15 above.
            const auto top = bottom - (int) (10.5f * s) - (int) (FrequencyMagnitudeBackground::heightOfDistance (labelMicrometres[i] * u * 1.0e-6, h) - 0.5);

            // A label wholly above the component is clipped away (imperial 50 mil).
            if (top + (int) (20.5f * s) <= 0)
                continue;

            const auto runs = findTextRuns (canvas.context, c.labels[i]);
            ASSERT_FALSE (runs.empty()) << c.labels[i];

            // At scale 1 this is 36 - 36 + 26 = 26, at 1.5 it is 54 - 54 + 39 = 39.
            const auto boxRight = (float) (x0 - (int) (36.0f * s) + (int) (26.5f * s));
            const auto boxCentre = (float) top + 0.5f * (float) (int) (20.5f * s);

            // Of several runs of the same text (the "1" also labels 10 and 100), one is this label.
            const auto matches = std::count_if (runs.begin(), runs.end(), [&] (const auto& run)
                                                {
                                                    const auto right = run.front().origin.x + font.getStringWidthFloat (c.labels[i]);
                                                    // The run's origin lies on the baseline. The text
                                                    // reaches from the ascent above it to the descent
                                                    // below it, so its middle is half their difference
                                                    // above the baseline.
                                                    const auto middle = run.front().origin.y - 0.5f * (font.getAscent() - font.getDescent());
                                                    return run.front().colour == juce::Colour (0xffd0d0d0) && std::abs (right - boxRight) < 1.5f && std::abs (middle - boxCentre) < 1.5f; });
            EXPECT_EQ (matches, 1) << c.labels[i];
        }

        for (const auto* label : { "20", "50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k" })
            EXPECT_FALSE (findTextRuns (canvas.context, label).empty()) << label;
    }
}

TEST (CVPlotLegend, FrequencyTexts)
{
    struct Case
    {
        double hz;
        const char* text;
    };

    // The unit is chosen from the unrounded value: 799.6 is below 800 and stays in whole hertz,
    // though it rounds to "800", while 800.0 already switches to "0.8 k".
    const Case cases[] = {
        { 15.0, "15" },
        { 799.4, "799" },
        { 799.6, "800" },
        { 800.0, "0.8 k" },
        { 12345.0, "12.3 k" },
        { 30000.0, "30.0 k" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (CVPlotLegend::formatFrequency (c.hz), c.text) << c.hz;
}

TEST (CVPlotLegend, PressesBeyondThePlotReadItsEnds)
{
    for (const auto scale : { 1.0f, 1.5f })
    {
        SCOPED_TRACE (scale);
        FrequencyPlot plot (scale);
        const auto area = plot.legend.getPlotArea();
        // The read-out stops two columns short of the plot's width on the right and at column 2 on
        // the left, while the frequency still reads the full 15 and 30.0 k.
        const auto lastColumn = juce::roundToInt (area.getWidth()) - 2;

        struct Case
        {
            float x;
            const char* frequency;
            int column;
        };

        const Case cases[] = {
            { 2.0f, "15", 2 },
            { area.getX() - 1.0f, "15", 2 },
            { area.getRight() + 20.0f, "30.0 k", lastColumn },
            { (float) plot.legend.getWidth() - 1.0f, "30.0 k", lastColumn },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.x);
            plot.press (c.x);
            const auto canvas = plot.paintLegend();

            EXPECT_TRUE (drawsText (*canvas, c.frequency, juce::Colour (Palette::white)));
            EXPECT_TRUE (drawsText (*canvas, plot.valueAt (0, 0, c.column, 1.0) + micro, juce::Colour (Palette::grey)));
            // Layer 1 holds the width limits, with the lower one as curve 0 and the upper one as
            // curve 1, written as a range.
            EXPECT_TRUE (drawsText (*canvas, plot.valueAt (1, 0, c.column, 1.0) + "-" + plot.valueAt (1, 1, c.column, 1.0) + micro, juce::Colour (Palette::white)));
            EXPECT_TRUE (drawsText (*canvas, plot.valueAt (2, 0, c.column, 0.62831855) + "cm/sec", juce::Colour (Palette::lightBlue)));

            // The neighbouring column reads differently: the index matters.
            const auto neighbour = c.column == 2 ? 3 : c.column - 1;
            EXPECT_FALSE (drawsText (*canvas, plot.valueAt (0, 0, neighbour, 1.0) + micro, juce::Colour (Palette::grey)));
        }
    }
}

TEST (CVPlotLegend, WidthTurnsRedAtALowerLimitOfZeroOrBelowAndImperialReadsMil)
{
    struct Case
    {
        const char* what;
        double lowerWidth;
        bool imperial, withDisplay;
        bool red;
    };

    // The last case has a lower limit of 0 but no display to read it from, so the width must stay
    // white.
    const Case cases[] = {
        { "a positive width", 3.0e-5, false, true, false },
        { "a width of 0", 0.0, false, true, true },
        { "a negative width", -1.0e-6, false, true, true },
        { "imperial", 3.0e-5, true, true, false },
        { "no display", 0.0, false, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        FrequencyPlot plot (1.0f, c.lowerWidth);
        plot.legend.setImperial (c.imperial);

        if (! c.withDisplay)
            plot.legend.setDisplay (nullptr);

        plot.press (200.0f);
        const auto canvas = plot.paintLegend();
        const auto widthColour = juce::Colour (c.red ? Palette::red : Palette::white);
        const auto unit = c.imperial ? juce::String ("mil") : micro;

        EXPECT_TRUE (drawsText (*canvas, "Width", widthColour));
        EXPECT_TRUE (drawsText (*canvas, unit, juce::Colour (0xff444444)));

        if (! c.withDisplay)
        {
            // Without a display a dash takes the place of each number, and the unit remains.
            EXPECT_TRUE (drawsText (*canvas, "-" + unit, juce::Colour (Palette::grey)));
            EXPECT_TRUE (drawsText (*canvas, "-" + unit, widthColour));
            EXPECT_TRUE (drawsText (*canvas, "-cm/sec", juce::Colour (Palette::lightBlue)));
            continue;
        }

        // The plot starts at 36 at scale 1, so the press at 200 reads 200 + 1 - 36 + 0.5 = 165.5,
        // cut to column 165.
        const auto column = (int) (200.0f + 1.0f - plot.legend.getPlotArea().getX() + 0.5f);
        const auto q = c.imperial ? 1.0 / 25.4 : 1.0;
        EXPECT_TRUE (drawsText (*canvas, plot.valueAt (0, 0, column, q) + unit, juce::Colour (Palette::grey)));
        EXPECT_TRUE (drawsText (*canvas, plot.valueAt (1, 0, column, q) + "-" + plot.valueAt (1, 1, column, q) + unit, widthColour));
        // The velocity keeps its factor and its unit in imperial too; only the two distances
        // change.
        EXPECT_TRUE (drawsText (*canvas, plot.valueAt (2, 0, column, 0.62831855) + "cm/sec", juce::Colour (Palette::lightBlue)));
    }
}

TEST (CVPlotLegend, RightClickKeepsThePointAndIsToldLastListenerFirst)
{
    struct Listener : CVPlotLegend::Listener
    {
        Listener (std::vector<int>& log, int id)
            : calls (log)
            , name (id)
        {
        }
        void legendRightClicked (CVPlotLegend*, const juce::MouseEvent&) override { calls.push_back (name); }
        std::vector<int>& calls;
        int name;
    };

    // The log and the listeners are declared before the plot, so they are destroyed after the
    // legend that holds the listeners.
    std::vector<int> calls;
    Listener first (calls, 1), second (calls, 2);
    FrequencyPlot plot;
    plot.legend.addListener (&first);
    plot.legend.addListener (&second);
    // Adding a listener a second time must have no effect: the release below logs 2, 1, with the
    // first listener told once and its place unchanged.
    plot.legend.addListener (&first);

    plot.press (150.0f);
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
    plot.legend.mouseDown (MouseEvents::make (plot.legend, { 300.0f, 50.0f }, right));
    // Pressing and dragging with the right button tell nobody yet; the listeners are called on
    // release.
    plot.legend.mouseDrag (MouseEvents::make (plot.legend, { 320.0f, 50.0f }, right, true));
    EXPECT_EQ (plot.legend.getInspectedPoint(), juce::Point<float> (150.0f, 100.0f));
    EXPECT_TRUE (calls.empty());

    plot.legend.mouseUp (MouseEvents::make (plot.legend, { 320.0f, 50.0f }, right));
    EXPECT_EQ (calls, (std::vector<int> { 2, 1 }));

    // A left release opens nothing; a left drag moves the point, hovering and leaving do not.
    calls.clear();
    plot.legend.mouseUp (MouseEvents::make (plot.legend, { 320.0f, 50.0f }, juce::ModifierKeys::leftButtonModifier));
    plot.legend.mouseDrag (MouseEvents::make (plot.legend, { 250.0f, 60.0f }, juce::ModifierKeys::leftButtonModifier, true));
    plot.legend.mouseMove (MouseEvents::make (plot.legend, { 50.0f, 60.0f }));
    plot.legend.mouseExit (MouseEvents::make (plot.legend, { -5.0f, 60.0f }));
    EXPECT_TRUE (calls.empty());
    EXPECT_EQ (plot.legend.getInspectedPoint(), juce::Point<float> (250.0f, 60.0f));
}

TEST (CVPlotLegend, PlotAreasLineUpAndTheInspectedPointFollowsTheScale)
{
    struct Case
    {
        float scale;
        juce::Point<int> graphOrigin;
        juce::Point<float> legendOrigin;
    };

    // The legend starts 34 above the graph, hence 46 = 12 + 34 at scale 1. At 1.25 that is 57.5,
    // expected as 58, while the graph's 12.5 * 1.25 = 15.625 is cut to 15.
    const Case cases[] = {
        { 1.0f, { 36, 12 }, { 36.0f, 46.0f } },
        { 1.25f, { 45, 15 }, { 45.0f, 58.0f } },
        { 1.5f, { 54, 18 }, { 54.0f, 69.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        FrequencyPlot plot (c.scale);
        EXPECT_EQ (plot.display.getPlot().getPosition(), c.graphOrigin);
        EXPECT_EQ (plot.legend.getPlotArea().getPosition(), c.legendOrigin);

        // Both plot areas are one and the same part of the editor, give or take a pixel.
        const auto graphArea = plot.display.getPlot().getBounds() + plot.display.getPosition();
        const auto legendArea = plot.legend.getPlotArea() + plot.legend.getPosition().toFloat();
        EXPECT_NEAR (legendArea.getX(), (float) graphArea.getX(), 1.0f);
        // The pixel of tolerance is needed: at scale 1.25 the legend's plot starts at 538 + 58 =
        // 596 and the graph's at 580 + 15 = 595.
        EXPECT_NEAR (legendArea.getY(), (float) graphArea.getY(), 1.0f);
        EXPECT_NEAR (legendArea.getWidth(), (float) graphArea.getWidth(), 1.0f);
        EXPECT_NEAR (legendArea.getHeight(), (float) graphArea.getHeight(), 1.0f);

        // Every layer was rebuilt for its size: it has a value per pixel column.
        for (int layer = 0; layer < FrequencyMagnitudeDisplay::numLayers; ++layer)
            EXPECT_GT (plot.display.getLayer (layer).getColumnValue (0, graphArea.getWidth() - 1), 0.0f) << layer;
    }

    FrequencyPlot plot;
    // The point a new legend inspects before any press.
    EXPECT_EQ (plot.legend.getInspectedPoint(), juce::Point<float> (268.0f, 0.0f));
    plot.press (300.0f);
    const auto frequency = plot.legend.getInspectedFrequency();

    plot.legend.setScale (1.5f);
    plot.legend.setBounds (17, 645, 717, 345);
    EXPECT_FLOAT_EQ (plot.legend.getInspectedPoint().x, 450.0f);
    // The plot's edges fall on whole pixels, so the scaled point meets a slightly different
    // frequency, and 3 % is allowed.
    EXPECT_NEAR (plot.legend.getInspectedFrequency(), frequency, frequency * 0.03);

    plot.legend.setScale (1.25f);
    // The point is rescaled from the previous scale, not from 1: 450 * 1.25 / 1.5 = 375.
    EXPECT_FLOAT_EQ (plot.legend.getInspectedPoint().x, 375.0f);
}

TEST (FrequencyMagnitudeDisplay, CurvesReachTheirLayersAndBadDataKeepsTheOldCurves)
{
    FrequencyPlot plot;
    // A reference, so the reads below see whatever later setCurves calls have done to the layer.
    const auto& width = plot.display.getLayer (FrequencyMagnitudeDisplay::widthLayer);
    const auto column = 200;
    const auto before = width.getColumnValue (1, column);
    EXPECT_GT (before, width.getColumnValue (0, column)) << "curve 1 of the width layer is its upper limit";
    // The lower curve is constant, so its value is known exactly at any column.
    EXPECT_FLOAT_EQ (width.getColumnValue (0, column), 3.0e-5f);

    // New frequencies in the same array are taken: the layers see another address.
    const auto original = plot.x;
    auto shifted = plot.x;

    for (auto& f : shifted)
        f *= 2.0;

    // Assigning to the array keeps its address, so only the contents tell the display that
    // something changed.
    plot.x = shifted;
    plot.display.setCurves (plot.x.data(), plot.excursion.data(), plot.upper.data(), plot.lower.data(), plot.velocity.data(), 100);
    EXPECT_NE (width.getColumnValue (1, column), before);

    // A count other than 100 or a value that is not finite changes nothing.
    const auto now = width.getColumnValue (1, column);
    // These are the frequencies from before the shift. Were the call accepted, the column would
    // move away from its present value.
    plot.display.setCurves (original.data(), plot.excursion.data(), plot.upper.data(), plot.lower.data(), plot.velocity.data(), 99);
    auto broken = plot.upper;
    // One bad entry among 100 is enough to have the whole set refused, not just the point it
    // belongs to.
    broken[40] = NAN;
    plot.display.setCurves (plot.x.data(), plot.excursion.data(), broken.data(), plot.lower.data(), plot.velocity.data(), 100);
    EXPECT_FLOAT_EQ (width.getColumnValue (1, column), now);
}

#include <gtest/gtest.h>

#include "common/AllocationCounter.h"
#include "common/RecordingGraphicsContext.h"
#include "common/RepaintRecorder.h"
#include "gui/toolkit/plot/Plot.h"
#include "gui/toolkit/plot/PlotLayer.h"

#include <array>
#include <cmath>

namespace
{
using Curve = std::array<double, PlotLayer::numPoints>;

/** 100 frequencies spaced evenly in log from 15 Hz to 30 kHz: the plot's own range. */
Curve frequencies()
{
    Curve x {};

    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 15.0 * std::pow (2000.0, (double) i / 99.0);

    return x;
}

Curve constant (double value)
{
    Curve y {};
    y.fill (value);
    return y;
}

/** The y pixel of a value on the layer's value axis (1e-6 at the bottom, 5e-4 at the top). */
float yOf (double value, int height)
{
    const auto lg = value > 0.0 ? std::log10 (value) : -10.0;
    return (float) (height - height * (lg + 6.0) / (std::log10 (5.0e-4) + 6.0));
}

/** A layer 600 x 200 px in a plot, hidden until its first data. */
struct PlottedLayer
{
    PlottedLayer()
    {
        plot.addLayer (&layer);
        plot.setBounds (0, 0, 600, 200);
    }

    Plot plot;
    PlotLayer layer;
};
} // namespace

TEST (PlotLayer, RefusesValuesThatAreTooLargeNotNumbersOrNotPositiveFrequencies)
{
    const auto x = frequencies();
    const auto good = constant (1.0e-5);

    struct Case
    {
        const char* what;
        size_t index;
        double xValue, yValue;
    };

    const Case cases[] = {
        { "a value of 150000", 40, 0.0, 150000.0 },
        { "a value that is not a number", 3, 0.0, NAN },
        { "an infinite value", 3, 0.0, INFINITY },
        { "a frequency of 0", 0, 0.0, 0.0 },
        { "a negative frequency", 10, -20.0, 0.0 },
        { "a frequency that is not a number", 99, NAN, 0.0 },
        { "a frequency of 150000", 99, 150000.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto badX = x;
        auto badY = good;

        if (c.xValue != 0.0 || std::isnan (c.xValue))
            badX[c.index] = c.xValue;
        else if (c.yValue == 0.0)
            badX[c.index] = 0.0;
        else
            badY[c.index] = c.yValue;

        // A fresh layer stays hidden and without data.
        PlottedLayer fresh;
        fresh.layer.setCurve (badX.data(), badY.data(), 0, false);
        EXPECT_FALSE (fresh.layer.hasCurveData());
        EXPECT_FALSE (fresh.layer.isVisible());

        // A layer with data keeps it, and its columns stay finite.
        PlottedLayer shown;
        shown.layer.setCurve (x.data(), good.data(), 0, false);
        shown.layer.setCurve (badX.data(), badY.data(), 0, false);
        EXPECT_FLOAT_EQ (shown.layer.getColumnValue (0, 300), 1.0e-5f);

        for (int column = 0; column < 600; column += 7)
            ASSERT_TRUE (std::isfinite (shown.layer.getColumnY (0, column))) << column;
    }

    // A curve index other than 0 or 1 is refused too.
    PlottedLayer layer;
    layer.layer.setCurve (x.data(), good.data(), 2, false);
    EXPECT_FALSE (layer.layer.hasCurveData());
}

TEST (PlotLayer, LogarithmsAreCachedByTheAddressOfTheFrequencies)
{
    PlottedLayer plotted;
    auto& layer = plotted.layer;
    auto x = frequencies();

    // A rising curve: the value at a column depends on where the frequencies lie.
    Curve y {};

    for (size_t i = 0; i < y.size(); ++i)
        y[i] = 1.0e-6 * (1.0 + (double) i);

    layer.setCurve (x.data(), y.data(), 0, false);
    const auto before = layer.getColumnValue (0, 300);

    // The same array changed in place keeps the old logarithms.
    for (auto& f : x)
        f *= 2.0;

    layer.setCurve (x.data(), y.data(), 0, false);
    EXPECT_EQ (layer.getColumnValue (0, 300), before);

    // A copy at another address takes the new ones: the curve moves left, values rise.
    const auto copy = x;
    layer.setCurve (copy.data(), y.data(), 0, false);
    EXPECT_LT (layer.getColumnValue (0, 300), before);
}

TEST (PlotLayer, ValueAxisRunsFromOneMicrometreAtTheBottomToFiveHundredAtTheTop)
{
    struct Case
    {
        double value;
        float y;
    };

    const Case cases[] = { { 1.0e-6, 200.0f }, { 5.0e-4, 0.0f }, { 1.0e-5, yOf (1.0e-5, 200) }, { 0.0, yOf (0.0, 200) }, { -3.0e-6, yOf (0.0, 200) } };

    for (const auto& c : cases)
    {
        PlottedLayer plotted;
        const auto x = frequencies();
        const auto y = constant (c.value);
        plotted.layer.setCurve (x.data(), y.data(), 0, false);

        EXPECT_NEAR (plotted.layer.getColumnY (0, 0), c.y, 1.0e-3f) << c.value;
        EXPECT_NEAR (plotted.layer.getColumnY (0, 599), c.y, 1.0e-3f) << c.value;
    }

    EXPECT_GT (yOf (0.0, 200), 400.0f); // far below the bottom edge
}

TEST (PlotLayer, SplineFollowsThePointsAndExtendsPastBothEnds)
{
    PlottedLayer plotted;
    auto& layer = plotted.layer;

    // Points from 100 Hz to 10 kHz only, on a straight line in log-log: v = 1e-6 x f / 100.
    Curve x {}, y {};

    for (size_t i = 0; i < x.size(); ++i)
    {
        x[i] = 100.0 * std::pow (100.0, (double) i / 99.0);
        y[i] = 1.0e-6 * x[i] / 100.0;
    }

    layer.setCurve (x.data(), y.data(), 0, false);

    const auto logRange = std::log (30000.0) - std::log (15.0);

    for (const auto frequency : { 150.0, 1000.0, 7000.0 })
    {
        const auto column = (int) std::lround (600.0 * (std::log (frequency) - std::log (15.0)) / logRange);
        const auto u = std::log (15.0) + column * logRange / 600.0;
        EXPECT_NEAR (layer.getColumnValue (0, column), 1.0e-6 * std::exp (u) / 100.0, 1.0e-8) << frequency;
    }

    // Below the first point and above the last, the end segments carry on as cubics.
    EXPECT_NE (layer.getColumnValue (0, 0), layer.getColumnValue (0, 1));
    EXPECT_NE (layer.getColumnValue (0, 599), layer.getColumnValue (0, 598));

    // The reader answers 0 past the end, before a column and for a curve that is not set.
    EXPECT_EQ (layer.getColumnValue (0, 600), 0.0f);
    EXPECT_EQ (layer.getColumnValue (0, -1), 0.0f);
    EXPECT_EQ (layer.getColumnValue (1, 10), 0.0f);
    EXPECT_EQ (layer.getColumnValue (5, 10), 0.0f);
}

TEST (PlotLayer, FadeWidthsBelowZeroStoreZero)
{
    PlotLayer layer;

    layer.setFadeWidths (-5, 75);
    EXPECT_EQ (layer.getFadeInWidth(), 0);
    EXPECT_EQ (layer.getFadeOutWidth(), 75);

    layer.setFadeWidths (50, -1);
    EXPECT_EQ (layer.getFadeInWidth(), 50);
    EXPECT_EQ (layer.getFadeOutWidth(), 0);
}

TEST (PlotLayer, ALayerOfWidthZeroBuildsAndDrawsNothing)
{
    Plot plot;
    PlotLayer layer;
    plot.addLayer (&layer);
    plot.setBounds (0, 0, 0, 200);

    const auto x = frequencies();
    const auto y = constant (1.0e-5);
    layer.setCurve (x.data(), y.data(), 0, false);
    layer.update (true);

    EXPECT_TRUE (layer.isVisible());
    EXPECT_EQ (layer.getColumnValue (0, 0), 0.0f);

    RecordingCanvas canvas (10, 200);
    layer.paint (canvas.g);
    EXPECT_TRUE (canvas.context.fills.empty());
}

TEST (PlotLayer, OnlyStripsWhoseCurveMovedRepaint)
{
    PlottedLayer plotted;
    auto& layer = plotted.layer;
    const auto x = frequencies();
    auto y = constant (1.0e-5);
    layer.setCurve (x.data(), y.data(), 0, false);
    auto& recorder = RepaintRecorder::installOn (layer);

    // Columns 0 .. 74 form the first strip, 75 .. 149 the second, each overlapping one more.
    // Only the points near 15 Hz move: the first strip repaints, around both heights.
    y[0] = y[1] = 2.0e-5;
    layer.setCurve (x.data(), y.data(), 0, false);

    ASSERT_FALSE (recorder.areas.empty());
    const auto first = recorder.areas.front();
    EXPECT_EQ (first.getX(), 0); // one column further left, cut to the layer
    EXPECT_LE (first.getRight(), 77);
    EXPECT_LE ((float) first.getY(), yOf (2.0e-5, 200) - 3.0f - 2.0f + 1.0f);
    EXPECT_GE ((float) first.getBottom(), yOf (1.0e-5, 200) + 2.0f + 3.0f - 1.0f);

    for (const auto& area : recorder.areas)
        EXPECT_LT (area.getX(), 77) << area.toString();

    // Moving by no more than 0.05 px repaints nothing.
    recorder.clear();
    layer.setCurve (x.data(), y.data(), 0, false);
    y[50] *= 1.0001;
    layer.setCurve (x.data(), y.data(), 0, false);
    EXPECT_TRUE (recorder.areas.empty());

    // A style change repaints every strip, also the remainder past the last whole strip.
    layer.setSize (605, 200);
    layer.update (false);
    recorder.clear();
    layer.setFadeWidths (50, 50);

    juce::RectangleList<int> repainted;

    for (const auto& area : recorder.areas)
        repainted.add (area);

    EXPECT_TRUE (repainted.containsRectangle ({ 0, (int) yOf (1.0e-5, 200) - 2, 605, 4 }));
}

TEST (PlotLayer, RebuildAllocatesNothingAfterTheFirstAtAWidth)
{
    PlottedLayer plotted;
    auto& layer = plotted.layer;
    const auto x = frequencies();
    auto low = constant (2.0e-6), high = constant (1.0e-4);

    layer.setFill (true, juce::Colour (0x40ffffff));
    layer.setCurve (x.data(), high.data(), 1, true);
    layer.setCurve (x.data(), low.data(), 0, false);

    for (const auto width : { 600, 437 })
    {
        SCOPED_TRACE (width);
        layer.setSize (width, 200);
        layer.update (true);

        for (int frame = 1; frame <= 3; ++frame)
        {
            // New data in place, so that every strip moves and repaints.
            low.fill (2.0e-6 * (1.0 + 0.5 * frame));
            high.fill (1.0e-4 / (1.0 + 0.5 * frame));
            layer.setCurve (x.data(), high.data(), 1, true);
            layer.setCurve (x.data(), low.data(), 0, true);

            const AllocationCounter allocations;
            layer.rebuild();
            EXPECT_EQ (allocations.get(), 0) << frame;
        }

        EXPECT_FLOAT_EQ (layer.getColumnValue (0, width - 1), 2.0e-6f * 2.5f);
    }
}

TEST (PlotLayer, PaintsFillUnderAndLineAboveWithFades)
{
    PlottedLayer plotted;
    auto& layer = plotted.layer;
    const auto x = frequencies();
    const auto low = constant (2.0e-6), high = constant (1.0e-4);

    layer.setFill (true, juce::Colour (0x40ffffff));
    layer.setStroke (1.5f, juce::Colour (0xffffffff));
    layer.setFadeWidths (50, 75);
    layer.setCurve (x.data(), high.data(), 1, true);
    layer.setCurve (x.data(), low.data(), 0, false);

    RecordingCanvas canvas (600, 200);
    layer.paint (canvas.g);

    // Five fill segments, then five line outlines, all in fading gradients.
    ASSERT_EQ (canvas.context.fills.size(), 10u);

    for (size_t i = 0; i < 10; ++i)
    {
        const auto& fill = canvas.context.fills[i];
        ASSERT_TRUE (fill.fill.isGradient());
        const auto& gradient = *fill.fill.gradient;
        EXPECT_EQ (gradient.getColourAtPosition (0.0).getAlpha(), 0);
        EXPECT_EQ (gradient.getColourAtPosition (1.0).getAlpha(), 0);
        EXPECT_EQ (gradient.getColourAtPosition (0.5).getAlpha(), i < 5 ? 0x40 : 0xff);
        EXPECT_NEAR (gradient.getColourAtPosition (25.0 / 600.0).getAlpha(), (i < 5 ? 0x40 : 0xff) / 2, 2);
    }

    // The band runs between the two curves, 1 px above their heights.
    const auto band = canvas.context.fills[2].getBounds();
    EXPECT_NEAR (band.getY(), yOf (1.0e-4, 200) - 1.0f, 0.01f);
    EXPECT_NEAR (band.getBottom(), yOf (2.0e-6, 200) - 1.0f, 0.01f);

    const auto line = canvas.context.fills[7].getBounds();
    EXPECT_NEAR (line.getCentreY(), yOf (2.0e-6, 200) - 1.0f, 0.01f);
    EXPECT_NEAR (line.getHeight(), 1.5f, 0.01f);

    // After a change of size nothing is drawn until the owner rebuilds.
    layer.setSize (500, 200);
    RecordingCanvas stale (600, 200);
    layer.paint (stale.g);
    EXPECT_TRUE (stale.context.fills.empty());
}

TEST (Plot, SizesItsLayersAndSkipsOnesDeletedFirst)
{
    Plot plot;
    auto first = std::make_unique<PlotLayer>();
    PlotLayer second;
    plot.addLayer (first.get());
    plot.addLayer (&second);
    plot.addLayer (nullptr);

    EXPECT_FALSE (second.isVisible());
    EXPECT_EQ (plot.getLayers().size(), 2);

    first.reset();
    plot.setBounds (0, 0, 300, 100);
    EXPECT_EQ (plot.getLayers(), juce::Array<juce::Component*> { &second });
    EXPECT_EQ (second.getBounds(), juce::Rectangle<int> (0, 0, 300, 100));
    EXPECT_EQ (second.getParentComponent(), &plot);
}

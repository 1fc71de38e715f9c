#include "gui/editor/frequency/CVPlotLegend.h"
#include "gui/editor/timeline/PlayheadProgressBar.h"
#include "gui/editor/turntable/Turntable.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

// The lathe page's widgets at UI scale 1.5, each step as one display frame would run it.
namespace
{
constexpr float uiScale = 1.5f;

int scaled (float nominal)
{
    return (int) std::floor (nominal * uiScale + 0.5f);
}

/** Collects what a component asks to repaint, as a window would before it paints. */
class DirtyAreas : public juce::CachedComponentImage
{
public:
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        whole = true;
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        return false;
    }
    void releaseResources() override {}

    void clear()
    {
        areas.clear();
        whole = false;
    }

    juce::RectangleList<int> areas;
    bool whole = false;
};

DirtyAreas& collectRepaints (juce::Component& component)
{
    auto areas = std::make_unique<DirtyAreas>();
    auto& result = *areas;
    component.setVisible (true);
    component.setCachedComponentImage (areas.release()); // the component owns it from here
    return result;
}

juce::Image canvasFor (const juce::Component& component)
{
    return { juce::Image::ARGB, component.getWidth(), component.getHeight(), true, juce::SoftwareImageType() };
}

/** The sine-to-geometry graph and its legend where the lathe page puts them. */
struct FrequencyPlot
{
    FrequencyPlot()
    {
        display.setScale (uiScale);
        legend.setScale (uiScale);
        display.setBounds (scaled (11.0f), scaled (464.0f), scaled (457.0f), scaled (196.0f));
        legend.setBounds (scaled (11.0f), scaled (430.0f), scaled (477.0f), scaled (230.0f));
        legend.setDisplay (&display);

        for (size_t i = 0; i < x.size(); ++i)
            x[i] = 15.0 * std::pow (2000.0, (double) i / 99.0);

        feed (0);
    }

    /** Curves of another filter setting: every value moves. */
    void feed (int frame)
    {
        const auto corner = 60.0 + 10.0 * std::sin (0.05 * frame);

        for (size_t i = 0; i < x.size(); ++i)
        {
            curves[0][i] = 2.5e-4 / (1.0 + std::pow (x[i] / corner, 1.3)) + 1.5e-6;
            curves[1][i] = 9.0e-5 / (1.0 + std::pow (x[i] / (150.0 * corner), 2.0)) + 2.0e-5;
            curves[2][i] = 4.0e-5 / (1.0 + std::pow (x[i] / (100.0 * corner), 2.0));
            curves[3][i] = 1.0e-5 * std::pow (x[i] / 15.0, 0.6) / (1.0 + std::pow (x[i] / (230.0 * corner), 3.0));
        }

        display.setCurves (x.data(), curves[0].data(), curves[1].data(), curves[2].data(), curves[3].data(), PlotLayer::numPoints);
    }

    std::array<double, PlotLayer::numPoints> x {};
    std::array<std::array<double, PlotLayer::numPoints>, 4> curves {};
    FrequencyMagnitudeDisplay display;
    CVPlotLegend legend;
};

/** The turntable where the lathe page puts it, a side half cut with 20 marker rings. */
struct LatheTurntable
{
    LatheTurntable()
    {
        turntable.setScale (uiScale);
        turntable.setBounds (0, 0, scaled (449.0f), scaled (101.0f));
        turntable.setUsedFraction (0.5f);

        std::vector<float> starts, ends;

        for (int i = 0; i < 20; ++i)
        {
            starts.push_back (290.0f - 8.0f * (float) i);
            ends.push_back (288.5f - 8.0f * (float) i);
        }

        turntable.setMarkerRings (starts, ends);
        turntable.setCutDiameter (220.0f);
        turntable.setInsideSide (1.0f);
    }

    Turntable turntable;
};
} // namespace

// New curves: the three layers rebuild, and the legend paints its read-out again.
static void frequencyPlotCurves (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    FrequencyPlot plot;
    auto image = canvasFor (plot.legend);
    int frame = 0;

    for (auto _ : state)
    {
        plot.feed (++frame);
        image.clear (image.getBounds());
        juce::Graphics g (image);
        plot.legend.paint (g);
    }

    state.counters["frames/s"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK (frequencyPlotCurves)->Unit (benchmark::kMicrosecond);

// One frame of a drag across the legend: the inspected point moves, the legend paints.
static void frequencyLegendDrag (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    FrequencyPlot plot;
    auto image = canvasFor (plot.legend);
    const auto area = plot.legend.getPlotArea();
    int frame = 0;

    for (auto _ : state)
    {
        const auto x = area.getX() + std::fmod (7.0f * (float) ++frame, area.getWidth());
        const juce::MouseEvent drag (juce::Desktop::getInstance().getMainMouseSource(), { x, 100.0f }, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &plot.legend, &plot.legend, juce::Time(), { x, 100.0f }, juce::Time(), 1, true);
        plot.legend.mouseDrag (drag);
        image.clear (image.getBounds());
        juce::Graphics g (image);
        plot.legend.paint (g);
    }

    state.counters["frames/s"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK (frequencyLegendDrag)->Unit (benchmark::kMicrosecond);

// The disc turns: the star's box is all that repaints.
static void turntableRotation (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    LatheTurntable table;
    auto& disc = table.turntable.getDisc();
    auto& dirty = collectRepaints (disc);
    auto image = canvasFor (disc);
    float angle = 0.0f;

    for (auto _ : state)
    {
        dirty.clear();
        table.turntable.setRotation (angle -= 2.5f);
        juce::Graphics g (image);
        g.reduceClipRegion (dirty.areas);
        disc.paint (g);
    }

    state.counters["frames/s"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK (turntableRotation)->Unit (benchmark::kMicrosecond);

// The whole disc painted after a change of its body (here the used fraction, which moves
// every 0.005): band, rings, label drawn into the body's image, then star and pointer.
static void turntableDiscPaint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    LatheTurntable table;
    auto& disc = table.turntable.getDisc();
    auto image = canvasFor (disc);
    int frame = 0;

    for (auto _ : state)
    {
        table.turntable.setUsedFraction ((++frame & 1) != 0 ? 0.52f : 0.5f);
        image.clear (image.getBounds());
        juce::Graphics g (image);
        disc.paint (g);
    }

    state.counters["frames/s"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK (turntableDiscPaint)->Unit (benchmark::kMicrosecond);

// The side's time line with 50 markers: the play head moves, the bar paints.
static void timeLineFrame (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    PlayheadProgressBar bar;
    bar.setScale (uiScale);
    bar.setBounds (0, 0, scaled (510.0f), scaled (14.0f));
    bar.setSideLength (1800.0);
    bar.setMarkerLength (2.0);

    MarkerSet markers;

    for (int i = 0; i < 50; ++i)
        markers.insert (30.0 + 35.0 * i);

    bar.setMarkers (markers);
    auto image = canvasFor (bar);
    double position = 0.0;

    for (auto _ : state)
    {
        position = std::fmod (position + 0.1, 1800.0);
        bar.setPlayPosition (position);
        juce::Graphics g (image);
        bar.paint (g);
    }

    state.counters["frames/s"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK (timeLineFrame)->Unit (benchmark::kMicrosecond);

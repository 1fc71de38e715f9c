#include "gui/toolkit/colours/Palette.h"
#include "gui/toolkit/meters/LevelMeterComponent.h"
#include "gui/toolkit/plot/Plot.h"
#include "gui/toolkit/plot/PlotLayer.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

namespace
{
using Curve = std::array<double, PlotLayer::numPoints>;

/** The editor's frequency plot: three layers of 600 x 220 px, one of them a filled band. */
struct LayeredFrequencyPlot
{
    LayeredFrequencyPlot()
    {
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = 15.0 * std::pow (2000.0, (double) i / 99.0);

        for (auto& layer : layers)
        {
            layer.setAxisRanges (0.0f, 1.0f, 15.0f, 30000.0f);
            plot.addLayer (&layer);
        }

        layers[1].setFill (true, juce::Colour (0x40ffffff));
        plot.setBounds (0, 0, 600, 220);

        for (auto& layer : layers)
        {
            layer.setStroke (2.25f, juce::Colour (Palette::lightBlue));
            layer.setFadeWidths (75, 75);
        }

        feed (0);
    }

    /** New curves for a frame: every value moves, as when a filter setting changes. */
    void feed (int frame)
    {
        const auto phase = 0.05 * (double) frame;

        for (size_t i = 0; i < x.size(); ++i)
        {
            const auto octave = std::log2 (x[i] / 1000.0);
            curves[0][i] = 2.0e-4 / (1.0 + std::pow (x[i] / (60.0 + 10.0 * std::sin (phase)), 1.2));
            curves[1][i] = 3.0e-5 * (1.0 + 0.2 * std::cos (octave + phase));
            curves[2][i] = 8.0e-5 * (1.0 + 0.3 * std::sin (octave + phase));
            curves[3][i] = 4.0e-6 * std::pow (x[i] / 15.0, 0.55) * (1.0 + 0.1 * std::sin (phase));
        }

        layers[0].setCurve (x.data(), curves[0].data(), 0, false);
        layers[1].setCurve (x.data(), curves[1].data(), 1, true);
        layers[1].setCurve (x.data(), curves[2].data(), 0, false);
        layers[2].setCurve (x.data(), curves[3].data(), 0, false);
    }

    Curve x {};
    std::array<Curve, 4> curves {};
    Plot plot;
    std::array<PlotLayer, 3> layers;
};

/** Collects what a component asks to repaint, as a window would before it paints. */
class IgnoredRepaints : public juce::CachedComponentImage
{
public:
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return false; }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        return false;
    }
    void releaseResources() override {}

    juce::RectangleList<int> areas;
};
} // namespace

// The three layers of the frequency plot take new curves and rebuild, per frame.
static void plotRebuild (benchmark::State& state)
{
    LayeredFrequencyPlot plot;
    int frame = 0;

    for (auto _ : state)
        plot.feed (++frame);

    state.counters["frames/s"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK (plotRebuild)->Unit (benchmark::kMicrosecond);

// The three layers painted whole into an image, as after a rebuild that moved every strip.
static void plotPaint (benchmark::State& state)
{
    LayeredFrequencyPlot plot;
    juce::Image image (juce::Image::ARGB, 600, 220, true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        image.clear (image.getBounds());
        juce::Graphics g (image);

        for (auto& layer : plot.layers)
            layer.paint (g);
    }

    state.counters["frames/s"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK (plotPaint)->Unit (benchmark::kMicrosecond);

// The output level meter at scale 1.5: new levels, the changed strips found and painted, per frame.
static void levelMeterFrame (benchmark::State& state)
{
    constexpr float scale = 1.5f;
    LevelMeterComponent meter;
    meter.setScale (scale);
    meter.useOutputMeterStyle();
    meter.setLayoutValues (0.0f, 15.0f, 0.0f, 15.0f);
    meter.setBounds (0, 0, (int) (70 * scale), (int) (260 * scale));
    meter.setVisible (true);

    auto areas = std::make_unique<IgnoredRepaints>();
    auto* dirty = areas.get();
    meter.setCachedComponentImage (areas.release()); // the meter owns it from here

    juce::Image image (juce::Image::ARGB, meter.getWidth(), meter.getHeight(), true, juce::SoftwareImageType());
    juce::Random random (7);
    int frame = 0;

    for (auto _ : state)
    {
        // Programme levels that wander, with held peaks above them.
        const auto base = -12.0f + 10.0f * std::sin (0.1f * (float) ++frame);

        for (int i = 0; i < 8; ++i)
            meter.setLevel (i, base + 6.0f * random.nextFloat() + ((i & 2) != 0 ? 3.0f : 0.0f));

        dirty->areas.clear();
        meter.levelsChanged();
        meter.updatePeakHolds();

        juce::Graphics g (image);
        g.reduceClipRegion (dirty->areas);
        meter.paint (g);
    }

    state.counters["frames/s"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK (levelMeterFrame)->Unit (benchmark::kMicrosecond);

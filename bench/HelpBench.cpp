#include "gui/shell/overlays/DynamicHelpOverlay.h"

#include "BinaryData.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
const char* const toolbarKeys[] = { "vmEdition", "fullEdition", "abStates", "help", "presetManagement", "settings", "undoRedo" };

/** The help overlay with the mouse set by the benchmark. */
struct BenchOverlay : DynamicHelpOverlay
{
    BenchOverlay()
        : DynamicHelpOverlay ("Bench Product")
    {
        stopTimer();
    }

    PointerState readPointerState() const override { return pointer; }
    juce::Array<juce::Rectangle<int>> getDisplayAreas() const override { return { juce::Rectangle<int> (0, 0, 1920, 1080) }; }

    PointerState pointer { {}, 0, 0, false, true };
};

/** A product's worth of help: 120 keys in the product's JSON besides the embedded texts. */
HelpSources makeSources()
{
    HelpSources sources;
    sources.loadResources (BinaryData::getNamedResource);

    auto help = std::make_unique<juce::DynamicObject>();

    for (int i = 0; i < 120; ++i)
    {
        auto item = std::make_unique<juce::DynamicObject>();
        item->setProperty ("title", "Control " + juce::String (i));
        item->setProperty ("description", "What control " + juce::String (i) + " does, in a sentence or two of ordinary length.");
        help->setProperty ("control" + juce::String (i), juce::var (item.release()));
    }

    auto root = std::make_unique<juce::DynamicObject>();
    root->setProperty ("help", juce::var (help.release()));
    const auto text = juce::JSON::toString (juce::var (root.release())).toStdString();
    sources.setText (HelpSources::productJson, text.data(), text.size());
    return sources;
}
} // namespace

// One hover tick of the help overlay over 120 regions (a 12 x 10 grid over a 1200 x 800
// editor): resting (placing the hidden tip), or moving straight into the next region, which
// looks up and lays out a new tip at once. Needs a display: the tip is a desktop window.
static void helpHoverTick (benchmark::State& state)
{
    if (std::getenv ("DISPLAY") == nullptr)
    {
        state.SkipWithError ("needs a display (xvfb-run)");
        return;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const auto moving = state.range (0) != 0;

    juce::Component editor;
    editor.setBounds (100, 100, 1200, 800);
    BenchOverlay overlay;
    overlay.getSources() = makeSources();
    editor.addAndMakeVisible (overlay);
    overlay.setBounds (editor.getLocalBounds());

    for (int i = 0; i < 120; ++i)
        overlay.addRegion ({ (i % 12) * 100, (i / 12) * 80, 100, 80 }, "control" + juce::String (i));

    int region = 0;
    overlay.pointer.position = { 50, 40 };

    for (auto _ : state)
    {
        if (moving)
        {
            region = (region + 1) % 120;
            overlay.pointer.position = { (region % 12) * 100 + 50, (region / 12) * 80 + 40 };
        }

        overlay.timerCallback();
    }

    state.counters["ticks/s"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK (helpHoverTick)->ArgName ("moving")->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

// Looking up one key through the five sources, the key in the product's JSON.
static void helpTipLookup (benchmark::State& state)
{
    const auto sources = makeSources();
    const juce::String key ("control119");

    for (auto _ : state)
        benchmark::DoNotOptimize (sources.lookUp (key));

    state.counters["lookups/s"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK (helpTipLookup)->Unit (benchmark::kMicrosecond);

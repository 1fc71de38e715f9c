#include "common/RepaintRecorder.h"
#include "common/TemporaryHome.h"
#include "gui/inspection/page/InspectionPage.h"
#include "gui/inspection/report/DiscReportHtml.h"
#include "gui/inspection/waveform/ThumbnailComponent.h"
#include "processor/QvnCorvantaVmAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
/** "mm:ss.mmm" of a time, as the processor writes the report's times. */
juce::String timeText (double seconds)
{
    const auto ms = (int) std::lround (seconds * 1000.0);
    return juce::String (ms / 60000).paddedLeft ('0', 2) + ":" + juce::String (ms / 1000 % 60).paddedLeft ('0', 2) + "." + juce::String (ms % 1000).paddedLeft ('0', 3);
}

/** A 20-minute side with 50 evenly spread markers. */
DiscReport::SideReport twentyMinuteSide (const char* letter)
{
    DiscReport::SideReport side {
        { "disc_side", letter },
        { "disc_speed", "33 1/3" },
        { "disc_diameter", "12 \"" },
        { "content_duration", timeText (1200.0) },
        { "estimated_consumption", "91.3%" },
        { "markers_count", "50" },
        { "base_pitch", "12.9 R/mm" },
        { "base_pitch_imp", "3.28 LPIx100" },
        { "groove_width", juce::String::fromUTF8 ("65 \xce\xbcm") },
        { "groove_width_imp", "2.56 mil" },
        { "land", juce::String::fromUTF8 ("13 \xce\xbcm") },
        { "land_imp", "0.51 mil" },
        { "marker_last_length", timeText (22.0) },
    };

    for (int n = 1; n <= 50; ++n)
    {
        const auto key = "marker_" + juce::String (n);
        side[key + "_time"] = timeText (24.0 * n);
        side[key + "_length"] = timeText (22.0);
    }

    return side;
}
} // namespace

// The whole report of two 20-minute sides with 50 markers each, as the report buttons write it
// on the message thread when clicked.
static void discReportDocument (benchmark::State& state)
{
    const std::vector<DiscReport::SideReport> sides { twentyMinuteSide ("A"), twentyMinuteSide ("B") };
    const juce::Time clock (2026, 11, 12, 18, 58, 0, 0, true);
    size_t bytes = 0;

    for (auto _ : state)
    {
        const auto document = DiscReportHtml::writeDiscReport (sides, "Benchmark Project", clock);
        bytes = document.getNumBytesAsUTF8();
        benchmark::DoNotOptimize (bytes);
    }

    state.counters["bytes"] = (double) bytes;
}

// The waveform view taking a capture of 18 s of 176.4 kHz stereo, one summary value per
// sample, as the inspection page loads it when it opens.
static void thumbnailLoad (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const double rate = 176400.0;
    juce::AudioBuffer<float> capture (2, (int) (18.0 * rate));

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < capture.getNumSamples(); ++i)
            capture.setSample (c, i, 0.5f * std::sin (0.001f * (float) (i + 100 * c)));

    {
        ThumbnailComponent view (1);
        view.setSize (1000, 120);

        for (auto _ : state)
        {
            view.loadBuffer (capture, rate);
            benchmark::DoNotOptimize (view.getTotalLength());
        }
    }

    state.counters["samples/s"] = benchmark::Counter ((double) state.iterations() * capture.getNumSamples(), benchmark::Counter::kIsRate);
}

// A play-head move on the groove microscope page at 1.5: the move as the page hears of it
// (camera, cursor, time labels and the Head values of a 4-second capture at 176.4 kHz), then
// the repaint of what the move marked dirty.
static void inspectionPlayheadMove (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const TemporaryHome home;
    const double rate = 176400.0;
    const int count = (int) (4.0 * rate);

    std::vector<GrooveRecord> groove ((size_t) count);

    for (int i = 0; i < count; ++i)
    {
        const auto base = 0.14 - 1e-6 * (double) i / 2000.0;
        const auto swing = 2e-5 * std::sin (0.01 * i);
        groove[(size_t) i] = { base - 3e-5 + swing, base + 3e-5 + swing, std::fmod (i / (rate * 1.8), 1.0), base };
    }

    juce::AudioBuffer<float> capture (2, count);
    capture.clear();

    {
        QvnCorvantaVmAudioProcessor processor;
        InspectionPage page (processor.getParamController(), processor);
        page.setBounds (0, 0, 1644, 996);
        page.setScale (1.5f);
        page.setVisible (true);

        auto& microscope = page.getMicroscope();
        microscope.setDiscDiameter (300.0f);
        microscope.setSampleRate (rate);
        microscope.setGrooveData (groove.data(), count, 0.0);
        page.setMode (true);
        page.setCapturedAudio (capture, rate, 0.0);

        auto& dirty = RepaintRecorder::installOn (page);
        juce::Image image (juce::Image::ARGB, page.getWidth(), page.getHeight(), true);
        double seconds = 0.0;
        int64_t pixels = 0;

        for (auto _ : state)
        {
            seconds = std::fmod (seconds + 0.0137, 4.0);
            dirty.clear();
            page.playHeadMoved (seconds, InspectionPage::byEditor);

            juce::RectangleList<int> area;

            for (const auto& r : dirty.areas)
                area.add (r);

            juce::Graphics g (image);
            g.reduceClipRegion (area);
            page.paintEntireComponent (g, false);

            for (const auto& r : area)
                pixels += (int64_t) r.getWidth() * r.getHeight();
        }

        state.counters["dirty px"] = (double) pixels / (double) juce::jmax ((int64_t) 1, (int64_t) state.iterations());
        state.counters["moves/s"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
    }
}

BENCHMARK (discReportDocument)->Unit (benchmark::kMillisecond);
BENCHMARK (thumbnailLoad)->Unit (benchmark::kMillisecond);
BENCHMARK (inspectionPlayheadMove)->Unit (benchmark::kMillisecond);

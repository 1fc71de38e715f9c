#include "common/TemporaryHome.h"
#include "dsp/LatheEngine.h"
#include "dsp/disc/SideBlockStatistics.h"
#include "processor/GuiDataId.h"
#include "processor/ParameterTable.h"
#include "processor/QvnCorvantaVmAudioProcessor.h"
#include "processor/ResponseCurve.h"
#include "processor/TimeText.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

namespace
{
/** One computation of the editor's response curves with every pre-processor on. */
void responseCurve (benchmark::State& state)
{
    LatheEngine engine;
    engine.setPreprocessorsActive (true);
    engine.prepare (48000.0, 1);
    engine.setExcursionHighPass (true, 20.0, ExcursionHighPass::Slope::dB24);
    engine.setEllipticalHighPass (true, 150.0, EllipticalHighPass::Slope::dB12);
    engine.setVelocityLowPass (true, 15000.0, VelocityLowPass::Slope::dB12);

    ResponseCurve curve;
    std::array<double, ResponseCurve::numValues> values {};

    for (auto _ : state)
    {
        curve.compute (engine, {}, values.data());
        benchmark::DoNotOptimize (values.data());
    }
}
} // namespace

BENCHMARK (responseCurve)->Unit (benchmark::kMicrosecond);

namespace
{
/** A prepared processor as the editor finds it: one side, played for a moment. */
struct EditorView
{
    EditorView()
    {
        processor.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;

        for (int b = 0; b < 20; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (c, i, 0.3f * std::sin (0.05f * (float) (b * 512 + i)));

            const juce::ScopedLock lock (processor.getCallbackLock());
            processor.processBlock (buffer, midi);
        }
    }

    TemporaryHome home;
    QvnCorvantaVmAudioProcessor processor;
};

/** One round of the editor's requests, every id but the capture, answered as the audio
    thread answers them; the curves are computed in every round. */
void answerRound (benchmark::State& state)
{
    EditorView view;
    auto& processor = view.processor;

    for (auto _ : state)
    {
        processor.sendControl ((int) GuiControlId::requestGeometryCurves, {});

        for (int id = 0; id < DataInterface::numSlots; ++id)
            if (id != (int) GuiDataId::grooveCapture)
                processor.markPending (id);

        const juce::ScopedLock lock (processor.getCallbackLock());
        processor.flushPending();
    }
}

/** The disc report of two sides of 20 minutes, every block analysed. */
void discReport (benchmark::State& state)
{
    EditorView view;
    auto& processor = view.processor;
    auto& params = processor.getParamController();
    params.applyChangesWithHistory ({ { SideEntry::keys().begin, TimeText::format (0.0) }, { SideEntry::keys().end, TimeText::format (1200.0) } }, false);
    params.applyChangesWithHistory ({ { "markers", TimeText::formatMarkers ({ 200.0, 500.0, 900.0 }) } }, false);
    params.markChanged (discSpeedRPMIndex);
    processor.dispatchAllParameterChanges();
    processor.storeSelectedSide();
    processor.copySide (0, 1, 1300.0);

    // Statistics of a whole side: a loud programme in every block.
    SideBlockStatistics statistics;
    statistics.resize (1200 * 195);
    BlockRecord record;

    for (auto& value : record.values)
        value = 0.25f;

    record[BlockRecord::minMid] = -0.25f;
    record[BlockRecord::minSide] = -0.25f;

    for (int64_t i = 0; i < statistics.getBlockCount(); ++i)
        statistics.commitBlock (i, record);

    const auto bytes = statistics.saveToFloats();
    juce::MemoryBlock block (bytes.data(), bytes.size());
    processor.restoreSides ({ block, block }, {});

    for (auto _ : state)
    {
        auto reports = processor.buildDiscReport();
        benchmark::DoNotOptimize (reports.data());
    }
}
} // namespace

BENCHMARK (answerRound)->Unit (benchmark::kMicrosecond);
BENCHMARK (discReport)->Unit (benchmark::kMillisecond);

#include "dsp/disc/CoarsePlacementModel.h"
#include "dsp/disc/DiscSide.h"
#include "dsp/disc/GrooveBuffer.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
/** A 20-minute side whose every block holds a programme: what the refresh thread rebuilds at
    most every 200 ms while the host plays. */
void coarsePlacementModelBuild (benchmark::State& state)
{
    const int blocks = 20 * 60 * 195;
    const bool fixedPitch = state.range (0) != 0;

    SideBlockStatistics statistics;
    statistics.resize (blocks);

    for (int k = 0; k < blocks; ++k)
    {
        const auto level = (float) (0.5 + 0.4 * std::sin (k * 0.01));
        BlockRecord r;
        r.values = { -level, level, 0.3f * level, -0.3f * level, 2000.0f * level, 600.0f * level };
        statistics.commitBlock (k, r);
    }

    SideLayout layout;
    layout.cut.fixedPitch = fixedPitch ? 0.001 / 7.0 : 0.0;
    layout.cutParametersSet = true;

    CoarsePlacementModel model;

    for (auto _ : state)
    {
        model.build (layout, statistics);
        benchmark::DoNotOptimize (model.getFinalRadius());
    }

    state.SetLabel (fixedPitch ? "fixed pitch" : "variable pitch");
}

/** The refresh of a 20-minute side: the chunked copy of its statistics and the build. */
void discSideRefresh (benchmark::State& state)
{
    DiscSide side;
    const double rate = 192000.0;
    side.configure (0, (int64_t) (20 * 60 * rate), 100.0 / 3.0, 0.5, rate);
    side.setCutParameters ({});

    for (auto _ : state)
    {
        side.setDirty();
        side.refreshModel();
    }
}

/** A full snapshot of 18 s at 192 kHz, as the microscope asks for it: into the snapshot the
    last read gave back, or, while the reader still holds that one, into a new snapshot. */
void grooveBufferRead (benchmark::State& state)
{
    const double rate = 192000.0;
    const bool readerHoldsSnapshot = state.range (0) != 0;
    GrooveBuffer buffer;
    buffer.setSampleRate (rate);

    const auto capacity = (int64_t) buffer.getCapacity();

    for (int64_t i = 0; i < capacity; ++i)
        buffer.write (0.1 - 1.0e-9 * (double) i, 0.1 - 1.0e-9 * (double) i + 6.5e-5, 0.1, 0.0, 0.0, i, GrooveBuffer::Mode::hostSynchronised);

    auto held = buffer.read();

    if (! readerHoldsSnapshot)
        held.reset();

    for (auto _ : state)
    {
        auto snapshot = buffer.read();
        benchmark::DoNotOptimize (snapshot->records.data());

        if (readerHoldsSnapshot)
            held = std::move (snapshot);
    }

    state.SetBytesProcessed ((int64_t) state.iterations() * capacity * (int64_t) (sizeof (GrooveRecord) + 2 * sizeof (float)));
    state.SetLabel (readerHoldsSnapshot ? "into a new snapshot" : "into the last snapshot");
}

/** The audio thread's share: one groove record per lathe frame, at 192 kHz. The ring's pages
    are first touched by these writes during the 18 s after a prepare; later passes find them
    in place. */
void grooveBufferWrite (benchmark::State& state)
{
    const bool pagesInPlace = state.range (0) != 0;
    GrooveBuffer buffer;
    buffer.setSampleRate (192000.0);
    int64_t index = 0;

    const auto write = [&]
    {
        buffer.write (0.1, 0.1 + 6.5e-5, 0.1, 0.0, 0.0, index, GrooveBuffer::Mode::hostSynchronised);
        ++index;
    };

    if (pagesInPlace)
        for (size_t i = 0; i < buffer.getCapacity(); ++i)
            write();

    for (auto _ : state)
    {
        // Past one whole ring of first touches the figure would no longer be what it names.
        if (! pagesInPlace && (size_t) index + 192000 > buffer.getCapacity())
        {
            state.SkipWithError ("ring full");
            break;
        }

        for (int i = 0; i < 192000; ++i)
            write();
    }

    state.counters["realtime_factor"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
    state.SetLabel (pagesInPlace ? "pages in place" : "first touch");
}

} // namespace

BENCHMARK (coarsePlacementModelBuild)->ArgName ("fixed")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (discSideRefresh)->Unit (benchmark::kMillisecond);
BENCHMARK (grooveBufferRead)->ArgName ("held")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (grooveBufferWrite)->ArgName ("warm")->Arg (0)->Arg (1)->Iterations (16)->Unit (benchmark::kMillisecond);

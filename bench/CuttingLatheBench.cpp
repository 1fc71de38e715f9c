#include "dsp/core/StereoBlock.h"
#include "dsp/lathe/CuttingLathe.h"
#include "dsp/lathe/CuttingNetworks.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr double latheRate = 192000.0; // 48 kHz "Precise"

std::unique_ptr<CuttingLathe> makeLathe (PickupType type)
{
    auto lathe = std::make_unique<CuttingLathe>();
    lathe->setExcursionScale ({ std::pow (10.0, -6.0 / 20.0), 0.07, 1.0, 1.0 });
    lathe->setFixedPitch (0.0);
    lathe->reserve (latheRate);
    lathe->prepare (latheRate, Quality::precise, 1);
    lathe->setActiveSideRange (0, (int64_t) (20.0 * 60.0 * latheRate), 100.0 / 3.0, 0.5, latheRate);
    lathe->setPickupType (type, 1, latheRate);
    lathe->reset();
    return lathe;
}

/** One second of noise at -12 dBFS through the lathe in 32-frame blocks, variable pitch, host
    playing. The realtime_factor counter is seconds of audio per second of CPU. */
void cuttingLatheRealtime (benchmark::State& state)
{
    const auto type = static_cast<PickupType> (state.range (0));
    auto lathe = makeLathe (type);

    const auto frames = (size_t) latheRate;
    std::vector<StereoFrame> programme (frames);
    std::mt19937 random (1);
    std::uniform_real_distribution<double> noise (-0.25, 0.25);

    for (auto& frame : programme)
        frame = { noise (random), noise (random) };

    int64_t position = 0;

    for (auto _ : state)
    {
        for (size_t start = 0; start < frames; start += 32)
        {
            StereoBlock block;
            block.count = 32;
            std::copy (programme.begin() + (long) start, programme.begin() + (long) start + 32, block.frames);
            lathe->process (block, position, true);
            benchmark::DoNotOptimize (block.frames[0]);
            position += 32;
        }
    }

    state.counters["realtime_factor"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
}

/** The cutting networks alone, as the feedback monitor runs them: one second at 192 kHz. */
void cuttingNetworksRealtime (benchmark::State& state)
{
    CuttingNetworks networks;
    networks.design (latheRate, 9);
    const bool clip = state.range (0) != 0;

    std::vector<StereoFrame> programme ((size_t) latheRate);
    std::mt19937 random (2);
    std::uniform_real_distribution<double> noise (-0.25, 0.25);

    for (auto& frame : programme)
        frame = { noise (random), noise (random) };

    for (auto _ : state)
    {
        for (size_t start = 0; start < programme.size(); start += 32)
        {
            StereoBlock block;
            block.count = 32;
            std::copy (programme.begin() + (long) start, programme.begin() + (long) start + 32, block.frames);
            networks.process (block, clip);
            benchmark::DoNotOptimize (block.frames[0]);
        }
    }

    state.counters["realtime_factor"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
}

/** A host jump: the lathe rebuilds half a revolution and more of look-back state on the audio
    thread, at 192 kHz and 33 1/3 RPM. */
void cuttingLatheSeek (benchmark::State& state)
{
    auto lathe = makeLathe (PickupType::club);
    int64_t position = (int64_t) (60.0 * latheRate);

    for (auto _ : state)
    {
        lathe->seek (position);
        position += 100000;
    }
}

/** The host starts playing: the lathe clears its rings and seeks on the audio thread, at
    192 kHz and 33 1/3 RPM. */
void cuttingLatheStart (benchmark::State& state)
{
    auto lathe = makeLathe (PickupType::hifi);
    StereoBlock block;
    block.count = 32;
    int64_t position = (int64_t) (60.0 * latheRate);

    for (auto _ : state)
    {
        lathe->process (block, position, false);
        lathe->process (block, position, true);
        benchmark::DoNotOptimize (block.frames[0]);
        position += 100000;
    }
}

/** A free-running cut starts from the lead-in, as when the host's sync is switched off: the
    lathe resets and plays its first block, at 192 kHz and 33 1/3 RPM. */
void cuttingLatheFreeStart (benchmark::State& state)
{
    auto lathe = makeLathe (PickupType::hifi);
    lathe->setFreeRunning (true);
    StereoBlock block;
    block.count = 32;

    for (auto _ : state)
    {
        lathe->reset();
        lathe->process (block, 0, true);
        benchmark::DoNotOptimize (block.frames[0]);
    }
}
} // namespace

BENCHMARK (cuttingLatheRealtime)->ArgName ("type")->Arg (0)->Arg (1)->Arg (3)->Unit (benchmark::kMillisecond);
BENCHMARK (cuttingNetworksRealtime)->ArgName ("clip")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (cuttingLatheSeek)->Unit (benchmark::kMillisecond);
BENCHMARK (cuttingLatheStart)->Unit (benchmark::kMillisecond);
BENCHMARK (cuttingLatheFreeStart)->Unit (benchmark::kMillisecond);

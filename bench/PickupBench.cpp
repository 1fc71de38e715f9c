/*
 * Times two stages of groove playback, the pickup and the wow delay, at the 192 kHz lathe rate.
 * Both benchmarks read the same precomputed groove, so one iteration stands for one second of
 * audio. Each sets its object up, resets it and then feeds it frame by frame.
 */
#include "BenchTiming.h"
#include "dsp/pickup/PickupModel.h"
#include "dsp/pickup/WowDelay.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double pickupLatheRate = 192000.0; // 48 kHz at Precise
// Negative: added to the left wall and subtracted from the right, it puts the walls 65e-6 m apart
// at rest, left at -32.5e-6 and right at +32.5e-6.
constexpr double halfWidth = -32.5e-6;

/** One second of a lateral and vertical groove (m) at the lathe rate: two tones and a little
    noise, at about -12 dBFS of cut. */
const std::vector<StereoFrame>& groove()
{
    static const auto walls = []
    {
        std::vector<StereoFrame> w ((size_t) pickupLatheRate);
        uint32_t state = 1;

        for (size_t n = 0; n < w.size(); ++n)
        {
            state = state * 1664525u + 1013904223u;
            // The top 24 bits of the generator scale to 0 up to just under 1; centred and
            // multiplied by 2e-7 they give noise of at most 1e-7 m either way. The fixed seed
            // repeats it in each run.
            const double noise = ((double) (state >> 8) / 16777216.0 - 0.5) * 2e-7;
            const double t = (double) n / pickupLatheRate;
            const double m = 5e-6 * std::sin (2.0 * M_PI * 440.0 * t) + noise;
            const double s = 2e-6 * std::sin (2.0 * M_PI * 3000.0 * t);
            w[n] = { m + s + halfWidth, m - s - halfWidth };
        }

        return w;
    }();

    return walls;
}

/** The whole pickup per lathe-rate frame, every defect on, live. */
void pickupProcess (benchmark::State& state)
{
    const auto type = (PickupType) state.range (0);
    PickupModel pickup;
    pickup.prepare (pickupLatheRate);
    pickup.setRpm (100.0 / 3.0);
    pickup.setType (type, 12, pickupLatheRate);
    pickup.setDisplacementScale (2.2228910213459283e-05);
    pickup.setWear (true, 0.3);
    pickup.setDust (true, 1.0);
    pickup.setCrackleAmount (0.3);
    pickup.setClicksAmount (0.3);
    pickup.setNoise (true, 1.0);
    pickup.reset();

    for (auto _ : state)
        for (const auto& w : groove())
            benchmark::DoNotOptimize (pickup.process (w.left, w.right, 0.1, halfWidth, true));

    setRealtimeFactor (state);
    state.SetLabel (type == PickupType::hifi ? "Hifi" : (type == PickupType::club ? "Club" : "Midfi"));
}

void wowDelay (benchmark::State& state)
{
    WowDelay wow;
    wow.rebuild (pickupLatheRate, 100.0 / 3.0);
    wow.reset();

    for (auto _ : state)
        for (const auto& w : groove())
            benchmark::DoNotOptimize (wow.processModulated (w));

    setRealtimeFactor (state);
}
} // namespace

BENCHMARK (pickupProcess)->ArgName ("type")->Arg (2)->Arg (3)->Arg (4)->Unit (benchmark::kMillisecond);
BENCHMARK (wowDelay)->Unit (benchmark::kMillisecond);

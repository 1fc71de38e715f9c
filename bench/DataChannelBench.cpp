#include "dsp/LatheEngine.h"
#include "processor/ResponseCurve.h"

#include <benchmark/benchmark.h>

#include <array>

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

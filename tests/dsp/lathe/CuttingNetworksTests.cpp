#include "dsp/core/StereoBlock.h"
#include "dsp/lathe/CuttingNetworks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
/** Runs a signal through networks in 32-frame blocks; returns the left channel. */
std::vector<StereoFrame> run (CuttingNetworks& networks, const std::vector<StereoFrame>& input, bool clip)
{
    std::vector<StereoFrame> output (input.size());

    for (size_t start = 0; start + 32 <= input.size(); start += 32)
    {
        StereoBlock block;
        block.count = 32;
        std::copy (input.begin() + (long) start, input.begin() + (long) start + 32, block.frames);
        networks.process (block, clip);
        std::copy (block.frames, block.frames + 32, output.begin() + (long) start);
    }

    return output;
}

std::vector<StereoFrame> sine (double frequencyHz, double rate, double amplitude, size_t frames)
{
    std::vector<StereoFrame> signal (frames);

    for (size_t i = 0; i < frames; ++i)
    {
        const double x = amplitude * std::sin (2.0 * M_PI * frequencyHz / rate * (double) i);
        signal[i] = { x, x };
    }

    return signal;
}

std::vector<StereoFrame> noise (size_t frames, double amplitude)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<double> value (-amplitude, amplitude);
    std::vector<StereoFrame> signal (frames);

    for (auto& frame : signal)
        frame = { value (random), value (random) };

    return signal;
}

/** dB gain of the last second, fitted at the frequency. */
double gainDb (const std::vector<StereoFrame>& output, double frequencyHz, double rate, double amplitude)
{
    const double w = 2.0 * M_PI * frequencyHz / rate;
    const auto n = (size_t) rate;
    double c = 0.0, s = 0.0;

    for (size_t i = output.size() - n; i < output.size(); ++i)
    {
        c += output[i].left * std::cos (w * (double) i);
        s += output[i].left * std::sin (w * (double) i);
    }

    return 20.0 * std::log10 (2.0 * std::hypot (c, s) / (double) n / amplitude);
}

bool allFinite (const std::vector<StereoFrame>& signal)
{
    for (const auto& frame : signal)
        if (! std::isfinite (frame.left) || ! std::isfinite (frame.right))
            return false;

    return true;
}
} // namespace

// Recording and playback curves undo each other within their tolerances; the amplifier's
// band limit takes the top off above 20 kHz.
TEST (CuttingNetworks, PassTheAudioBandAndLimitTheUltrasonic)
{
    constexpr double rate = 192000.0;
    CuttingNetworks networks;
    networks.design (rate, 1234);

    for (const double frequencyHz : { 20.0, 100.0, 1000.0, 5000.0 })
    {
        networks.reset();
        EXPECT_NEAR (gainDb (run (networks, sine (frequencyHz, rate, 0.1, (size_t) (1.5 * rate)), false), frequencyHz, rate, 0.1), 0.0, 0.5)
            << frequencyHz << " Hz";
    }

    networks.reset();
    EXPECT_LT (gainDb (run (networks, sine (20000.0, rate, 0.1, (size_t) (1.5 * rate)), false), 20000.0, rate, 0.1), -3.0);
}

TEST (CuttingNetworks, TheSeedDecidesEveryDrawnComponent)
{
    constexpr double rate = 96000.0;
    const auto input = noise (9600, 0.5);
    std::vector<StereoFrame> outputs[3];
    const int seeds[] = { 1234, 1234, 1235 };

    for (int i = 0; i < 3; ++i)
    {
        CuttingNetworks networks;
        networks.design (rate, seeds[i]);
        outputs[i] = run (networks, input, false);
    }

    EXPECT_TRUE (outputs[0] == outputs[1]);
    EXPECT_FALSE (outputs[0] == outputs[2]);
}

// When the breaker cuts the drive the signal is clipped near its own recent level; at every
// lathe rate, down to 44.1 kHz where the band edge lies past half the rate, it stays finite.
TEST (CuttingNetworks, ClipAndStayFiniteAtEveryLatheRate)
{
    for (const double rate : { 44100.0, 64000.0, 88200.0, 192000.0, 384000.0 })
    {
        const auto input = noise ((size_t) (0.5 * rate), 1.0);
        CuttingNetworks networks;
        networks.design (rate, 99);

        const auto open = run (networks, input, false);
        networks.reset();
        const auto clipped = run (networks, input, true);

        EXPECT_TRUE (allFinite (open)) << rate;
        EXPECT_TRUE (allFinite (clipped)) << rate;
        EXPECT_FALSE (open == clipped) << rate;
    }
}

#include "BuiltPlugin.h"

#include "dsp/LatheEngine.h"

#include <cmath>

namespace
{
constexpr double processingRate = 48000.0;
constexpr int processingBlock = 100;

/** Feeds a hosted plug-in a continuous stereo signal in host blocks and keeps what went in
    and what came out, frame by frame. */
struct Stream
{
    explicit Stream (HostedPlugin& p)
        : plugin (p)
    {
    }

    static float signal (juce::int64 frame, int channel)
    {
        return 0.25f * (float) std::sin (0.031 * (double) frame + 0.7 * channel);
    }

    /** Processes one block; poke may change its input first. */
    void run (int numFrames, const std::function<void (juce::AudioBuffer<float>&)>& poke = {})
    {
        juce::AudioBuffer<float> block (2, numFrames);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < numFrames; ++i)
                block.setSample (c, i, signal (position + i, c));

        if (poke)
            poke (block);

        for (int c = 0; c < 2; ++c)
            in[c].insert (in[c].end(), block.getReadPointer (c), block.getReadPointer (c) + numFrames);

        plugin.process (block);

        for (int c = 0; c < 2; ++c)
            out[c].insert (out[c].end(), block.getReadPointer (c), block.getReadPointer (c) + numFrames);

        position += numFrames;
    }

    void runFrames (juce::int64 numFrames)
    {
        while (numFrames > 0)
        {
            const auto n = (int) juce::jmin ((juce::int64) processingBlock, numFrames);
            run (n);
            numFrames -= n;
        }
    }

    HostedPlugin& plugin;
    juce::int64 position = 0;
    std::vector<float> in[2], out[2];
};

int engineLatency (int quality, double rate)
{
    LatheEngine engine;
    engine.setQuality (static_cast<Quality> (quality));
    engine.prepare (rate, 0);
    return (int) engine.getLatencySamples();
}

const int bypassFadeFrames = (int) std::floor (processingRate * 0.15 + 0.5);
} // namespace

using Processing = EachFormat;

TEST_P (Processing, ReportsTheEnginesLatencyForEachQualityAndRate)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (const auto quality : { 0, 1 })
        {
            plugin->release();
            ASSERT_TRUE (plugin->setParameterText (38, quality == 0 ? "Eco" : "Precise"));
            plugin->prepare (rate, 512);
            EXPECT_EQ (plugin->getLatencySamples(), engineLatency (quality, rate)) << rate << " Hz, quality " << quality;
        }
    }
}

TEST_P (Processing, ReportsTheNewLatencyWhenQualityChanges)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    plugin->prepare (processingRate, 512);
    ASSERT_EQ (plugin->getLatencySamples(), engineLatency (1, processingRate));

    // Stopped, the host learns of the new latency at once; the next prepare keeps it. This
    // comes before the first block: once a block has played, JUCE's VST3 wrapper holds a
    // parameter change back until the next block.
    ASSERT_NE (engineLatency (0, processingRate), engineLatency (1, processingRate));
    plugin->release();
    ASSERT_TRUE (plugin->setParameterText (38, "Eco"));
    EXPECT_EQ (plugin->getLatencySamples(), engineLatency (0, processingRate));

    plugin->prepare (processingRate, 512);
    EXPECT_EQ (plugin->getLatencySamples(), engineLatency (0, processingRate));

    // Running, the engine is prepared again between sub-blocks and the audio goes on; the host
    // has the new latency at its next prepare at the latest.
    Stream stream (*plugin);
    stream.runFrames (2048);
    ASSERT_TRUE (plugin->setParameterText (38, "Precise"));
    stream.runFrames (4800);

    for (int c = 0; c < 2; ++c)
        for (auto y : stream.out[c])
            ASSERT_TRUE (std::isfinite (y));

    plugin->release();
    plugin->prepare (processingRate, 512);
    EXPECT_EQ (plugin->getLatencySamples(), engineLatency (1, processingRate));
}

TEST_P (Processing, ADiscSpeedChangeNeitherDropsOutNorSteps)
{
    // A new instance listens to the lathe's input ("Lathe: Input"), which the speed does not
    // change: with the speed switched between blocks four times a second, the output is that
    // of a run at one speed, without a gap or a step at a switch.
    std::vector<float> outputs[2];
    const char* const speeds[] = { "45", "33 1/3", "78", "16 2/3" };

    for (const bool switching : { false, true })
    {
        auto plugin = load();
        ASSERT_NE (plugin, nullptr);
        plugin->setNonRealtime (false);
        plugin->prepare (processingRate, processingBlock);
        Stream stream (*plugin);

        for (int quarter = 0; quarter < 8; ++quarter)
        {
            if (switching)
            {
                ASSERT_TRUE (plugin->setParameterText (3, speeds[quarter % 4]));
            }

            stream.runFrames (12000);
        }

        ASSERT_EQ (plugin->getParameterText (3), switching ? "16 2/3" : "33 1/3");
        outputs[switching ? 1 : 0] = stream.out[0];
    }

    for (size_t i = 0; i < outputs[0].size(); ++i)
        ASSERT_NEAR (outputs[1][i], outputs[0][i], 1e-6f) << "frame " << i;
}

TEST_P (Processing, HostBypassFadesToTheInputDelayedByTheLatency)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    plugin->prepare (processingRate, processingBlock);
    const auto latency = plugin->getLatencySamples();

    Stream stream (*plugin);
    stream.runFrames (4800);

    plugin->setBypassed (true);
    const auto fadeStart = stream.position;
    stream.runFrames (bypassFadeFrames + latency + 2000);

    const auto delayedInput = [&] (juce::int64 t, int c)
    { return t >= latency ? stream.in[c][(size_t) (t - latency)] : 0.0f; };

    // Half way through the fade the output is neither the processed nor the dry signal alone.
    int mixed = 0;

    for (auto t = fadeStart + bypassFadeFrames / 2; t < fadeStart + bypassFadeFrames / 2 + 100; ++t)
        mixed += stream.out[0][(size_t) t] != delayedInput (t, 0) ? 1 : 0;

    EXPECT_GT (mixed, 50) << "the bypass switched without a fade";

    for (auto t = fadeStart + bypassFadeFrames + 32; t < stream.position; ++t)
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ (stream.out[c][(size_t) t], delayedInput (t, c)) << "frame " << t << ", channel " << c;
}

TEST_P (Processing, SilencesTheSubBlockThatHoldsBadSamples)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    plugin->prepare (processingRate, processingBlock);
    const auto latency = plugin->getLatencySamples();

    // Bypassed and settled, the output is the delayed input, so what the guard silences shows.
    plugin->setBypassed (true);
    Stream stream (*plugin);
    stream.runFrames (bypassFadeFrames + latency + 1000);

    const auto blockStart = stream.position;
    const auto poke = [] (juce::AudioBuffer<float>& block)
    {
        // A NaN in the second sub-block (32..63), a huge sample in the last one (96..99).
        block.setSample (1, 40, std::numeric_limits<float>::quiet_NaN());
        block.setSample (0, 99, 100000.0f);
    };

    stream.run (processingBlock, poke);
    stream.runFrames (latency + processingBlock);

    for (int f = 0; f < processingBlock; ++f)
    {
        const auto silenced = (f >= 32 && f < 64) || f >= 96;
        const auto t = (size_t) (blockStart + f + latency);

        for (int c = 0; c < 2; ++c)
        {
            if (silenced)
                EXPECT_EQ (stream.out[c][t], 0.0f) << "frame " << f << ", channel " << c;
            else
                EXPECT_EQ (stream.out[c][t], stream.in[c][(size_t) (blockStart + f)]) << "frame " << f << ", channel " << c;
        }
    }
}

TEST_P (Processing, RecoversAfterBadInputWhileTheLatheRuns)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    plugin->prepare (processingRate, processingBlock);

    Stream stream (*plugin);
    stream.runFrames (9600);

    for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -100000.0f })
        stream.run (processingBlock, [bad] (juce::AudioBuffer<float>& block)
                    { block.setSample (0, 10, bad); });

    const auto after = stream.position;
    stream.runFrames (19200);

    double energy = 0.0;

    for (auto t = after; t < stream.position; ++t)
    {
        for (int c = 0; c < 2; ++c)
        {
            const auto y = stream.out[c][(size_t) t];
            ASSERT_TRUE (std::isfinite (y)) << "frame " << t;
            energy += (double) y * y;
        }
    }

    EXPECT_GT (energy / (double) (stream.position - after), 1.0e-4) << "the output stayed silent";
}

// With every pre-processor on, the filters ring down towards zero after a reset: what reaches
// the host is zero or a normal float, never a subnormal one, which costs some hosts dearly.
TEST_P (Processing, NeverHandsTheHostSubnormalFloats)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    for (const auto* name : { "Preprocessors Active", "EE Active", "HP Active", "LP Active" })
    {
        const auto index = plugin->findParameter (name);
        ASSERT_GE (index, 0) << name;
        plugin->setParameterValue (index, 1.0f);
    }

    plugin->prepare (processingRate, processingBlock);
    Stream stream (*plugin);
    stream.runFrames (2 * (juce::int64) processingRate);

    for (int c = 0; c < 2; ++c)
        for (size_t t = 0; t < stream.out[c].size(); ++t)
            ASSERT_NE (std::fpclassify (stream.out[c][t]), FP_SUBNORMAL) << "frame " << t << ", channel " << c;
}

INSTANTIATE_TEST_SUITE_P (Formats, Processing, testing::Values (HostedPlugin::Format::vst3, HostedPlugin::Format::vst2), BuiltPlugin::formatName);

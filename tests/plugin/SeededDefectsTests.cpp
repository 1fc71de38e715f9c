#include "BuiltPlugin.h"
#include "common/ExpectedParameters.h"

#include "framework/state/StateChunk.h"

#include <cmath>

namespace
{
constexpr double seedRate = 48000.0;
constexpr int seedBlockSize = 512;
constexpr int seedBlocks = 240; // 2.56 s: crackle, clicks and wear all come in

/** VST2 knows parameters by index and name alone. */
int indexOf (const char* id)
{
    for (int i = 0; i < ExpectedParameters::count; ++i)
        if (juce::String (ExpectedParameters::rows[i].id) == id)
            return i;

    return -1;
}

/** The plug-in with every defect on, from a state that holds the seed, as the render tool
    sets it; the programme through it in host blocks. */
juce::AudioBuffer<float> renderWithDefects (HostedPlugin::Format format, int seed, bool offline)
{
    juce::AudioBuffer<float> all (2, seedBlocks * seedBlockSize);
    auto plugin = BuiltPlugin::load (format);

    if (plugin == nullptr)
        return all;

    auto chunk = plugin->getPluginChunk();
    auto state = StateChunk::read (chunk.getData(), (int) chunk.getSize());
    EXPECT_NE (state, nullptr);

    if (state == nullptr || state->getChildByName ("param") == nullptr)
        return all;

    state->getChildByName ("param")->setAttribute ("seed", seed);
    StateChunk::write (*state, chunk);
    plugin->setPluginChunk (chunk);

    const std::pair<const char*, const char*> settings[] = { { "PickupType", "Pickup: Hifi" }, { "PickupDefectActive", "On" }, { "PickupDustActive", "On" }, { "PickupNoiseActive", "On" }, { "PickupWearActive", "On" }, { "PickupCrackleAmount", "60" }, { "PickupClicksAmount", "60" } };

    for (const auto& [id, text] : settings)
        EXPECT_TRUE (plugin->setParameterText (indexOf (id), text)) << id;

    plugin->setNonRealtime (offline);
    plugin->prepare (seedRate, seedBlockSize);
    juce::AudioBuffer<float> block (2, seedBlockSize);

    for (int b = 0; b < seedBlocks; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < seedBlockSize; ++i)
                block.setSample (c, i, 0.2f * (float) std::sin (0.021 * (b * seedBlockSize + i) * (c + 2)));

        plugin->process (block);

        for (int c = 0; c < 2; ++c)
            all.copyFrom (c, b * seedBlockSize, block, c, 0, seedBlockSize);
    }

    plugin->release();
    return all;
}

int differingSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    int differing = 0;

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            differing += a.getSample (c, i) != b.getSample (c, i) ? 1 : 0;

    return differing;
}
} // namespace

/** One seed, one output: the VST3 and the VST2 with every defect on render the same samples,
    offline and in real time, although a VST3 host builds instances of its own first. */
TEST (SeededDefects, BothFormatsRenderTheSameForASeedAndAnotherSeedDiffers)
{
    TemporaryHome home;

    for (const bool offline : { true, false })
    {
        std::vector<juce::AudioBuffer<float>> bySeed;

        for (const int seed : { 7, 4321 })
        {
            const auto vst3 = renderWithDefects (HostedPlugin::Format::vst3, seed, offline);
            const auto vst2 = renderWithDefects (HostedPlugin::Format::vst2, seed, offline);
            EXPECT_EQ (differingSamples (vst3, vst2), 0) << "seed " << seed << (offline ? ", offline" : ", real time");
            bySeed.push_back (vst3);
        }

        EXPECT_GT (differingSamples (bySeed[0], bySeed[1]), bySeed[0].getNumSamples()) << "the seed chooses the defects";
    }
}

/*
 * Drives the hosted plug-in with a fixed two-tone signal and moves its settings between instances,
 * by the host's state or by the plug-in's own chunk. One test wants identical samples from a
 * restored instance, one feeds damaged chunks to a single instance and then a good one, and one
 * wants a chunk to come back byte for byte after a load and a save.
 */
#include "BuiltPlugin.h"

#include <cmath>

namespace
{
constexpr double stateRate = 48000.0;
constexpr int stateBlockSize = 256;
// Programs from this index on are not required to differ from the one before.
constexpr int factoryPrograms = 8;

// Prepares before and releases after the run, and the sine's phase starts at frame 0 in each call,
// so two calls of equal length get the same input. Channel 1 has twice the frequency of channel 0,
// so swapped channels would show.
juce::AudioBuffer<float> render (HostedPlugin& plugin, int numBlocks)
{
    plugin.prepare (stateRate, stateBlockSize);
    juce::AudioBuffer<float> all (2, numBlocks * stateBlockSize), block (2, stateBlockSize);

    for (int b = 0; b < numBlocks; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < stateBlockSize; ++i)
                block.setSample (c, i, 0.3f * (float) std::sin (0.013 * (b * stateBlockSize + i) * (c + 1)));

        // Works in place: the block holds the output afterwards and is filled afresh on the next
        // pass.
        plugin.process (block);

        for (int c = 0; c < 2; ++c)
            all.copyFrom (c, b * stateBlockSize, block, c, 0, stateBlockSize);
    }

    plugin.release();
    return all;
}

juce::StringArray parameterTexts (HostedPlugin& plugin)
{
    juce::StringArray texts;

    for (int i = 0; i < plugin.getNumParameters(); ++i)
        texts.add (plugin.getParameterText (i));

    return texts;
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;

    return true;
}
} // namespace

using HostState = EachFormat;

TEST_P (HostState, RestoresParametersAndOutputInANewInstance)
{
    auto first = load();
    ASSERT_NE (first, nullptr);

    const std::pair<int, const char*> settings[] = { { 18, "4.5" }, { 3, "45" }, { 38, "Eco" }, { 19, "80.0" }, { 16, "-3.0" }, { 13, "On" } };

    // Each text must be accepted; otherwise both instances could agree merely by sharing their
    // defaults.
    for (const auto& [index, text] : settings)
        ASSERT_TRUE (first->setParameterText (index, text));

    // The first instance has run already; a prepare starts both from the same point.
    render (*first, 8);
    const auto saved = first->getState();
    ASSERT_GT (saved.getSize(), 0u);

    auto second = load();
    ASSERT_NE (second, nullptr);
    second->setState (saved);

    EXPECT_EQ (parameterTexts (*second).joinIntoString ("|"), parameterTexts (*first).joinIntoString ("|"));

    // 40 blocks are 10240 frames, about 0.21 s. The samples are compared exactly, with no
    // tolerance.
    const auto a = render (*first, 40);
    const auto b = render (*second, 40);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << "frame " << i << ", channel " << c;
}

TEST_P (HostState, SurvivesCorruptChunks)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    // This value goes into the valid chunk, and the end of the test looks for it again.
    ASSERT_TRUE (plugin->setParameterText (18, "2.5"));

    auto valid = plugin->getPluginChunk();
    ASSERT_GT (valid.getSize(), 8u);

    // Gives the XML a proper JUCE binary header, so that only the content is odd. The text must be
    // well-formed, as the parse result is dereferenced unchecked.
    const auto xmlChunk = [] (const juce::String& xmlText)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
        return block;
    };

    juce::Array<juce::MemoryBlock> chunks;
    chunks.add ({});
    chunks.add (juce::MemoryBlock ("VC2!", 4));
    // Cut in half, so the data ends before the full content does.
    chunks.add (juce::MemoryBlock (valid.getData(), valid.getSize() / 2));

    juce::MemoryBlock lying (valid);
    lying[4] = (char) 0xff; // a length far beyond the chunk
    lying[5] = (char) 0xff;
    lying[6] = (char) 0xff;
    chunks.add (lying);

    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    juce::Random random (7);
    juce::MemoryBlock noise (4096);
    random.fillBitsRandomly (noise.getData(), noise.getSize());
    chunks.add (noise);

    chunks.add (xmlChunk ("<SomeoneElse LatheGain=\"9.0\"/>"));
    // Well-formed, but with text in place of numbers, a negative seed and selection, and a count
    // of a billion sides that would be ruinous as a loop bound or an allocation size.
    chunks.add (xmlChunk ("<QVNCorvantaKVO LatheGain=\"abc\" DiscSpeedRPM=\"nan\" Quality=\"99\">"
                          "<param seed=\"-5\" side_count=\"1000000000\" side_selected=\"-3\"/></QVNCorvantaKVO>"));

    // One instance takes all the chunks in turn, so harm done by one carries over into the checks
    // after the next.
    for (const auto& chunk : chunks)
    {
        plugin->setPluginChunk (chunk);

        // Still a working plug-in with readable parameters and finite output.
        EXPECT_EQ (plugin->getNumParameters(), 43);
        EXPECT_FALSE (plugin->getParameterText (18).isEmpty());
        EXPECT_TRUE (allFinite (render (*plugin, 4)));
    }

    // A good chunk after the bad ones restores everything again.
    plugin->setPluginChunk (valid);
    EXPECT_EQ (plugin->getParameterText (18), "2.5");
}

TEST_P (HostState, ChunksOfEveryProgramAndOfEditedParametersRoundTripByteForByte)
{
    auto first = load();
    auto second = load();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    // The host's thread has processed audio, so the plug-in leaves its program changes to its
    // message thread; each save comes at once, before that has run.
    render (*first, 1);
    juce::MemoryBlock previous;

    // Runs one round past the last program; that extra round edits parameters instead of choosing
    // a program.
    for (int program = 0; program <= first->getNumPrograms(); ++program)
    {
        if (program < first->getNumPrograms())
            first->setProgram (program);
        else
            for (const auto& [index, text] : { std::pair { 18, "-7.5" }, { 3, "78" }, { 6, "On" } })
                ASSERT_TRUE (first->setParameterText (index, text));

        const auto chunk = first->getPluginChunk();

        // Each factory preset differs from the one before it; empty user slots select nothing.
        if (program > 0 && program < factoryPrograms)
        {
            EXPECT_NE (chunk, previous) << "the save holds the program before " << program;
        }

        // The second instance still holds the previous round's settings, so the chunk has to
        // replace them all for its own save to match.
        second->setPluginChunk (chunk);
        EXPECT_EQ (second->getPluginChunk(), chunk) << "program " << program;
        previous = chunk;
    }
}

// Runs the three tests once per format, six runs in all.
INSTANTIATE_TEST_SUITE_P (Formats, HostState, testing::Values (HostedPlugin::Format::vst3, HostedPlugin::Format::vst2), BuiltPlugin::formatName);

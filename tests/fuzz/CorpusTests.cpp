/*
 * Runs the stored fuzz inputs as ordinary tests. One test feeds the files of a target's corpus and
 * failures folders through FuzzTarget::run and expects an empty answer; the other wraps the state
 * files in chunks, restores them in turn into a single processor and checks that the audio it then
 * plays is finite. Both work under a TemporaryHome set up before a target or processor is created.
 */
#include "FuzzTarget.h"
#include "common/TemporaryHome.h"
#include "processor/QvnCorvantaVmAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

// The inputs each fuzz target starts from, and every input that ever failed one, replayed
// through the target as an ordinary test.
class FuzzCorpus : public testing::TestWithParam<const char*>
{
protected:
    TemporaryHome home;
};

TEST_P (FuzzCorpus, EveryCheckedInInputPasses)
{
    auto target = FuzzTarget::create (GetParam());
    ASSERT_NE (target, nullptr);

    const juce::File source (QVN_FUZZ_SOURCE_DIR);
    int count = 0;

    for (const auto* folder : { "corpus", "failures" })
    {
        auto files = source.getChildFile (folder).getChildFile (GetParam()).findChildFiles (juce::File::findFiles, false);
        files.sort();

        for (const auto& file : files)
        {
            juce::MemoryBlock input;
            ASSERT_TRUE (file.loadFileAsData (input));
            EXPECT_EQ (target->run (static_cast<const std::uint8_t*> (input.getData()), input.getSize()), juce::String())
                << folder << "/" << GetParam() << "/" << file.getFileName();
            ++count;
        }
    }

    // Fails when both folders are missing or empty, for example under a wrong QVN_FUZZ_SOURCE_DIR,
    // where the loops would otherwise pass without testing a thing.
    EXPECT_GT (count, 0);
}

// The values must be names FuzzTarget::create knows; the lambda puts them into the test names, so
// one ends in /state instead of /0.
INSTANTIATE_TEST_SUITE_P (Targets, FuzzCorpus, testing::Values ("state", "settings", "code", "package"), [] (const auto& target)
                          { return std::string (target.param); });

// One instance restores the state inputs again and again, as a fuzzer's process does, and
// plays a few short blocks after each: every restore leaves the engine prepared afresh.
TEST (FuzzStateSequence, OutputStaysFiniteAcrossManyRestores)
{
    TemporaryHome home;
    const juce::File source (QVN_FUZZ_SOURCE_DIR);
    juce::Array<juce::File> inputs;

    for (const auto* folder : { "corpus", "failures" })
        inputs.addArray (source.getChildFile (folder).getChildFile ("state").findChildFiles (juce::File::findFiles, false));

    inputs.sort();
    ASSERT_FALSE (inputs.isEmpty());

    constexpr int restores = 47, blocks = 8, frames = 64;
    QvnCorvantaVmAudioProcessor processor;
    processor.prepareToPlay (48000.0, frames);
    juce::AudioBuffer<float> buffer (2, frames);
    juce::MidiBuffer midi;
    int64_t position = 0;

    for (int restore = 0; restore < restores; ++restore)
    {
        const auto& file = inputs.getReference (restore % inputs.size());
        juce::MemoryBlock text;
        ASSERT_TRUE (file.loadFileAsData (text));

        // Rebuilds the framing that the seed writer's chunkText cuts off: four bytes of magic, the
        // text's length without the closing zero, the text, the zero. 100 bytes of text make a
        // chunk of 109.
        juce::MemoryOutputStream chunk;
        chunk.write ("VC2!", 4);
        chunk.writeInt ((int) text.getSize());
        chunk.write (text.getData(), text.getSize());
        chunk.writeByte (0);
        processor.setStateInformation (chunk.getData(), (int) chunk.getDataSize());

        for (int block = 0; block < blocks; ++block)
        {
            // position runs on across blocks and restores, so the sine has no jumps; channel 1
            // gets twice the frequency of channel 0.
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < frames; ++i)
                    buffer.setSample (channel, i, 0.5f * (float) std::sin (0.031 * (double) (position + i) * (channel + 1)));

            {
                const juce::ScopedLock lock (processor.getCallbackLock());
                processor.processBlock (buffer, midi);
            }

            position += frames;

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < frames; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i)))
                        << "restore " << restore << " (" << file.getFileName() << "), block " << block << ", channel " << channel << ", frame " << i;
        }
    }
}

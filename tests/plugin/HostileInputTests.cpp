/*
 * Feeds damaged XML to the built plug-in by two routes, as a state chunk and as files in the maker
 * folder, and expects it to refuse the text and still turn out finite audio. Each test makes its
 * variants around one clean text and ends with that text itself, so a plug-in that reads nothing
 * at all fails too. Files are written before load(), because they are to be met at construction.
 */
#include "BuiltPlugin.h"
#include "common/HostileXml.h"
#include "framework/settings/GlobalParamList.h"
#include "framework/settings/SettingsStore.h"
#include "framework/state/StateChunk.h"

#include <cmath>

namespace
{
constexpr int latheGain = 18;

// Lays text out as a JUCE XML chunk: four marker bytes, the length as a little-endian int, the
// text, then a zero. A text of 10 bytes gives 4 + 4 + 10 + 1 = 19. The length comes from the
// string, so zero bytes inside the text are carried along.
juce::MemoryBlock chunkOf (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

// A file that cannot be read comes back as an empty block, which fails the comparison with any
// text that is not empty.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

void writeBytes (const juce::File& file, const std::string& bytes)
{
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
}

// Runs 8 blocks of 256 frames; the phase counts on across blocks, so block 1 starts at frame 256
// with no jump. The first NaN or infinity in the output ends the run with false.
bool processesFiniteAudio (HostedPlugin& plugin)
{
    plugin.prepare (48000.0, 256);
    juce::AudioBuffer<float> block (2, 256);

    for (int b = 0; b < 8; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                block.setSample (c, i, 0.3f * (float) std::sin (0.01 * (b * 256 + i) * (c + 1)));

        plugin.process (block);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                if (! std::isfinite (block.getSample (c, i)))
                    return false;
    }

    plugin.release();
    return true;
}
} // namespace

/** The texts that crashed or hung JUCE's parser, handed to the built plug-in as a host would
    hand over a project's chunk, and as the settings files a user might have edited. */
using HostileText = EachFormat;

TEST_P (HostileText, ChunksAreRefusedAndChangeNothing)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    // The clean chunk holds 2.5 and each round starts from -4.0, so the text shown afterwards
    // tells whether the chunk was taken.
    ASSERT_TRUE (plugin->setParameterText (latheGain, "2.5"));
    const auto clean = plugin->getPluginChunk();
    // Cuts off the 8 header bytes and the closing zero: a chunk of 509 bytes holds 500 bytes of
    // text from offset 8.
    const auto cleanText = juce::String::fromUTF8 ((const char*) clean.getData() + 8, (int) clean.getSize() - 9);

    for (const auto& hostile : HostileXml::around (cleanText, StateChunk::maxTextBytes))
    {
        // Processed once, so that the value has reached the plug-in in both formats.
        ASSERT_TRUE (plugin->setParameterText (latheGain, "-4.0"));
        ASSERT_TRUE (processesFiniteAudio (*plugin));
        plugin->setPluginChunk (chunkOf (hostile.bytes));

        // Refused, the instance keeps what it had; a stray byte is mended and the rest read.
        const auto mendable = juce::String (hostile.fault) == "a byte that is not UTF-8";
        EXPECT_EQ (plugin->getParameterText (latheGain), mendable ? "2.5" : "-4.0") << hostile.fault;
        EXPECT_TRUE (processesFiniteAudio (*plugin)) << hostile.fault;
    }

    plugin->setPluginChunk (clean);
    EXPECT_EQ (plugin->getParameterText (latheGain), "2.5");
}

TEST_P (HostileText, ASettingsFileIsLeftAloneAndItsPresetsUnread)
{
    const auto file = home.getMakerFolder().getChildFile ("QVN Corvanta KVO.conf");
    const juce::String clean ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<QuendrelLabs>\r\n"
                              "  <presets>\r\n    <preset _No_=\"1000\" _Name_=\"Stored Here\" LatheGain=\"2.5\"/>\r\n  </presets>\r\n"
                              "</QuendrelLabs>\r\n");

    for (const auto& hostile : HostileXml::around (clean, SettingsStore::maxFileBytes))
    {
        writeBytes (file, hostile.bytes);
        auto plugin = load();
        ASSERT_NE (plugin, nullptr) << hostile.fault;

        // Programs 0 to 7 are factory presets, so 8 is the first user slot, and USER001 is its
        // name while empty. Unlike in a chunk, a byte that is not UTF-8 is no exception here.
        EXPECT_EQ (plugin->getProgramName (8), "USER001") << hostile.fault;
        EXPECT_TRUE (processesFiniteAudio (*plugin)) << hostile.fault;
        // Destroyed before the comparison, so that anything written on the way out is caught as
        // well.
        plugin.reset();

        EXPECT_EQ (bytesOf (file), juce::MemoryBlock (hostile.bytes.data(), hostile.bytes.size())) << hostile.fault;
    }

    writeBytes (file, clean.toStdString());
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getProgramName (8), "Stored Here");
}

TEST_P (HostileText, GlobalConfIsLeftAloneAtConstruction)
{
    const auto file = home.getMakerFolder().getChildFile (GlobalParamList::defaultFileName);

    // One setting only: a file that is read gets the others written back at once.
    const juce::String clean ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<QuendrelLabs>\r\n"
                              "  <mouseSensitivity>150</mouseSensitivity>\r\n</QuendrelLabs>\r\n");

    for (const auto& hostile : HostileXml::around (clean, GlobalParamList::maxFileBytes))
    {
        writeBytes (file, hostile.bytes);
        auto plugin = load();
        ASSERT_NE (plugin, nullptr) << hostile.fault;

        EXPECT_TRUE (processesFiniteAudio (*plugin)) << hostile.fault;
        plugin.reset();

        // Since reading this file leads to writing it back, unchanged bytes also show that the
        // text was not taken.
        EXPECT_EQ (bytesOf (file), juce::MemoryBlock (hostile.bytes.data(), hostile.bytes.size())) << hostile.fault;
    }

    writeBytes (file, clean.toStdString());
    load().reset();
    const auto written = file.loadFileAsString();
    EXPECT_TRUE (written.contains ("<mouseSensitivity>150</mouseSensitivity>")) << written;
    // The clean text has no sliderMode, so finding it proves that the file was read and completed.
    EXPECT_TRUE (written.contains ("<sliderMode>")) << written;
}

INSTANTIATE_TEST_SUITE_P (Formats, HostileText, testing::Values (HostedPlugin::Format::vst3, HostedPlugin::Format::vst2), BuiltPlugin::formatName);

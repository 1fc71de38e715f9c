/*
 * Checks what the built plug-in tells a host about itself: name, maker, ids, version, channel
 * layouts and flags. The parameterised test asks through the interface both formats share; the
 * others take one format and either scan its file or cast the loaded plug-in to its own host
 * class. Where a test loads a plug-in, its TemporaryHome is declared first and so outlives it.
 */
#include "BuiltPlugin.h"
#include "Vst2HostedPlugin.h"
#include "Vst3HostedPlugin.h"

namespace
{
// JUCE's VST3 host keys a plug-in by a hash of its component's class id: two fixed words of
// the wrapper's, then the manufacturer code and the plug-in code.
int vst3ClassIdHash (const char* manufacturerCode, const char* pluginCode)
{
    // The hash takes these bytes in this order; another order gives another id.
    const unsigned char wrapperWords[] = { 0xab, 0xcd, 0xef, 0x01, 0x91, 0x82, 0xfa, 0xeb };
    juce::uint32 value = 0;

    // The cast through char counts: where char is signed, 0xab is added as -85 and 0xcd as -51, so
    // two steps give -85 * 31 - 51 = -2686, modulo 2^32. The sum is kept unsigned because it
    // overflows, which is undefined for a signed int.
    for (auto byte : wrapperWords)
        value = value * 31 + (juce::uint32) (char) byte;

    // Reads exactly four characters of each code, so neither may be shorter.
    for (const auto* code : { manufacturerCode, pluginCode })
        for (int i = 0; i < 4; ++i)
            value = value * 31 + (juce::uint32) code[i];

    return (int) value;
}
} // namespace

TEST_P (EachFormat, LoadsWithTheProductsNameAndMaker)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "QVN Corvanta KVO");
    EXPECT_EQ (plugin->getVendor(), "Quendrel Labs");
}

INSTANTIATE_TEST_SUITE_P (Formats, EachFormat, testing::Values (HostedPlugin::Format::vst3, HostedPlugin::Format::vst2), BuiltPlugin::formatName);

TEST (Vst3Plugin, DescribesItselfAsADynamicsEffect)
{
    TemporaryHome home;
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, BuiltPlugin::getPath (HostedPlugin::Format::vst3).getFullPathName());

    ASSERT_EQ (found.size(), 1);
    const auto& description = *found.getFirst();
    EXPECT_EQ (description.name, "QVN Corvanta KVO");
    EXPECT_EQ (description.manufacturerName, "Quendrel Labs");
    EXPECT_EQ (description.version, "1.0.5");
    EXPECT_EQ (description.category, "Fx|Dynamics");
    EXPECT_EQ (description.deprecatedUid, vst3ClassIdHash ("Qvnl", "Qv61"));
    // The last character is added without a further multiplication, so changing '1' to '2' raises
    // the hash by just one.
    EXPECT_NE (description.deprecatedUid, vst3ClassIdHash ("Qvnl", "Qv62")) << "the hash ignores the codes";
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
}

TEST (Vst3Plugin, AcceptsStereoAndMonoPairsOnly)
{
    TemporaryHome home;
    auto plugin = BuiltPlugin::load (HostedPlugin::Format::vst3);
    ASSERT_NE (plugin, nullptr);
    auto& instance = static_cast<Vst3HostedPlugin&> (*plugin).getInstance();

    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    struct Case
    {
        juce::AudioChannelSet in, out;
        bool accepted;
    };

    // The LCR pair has equal sides and is still refused, so matching input and output is not
    // enough.
    const Case cases[] = { { stereo, stereo, true },
                           { mono, mono, true },
                           { mono, stereo, false },
                           { stereo, mono, false },
                           { juce::AudioChannelSet::createLCR(), juce::AudioChannelSet::createLCR(), false } };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (instance.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " to " << c.out.getDescription();
    }

    EXPECT_TRUE (instance.hasEditor());
    EXPECT_FALSE (instance.acceptsMidi());
    EXPECT_FALSE (instance.producesMidi());
    EXPECT_EQ (instance.getTailLengthSeconds(), 0.0);
}

TEST (Vst2Plugin, HasOneStereoPairItsCodeVersionAndAnEditor)
{
    TemporaryHome home;
    auto plugin = BuiltPlugin::load (HostedPlugin::Format::vst2);
    ASSERT_NE (plugin, nullptr);
    auto& vst2 = static_cast<Vst2HostedPlugin&> (*plugin);

    EXPECT_EQ (vst2.getNumInputs(), 2);
    EXPECT_EQ (vst2.getNumOutputs(), 2);
    // Packs the four characters with the first in the top byte, giving 0x51763631 on a machine of
    // either byte order.
    EXPECT_EQ (vst2.getUniqueId(), (juce::int32) juce::ByteOrder::bigEndianInt ("Qv61"));
    // One byte for each part of the version: 1 << 16, 0 << 8 and 5 make 1.0.5, the same version
    // the VST3 description gives.
    EXPECT_EQ (vst2.getVersion(), 0x10005);

    // Each flag is masked out by itself, so other bits the plug-in sets do not disturb the checks.
    constexpr juce::int32 hasEditor = 1 << 0, canReplacing = 1 << 4, isSynth = 1 << 8;
    EXPECT_NE (vst2.getFlags() & hasEditor, 0);
    EXPECT_EQ (vst2.getFlags() & isSynth, 0);
    EXPECT_NE (vst2.getFlags() & canReplacing, 0);
}

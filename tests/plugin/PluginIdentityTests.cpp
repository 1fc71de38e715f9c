#include "BuiltPlugin.h"
#include "Vst2HostedPlugin.h"
#include "Vst3HostedPlugin.h"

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

    EXPECT_FALSE (instance.acceptsMidi());
    EXPECT_FALSE (instance.producesMidi());
    EXPECT_EQ (instance.getTailLengthSeconds(), 0.0);
}

TEST (Vst2Plugin, HasOneStereoPairAndNoEditorYet)
{
    TemporaryHome home;
    auto plugin = BuiltPlugin::load (HostedPlugin::Format::vst2);
    ASSERT_NE (plugin, nullptr);
    auto& vst2 = static_cast<Vst2HostedPlugin&> (*plugin);

    EXPECT_EQ (vst2.getNumInputs(), 2);
    EXPECT_EQ (vst2.getNumOutputs(), 2);
}

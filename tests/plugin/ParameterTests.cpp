#include "BuiltPlugin.h"
#include "Vst3HostedPlugin.h"
#include "common/ExpectedParameters.h"

#include <map>

namespace
{
constexpr int numExpectedParameters = ExpectedParameters::count;

/** The step count a host sees: JUCE gives a continuous parameter its default count. */
int hostSteps (const ExpectedParameters::Row& row)
{
    return row.steps == ExpectedParameters::continuous ? juce::AudioProcessor::getDefaultNumParameterSteps() : row.steps;
}

// A new instance starts in factory preset 0 "Default", which is also what the host resets a
// parameter to; its values differ from the table's own defaults here.
const std::map<int, juce::String> defaultPresetTexts { { 6, "Off" }, { 9, "18 dB/Oct" }, { 16, "-6.0" }, { 25, "Off" }, { 29, "Off" }, { 37, "Action" } };

juce::String startText (int index)
{
    const auto preset = defaultPresetTexts.find (index);
    return preset != defaultPresetTexts.end() ? preset->second : juce::String (ExpectedParameters::rows[index].defaultText);
}

const char* const expectedProgramNames[] = {
    "Default",
    "01 Hot 12\" 45rpm Maxi <9min",
    "02 Hot 12\" 33rpm Maxi <14min",
    "03 Nice 7\" 45rpm <4:30 min",
    "04 Punk 7\" 33rpm <6min",
    "05 Pop 12\" LP 33rpm <20min",
    "06 Super HiFi 12\" 45rpm <14min",
    "07 Classic 12\" 33rpm <18min",
};
} // namespace

using ParameterTable = EachFormat;

TEST_P (ParameterTable, ShowsTheParametersInIndexOrderWithUnitsAndStartValues)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    ASSERT_EQ (plugin->getNumParameters(), numExpectedParameters);

    for (int i = 0; i < numExpectedParameters; ++i)
    {
        const auto& expected = ExpectedParameters::rows[i];
        EXPECT_EQ (plugin->getParameterName (i), expected.name) << "index " << i;
        EXPECT_EQ (plugin->getParameterLabel (i), expected.unit) << expected.id;
        EXPECT_EQ (plugin->getParameterText (i), startText (i)) << expected.id;

        // A name without its spaces finds the parameter again (VST2 has names only).
        EXPECT_EQ (plugin->findParameter (expected.name), i) << expected.id;
    }
}

TEST_P (ParameterTable, SetsParametersFromTheirTexts)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    struct Case
    {
        int index;
        const char* text;
        const char* shown;
    };

    const Case cases[] = { { 18, "3.0", "3.0" }, { 3, "45", "45" }, { 21, "Pickup: Club", "Pickup: Club" }, { 16, "-6", "-6.0" }, { 38, "Eco", "Eco" }, { 14, "12000", "12000" } };

    for (const auto& c : cases)
    {
        EXPECT_TRUE (plugin->setParameterText (c.index, c.text));
        EXPECT_EQ (plugin->getParameterText (c.index), c.shown) << ExpectedParameters::rows[c.index].id;
    }
}

TEST_P (ParameterTable, OffersTheFactoryPresetsAndUserSlotsAsPrograms)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    ASSERT_EQ (plugin->getNumPrograms(), 28);

    // VST2 program names hold 24 characters.
    const auto nameLength = GetParam() == HostedPlugin::Format::vst2 ? 24 : 64;

    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (plugin->getProgramName (i), juce::String (expectedProgramNames[i]).substring (0, nameLength));

    for (int i = 8; i < 28; ++i)
        EXPECT_EQ (plugin->getProgramName (i), juce::String::formatted ("USER%03d", i - 7)) << "an empty user slot";

    // Program 1 loads a partial factory preset: "Lathe Gain" 12.0 dB, "DiscSpeed" 45. The
    // plug-in's own state shows it (a VST3 host learns new values only when told).
    plugin->setProgram (1);
    const auto chunk = plugin->getPluginChunk();
    const auto state = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getStringAttribute ("LatheGain"), "12.0");
    EXPECT_EQ (state->getStringAttribute ("DiscSpeedRPM"), "45");
}

INSTANTIATE_TEST_SUITE_P (Formats, ParameterTable, testing::Values (HostedPlugin::Format::vst3, HostedPlugin::Format::vst2), BuiltPlugin::formatName);

TEST (Vst3Parameters, CarryStepCountsDefaultsIdsAndTheWrappersProgramParameter)
{
    TemporaryHome home;
    auto plugin = BuiltPlugin::load (HostedPlugin::Format::vst3);
    ASSERT_NE (plugin, nullptr);
    auto& instance = static_cast<Vst3HostedPlugin&> (*plugin).getInstance();

    // The wrapper adds its program list as one more parameter, after the product's.
    const auto& all = instance.getParameters();
    ASSERT_EQ (all.size(), numExpectedParameters + 1);
    EXPECT_EQ (all.getLast()->getName (64), "Program");

    for (int i = 0; i < numExpectedParameters; ++i)
    {
        const auto& expected = ExpectedParameters::rows[i];
        EXPECT_EQ (all[i]->getNumSteps(), hostSteps (expected)) << expected.id;
        EXPECT_EQ (all[i]->getText (all[i]->getDefaultValue(), 64), startText (i)) << expected.id;
        EXPECT_EQ (plugin->findParameter (expected.id), i) << expected.id;
    }

    ASSERT_NE (instance.getBypassParameter(), nullptr);
    EXPECT_EQ (instance.getBypassParameter()->getName (64), "MasterBypass");
}

#include "BuiltPlugin.h"
#include "common/ExpectedParameters.h"

#include <thread>
#include <vector>

namespace
{
/** The saved parameters that take steps: switches and choices. */
std::vector<int> savedSteppedParameters()
{
    std::vector<int> indices;

    for (int i = 0; i < ExpectedParameters::count; ++i)
    {
        const auto& row = ExpectedParameters::rows[i];

        if (row.steps != ExpectedParameters::continuous && (row.kindFlags & ExpectedParameters::notSaved) == 0)
            indices.push_back (i);
    }

    return indices;
}

/** The normalised value of the step a written value takes: the nearest of steps - 1 even cuts. */
float stepOf (float written, int steps)
{
    const auto cuts = steps - 1;
    return (float) ((double) juce::roundToInt (written * (float) cuts) / cuts);
}

constexpr int hostPlayHeadSync = 0;
} // namespace

using SteppedHostValues = EachFormat;

TEST_P (SteppedHostValues, RandomWritesReadAsTheirStepsBeforeASaveMadeAtOnceAndAfterItsRestore)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    const auto stepped = savedSteppedParameters();
    ASSERT_GT (stepped.size(), 20u);

    juce::Random random (35);

    for (int round = 0; round < 4; ++round)
    {
        std::vector<float> written, read;

        for (const auto index : stepped)
        {
            written.push_back (random.nextFloat());
            plugin->setParameterValue (index, written.back());
        }

        const auto state = plugin->getState();

        for (size_t i = 0; i < stepped.size(); ++i)
        {
            read.push_back (plugin->getParameterValue (stepped[i]));
            const auto& row = ExpectedParameters::rows[stepped[i]];
            EXPECT_FLOAT_EQ (read[i], stepOf (written[i], row.steps)) << row.id << " written " << written[i] << ", round " << round;
        }

        for (const auto index : stepped)
            plugin->setParameterValue (index, random.nextFloat());

        plugin->setState (state);

        for (size_t i = 0; i < stepped.size(); ++i)
            EXPECT_EQ (plugin->getParameterValue (stepped[i]), read[i]) << ExpectedParameters::rows[stepped[i]].id << ", round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, SteppedHostValues, testing::Values (HostedPlugin::Format::vst3, HostedPlugin::Format::vst2), BuiltPlugin::formatName);

/** JUCE's VST3 host keeps a copy of every value and passes a write made off its message thread
    on only at its next flush, which a save starts with: a write from an automation thread can
    reach the plug-in after a later one from the message thread. Whatever came last, a save
    right after holds it, and the host reads what the save holds.
*/
TEST (Vst3SteppedHostValues, ASaveRightAfterWritesFromTwoThreadsHoldsWhatTheHostReads)
{
    struct Write
    {
        bool fromAutomationThread;
        float value;
    };

    struct Case
    {
        std::vector<Write> writes;
        float held;
    };

    const Case cases[] = {
        { { { false, 0.3996f } }, 0.0f },
        { { { true, 0.8f } }, 1.0f },
        { { { true, 0.8f }, { false, 0.3996f } }, 1.0f }, // the automation write reaches it last
        { { { false, 0.8f }, { true, 0.3996f } }, 0.0f },
    };

    TemporaryHome home;
    auto plugin = BuiltPlugin::load (HostedPlugin::Format::vst3);
    ASSERT_NE (plugin, nullptr);

    for (const auto& c : cases)
    {
        for (const auto& write : c.writes)
        {
            if (write.fromAutomationThread)
                std::thread ([&]
                             { plugin->setParameterValue (hostPlayHeadSync, write.value); })
                    .join();
            else
                plugin->setParameterValue (hostPlayHeadSync, write.value);
        }

        const auto state = plugin->getState();
        const auto read = plugin->getParameterValue (hostPlayHeadSync);
        EXPECT_EQ (read, c.held) << "last write " << c.writes.back().value;

        plugin->setParameterValue (hostPlayHeadSync, 1.0f - c.held);
        plugin->setState (state);
        EXPECT_EQ (plugin->getParameterValue (hostPlayHeadSync), read) << "last write " << c.writes.back().value;
    }
}

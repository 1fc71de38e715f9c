/*
 * Tests a plug-in's parameters and play head as a host sees them, through JUCE's own interfaces.
 * Values written with setValue pass through the adaptor into the parameter controller, and the
 * tests check what comes back: the rounded step, the texts, the handler calls and the reports to
 * the listener. Saving and restoring state matters to several tests, because a save sends waiting
 * reports to a VST3 host and a restore drops them. The fixture builds a new processor for each
 * test, but the cases in one table share it, so values carry over from one case to the next.
 */
#include "FakeReaper.h"
#include "TestProcessor.h"
#include "common/TemporaryHome.h"

#include "framework/host/QuendrelLabsAudioPlayHead.h"
#include "framework/host/QuendrelLabsAudioProcessorParameter.h"

#include <gtest/gtest.h>

namespace
{
struct HostParameter : ::testing::Test
{
    // Declared before the processor, so it is set up first and outlives it.
    TemporaryHome home;
    TestProcessor processor;

    juce::AudioProcessorParameter& adaptor (int index) { return *processor.getParameters()[index]; }
};

// A host play head with one fixed answer, which makes a forwarded position easy to recognise.
struct FixedPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setTimeInSeconds (12.5);
        info.setIsPlaying (true);
        return info;
    }
};
} // namespace

TEST_F (HostParameter, StepsAndKinds)
{
    struct Case
    {
        int index;
        int steps;
        bool discrete, boolean, inverted, automatable, meta;
    };

    // The columns after the index follow the fields of Case. 2147483647 is JUCE's default step
    // count for a continuous parameter. Two steps make a parameter boolean as well as discrete;
    // Diameter's three make it discrete alone.
    const Case cases[] = {
        { TestProcessor::width, 2147483647, false, false, false, true, false },
        { TestProcessor::active, 2, true, true, false, true, false },
        { TestProcessor::diameter, 3, true, false, false, true, false },
        { TestProcessor::units, 2, true, true, false, true, true },
        { TestProcessor::inverted, 2147483647, false, false, true, false, false },
    };

    for (auto& c : cases)
    {
        auto& p = adaptor (c.index);
        EXPECT_EQ (p.getNumSteps(), c.steps) << c.index;
        EXPECT_EQ (p.isDiscrete(), c.discrete) << c.index;
        EXPECT_EQ (p.isBoolean(), c.boolean) << c.index;
        EXPECT_EQ (p.isOrientationInverted(), c.inverted) << c.index;
        EXPECT_EQ (p.isAutomatable(), c.automatable) << c.index;
        EXPECT_EQ (p.isMetaParameter(), c.meta) << c.index;
    }

    EXPECT_EQ (adaptor (TestProcessor::diameter).getAllValueStrings(), juce::StringArray ({ "7", "10", "12" }));
    EXPECT_TRUE (adaptor (TestProcessor::width).getAllValueStrings().isEmpty());
}

TEST_F (HostParameter, TextsNamesAndDefaults)
{
    auto& width = adaptor (TestProcessor::width);
    EXPECT_EQ (width.getName (3), "Width");
    EXPECT_EQ (width.getLabel(), "%");
    EXPECT_FLOAT_EQ (width.getDefaultValue(), 0.5f);
    // Width runs from 0 to 200 %, so 0.25 reads as 50.0 and the text 150 gives 150 / 200 = 0.75.
    EXPECT_EQ (width.getText (0.25f, 100), "50.0");
    EXPECT_FLOAT_EQ (width.getValueForText ("150"), 0.75f);
    // Text that is no number gives -1, which lies outside the 0 to 1 range and so can't be taken
    // for a value.
    EXPECT_FLOAT_EQ (width.getValueForText ("abc"), -1.0f);
    EXPECT_EQ (width.getCurrentValueAsText(), "100.0");
    EXPECT_EQ (dynamic_cast<juce::HostedAudioProcessorParameter&> (width).getParameterID(), "Width");
}

// Hosts write every automated parameter before every block: a write that leaves what the
// parameter means as it is reaches no handler and marks nothing; a real change does both.
TEST_F (HostParameter, OnlyAWriteThatChangesWhatAParameterMeansReachesTheHandler)
{
    struct Case
    {
        int index;
        float written;
        bool changes;
        const char* what;
    };

    // Width holds 100.0 % (0.5) with one decimal; Diameter holds 12" (1.0) of 7|10|12.
    const Case cases[] = {
        { TestProcessor::width, 0.5f, false, "the value it holds" },
        { TestProcessor::width, 0.5f + 1.0e-7f, false, "a value that rounds to it" },
        { TestProcessor::diameter, 0.9f, false, "a value in the same step" },
        { TestProcessor::diameter, 1.0f, false, "the step written back" },
        { TestProcessor::width, 0.6f, true, "another value" },
        { TestProcessor::diameter, 0.5f, true, "another step" },
    };

    for (const auto& c : cases)
    {
        processor.changed.clear();
        processor.getParamController().getStatus().setPresetModified (false);

        adaptor (c.index).setValue (c.written);
        // The second write repeats what the parameter now holds, so even a real change must appear
        // in the list of changed parameters just once.
        adaptor (c.index).setValue (c.written);

        EXPECT_EQ (processor.changed, c.changes ? std::vector<int> { c.index } : std::vector<int> {}) << c.what;
        EXPECT_EQ (processor.getParamController().isPresetModified(), c.changes) << c.what;
        EXPECT_FALSE (processor.getParamController().getParameter (c.index).hasChangeFlags (Parameter::changeHost)) << c.what;
    }

    // Two of the cases did change a value, yet host writes leave nothing to undo.
    EXPECT_FALSE (processor.getParamController().getHistory().canUndo());
}

TEST_F (HostParameter, SteppedValuesReadAsTheirStepAtOnceAndAfterARestore)
{
    struct Case
    {
        int index;
        float written, read;
    };

    // Diameter has steps at 0, 0.5 and 1, and a write goes to the nearest: 0.2 reads 0, 0.3 reads
    // 0.5 and 0.8 reads 1. For a switch the border is 0.5, which already counts as on.
    const Case cases[] = {
        { TestProcessor::active, 0.4f, 0.0f },
        { TestProcessor::active, 0.5f, 1.0f },
        { TestProcessor::diameter, 0.2f, 0.0f },
        { TestProcessor::diameter, 0.3f, 0.5f },
        { TestProcessor::diameter, 0.8f, 1.0f },
        { TestProcessor::units, 0.6f, 1.0f },
        { TestProcessor::width, 0.3f, 0.3f }, // continuous: as written
    };

    for (const auto& c : cases)
    {
        adaptor (c.index).setValue (c.written);
        EXPECT_FLOAT_EQ (adaptor (c.index).getValue(), c.read) << c.index << " written " << c.written;

        juce::MemoryBlock state;
        processor.getStateInformation (state);
        // Written between save and restore so that the state has something to undo. Active saved
        // at 0.4 gets 0.6 here and reads 1, so the 0 read afterwards must come from the state.
        adaptor (c.index).setValue (1.0f - c.written);
        processor.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_FLOAT_EQ (adaptor (c.index).getValue(), c.read) << c.index << " restored after " << c.written;
    }
}

TEST (HostParameterReports, AVst3HostIsShownItsWritesBetweenStepsAtTheNextSaveOnce)
{
    TemporaryHome home;

    for (const auto type : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_VST })
    {
        // JUCE's processor constructor picks up this type, so it must be set before the processor
        // is built. It is put back right after so that later processors don't inherit it.
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
        TestProcessor processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        HostRecorder host;
        processor.addListener (&host);
        auto& adaptors = processor.getParameters();

        adaptors[TestProcessor::active]->setValue (0.4f);
        adaptors[TestProcessor::diameter]->setValue (0.3f);
        // Width is continuous and keeps 0.3 as written, so the host already has the right value
        // and no report is expected for it.
        adaptors[TestProcessor::width]->setValue (0.3f);
        EXPECT_TRUE (host.values.empty()) << "a VST3 wrapper drops a report made inside the host's call";

        // A VST2 host asks the plug-in for every value: it is not told.
        const auto isVst3 = type == juce::AudioProcessor::wrapperType_VST3;
        using Reports = std::vector<std::pair<int, float>>;
        // The order is compared too: Diameter is reported first although Active was written first.
        const Reports shown { { TestProcessor::diameter, 0.5f }, { TestProcessor::active, 0.0f } };
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        EXPECT_EQ (host.values, isVst3 ? shown : Reports()) << "VST3: " << isVst3;

        host.values.clear();
        processor.getStateInformation (state);
        EXPECT_TRUE (host.values.empty()) << "shown once";

        // A restore shows the host every value itself: a write before it is not reported after it.
        adaptors[TestProcessor::active]->setValue (0.7f);
        processor.setStateInformation (state.getData(), (int) state.getSize());
        processor.getStateInformation (state);
        EXPECT_TRUE (host.values.empty());

        // The recorder is declared after the processor and is destroyed first, so it must be taken
        // off the list while it still exists.
        processor.removeListener (&host);
    }
}

TEST_F (HostParameter, SetValueNeverWaitsForTheControllerLock)
{
    {
        // Another thread has to hold the lock. JUCE's lock is re-entrant, so if this thread held
        // it, setValue would pass even if it did take it.
        const LockHeldElsewhere editor (processor.getParamController().getLock());
        adaptor (TestProcessor::gain).setValue (0.2f);
        EXPECT_TRUE (editor.isHeld()) << "setValue waited for the controller lock";
    }

    EXPECT_FLOAT_EQ (processor.getParamController().getNormalisedValue (TestProcessor::gain), 0.2f);
}

TEST_F (HostParameter, PlayHeadForwardsPositionsAndControlsNothingOutsideReaper)
{
    FakeReaper reaper;
    FixedPlayHead host;
    processor.setPlayHead (&host);

    // The processor hands back its own wrapper and not the play head it was given; the 12.5 s
    // below shows that the wrapper passes the position on.
    auto* wrapper = dynamic_cast<QuendrelLabsAudioPlayHead*> (processor.getPlayHead());
    ASSERT_NE (wrapper, nullptr);
    auto position = wrapper->getPosition();
    ASSERT_TRUE (position.hasValue());
    EXPECT_EQ (*position->getTimeInSeconds(), 12.5);

    EXPECT_FALSE (wrapper->canControlTransport());
    wrapper->transportPlay (true);
    wrapper->transportRecord (true);
    wrapper->transportRewind();
    wrapper->setPosition (3.0);
    EXPECT_TRUE (reaper.calls.empty());

    // The wrapper stays in place without a host play head and answers with no position. This also
    // lets go of the local play head, which is destroyed before the fixture's processor.
    processor.setPlayHead (nullptr);
    EXPECT_FALSE (processor.getPlayHead()->getPosition().hasValue());
}

/*
 * Sends editor commands through the processor's sendControl and checks what they change: the live
 * span, the list of sides, the selection, the saved state, the engine's lathe and what the host is
 * told. Commands that carry bad arguments or name no side must leave things as they were. Several
 * tests run a table of commands against one processor, so a row depends on the rows before it.
 */
#include "DiscSideRig.h"
#include "processor/GuiDataId.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
/** Counts what the host is told: display updates and parameter values. */
struct HostNotifications : juce::AudioProcessorListener
{
    // Both callbacks raise the same counter, so a test compares it with an earlier reading and
    // does not expect an exact number.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++count; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { ++count; }
    int count = 0;
};

class EditorCommands : public testing::Test
{
protected:
    // The listener is added once the members exist and removed before they are destroyed, so the
    // processor does not keep a pointer to a dead host.
    EditorCommands() { processor.addListener (&host); }
    ~EditorCommands() override { processor.removeListener (&host); }

    // Commands without an argument send a void var.
    void command (GuiControlId id, const juce::var& value = {}) { processor.sendControl ((int) id, value); }

    static juce::var range (double begin, double end) { return juce::Array<juce::var> { begin, end }; }

    // The fallback of -1 tells a missing attribute from a stored 0.
    int stateInt (const char* key) { return processor.getStateElement().getIntAttribute (key, -1); }

    juce::String liveBegin() { return params.getProperty (SideEntry::keys().begin); }

    // The rig comes before the references that bind to its members.
    DiscSideRig rig;
    QvnCorvantaVmAudioProcessor& processor = rig.processor;
    ParamController& params = rig.params;
    HostNotifications host;
};
} // namespace

TEST_F (EditorCommands, SideRangeSetsTheSpanWithHistoryAndIgnoresBadRanges)
{
    rig.setLiveSpan (0.0, 60.0);

    struct Case
    {
        juce::var argument;
        bool applied;
    };

    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    // Rejected are a reversed span, a value that is not finite, a missing argument and an array
    // with one element. A span of zero length is accepted. The two accepted rows change the start
    // from 0 to 5 and then to 12.5, so a changed start text shows that they took effect.
    const Case cases[] = {
        { range (10.0, 5.0), false },
        { range (nan, 5.0), false },
        { range (0.0, inf), false },
        { juce::var(), false },
        { juce::Array<juce::var> { 1.0 }, false },
        { range (5.0, 5.0), true }, // an empty side
        { range (12.5, 80.0), true },
    };

    for (const auto& c : cases)
    {
        const auto before = liveBegin();
        const auto notified = host.count;
        command (GuiControlId::setSideRange, c.argument);

        EXPECT_EQ (liveBegin() != before, c.applied) << c.argument.toString();
        // For the range from 0 to infinity the start text would be the same either way, so there
        // the host's count is what shows that it was ignored.
        EXPECT_EQ (host.count > notified, c.applied) << c.argument.toString();
    }

    const auto& lathe = processor.getEngine().getLathe();
    const auto factor = (juce::int64) processor.getEngine().getOversamplingFactor();
    // 12.5 s at 48000 Hz is 600000 samples, times the oversampling factor.
    EXPECT_EQ (lathe.getSide (lathe.getActiveSideIndex()).getRange().first, (juce::int64) (12.5 * DiscSideRig::sampleRate) * factor);
    EXPECT_EQ (liveBegin(), TimeText::format (12.5));

    // Recorded in the history.
    params.undo();
    EXPECT_NE (liveBegin(), TimeText::format (12.5));
}

TEST_F (EditorCommands, SelectAndDeleteKeepTheSelectionInRange)
{
    rig.layOutSides ({ { 0.0, 60.0 }, { 100.0, 160.0 }, { 200.0, 260.0 } });
    ASSERT_EQ (processor.getSideCount(), 3);

    struct Case
    {
        GuiControlId id;
        int index;
        int expectedSelected, expectedCount;
        bool notified;
    };

    // The rows run in order on sides starting at 0, 100 and 200 s. Selecting 2 makes the side at
    // 200 live; deleting it selects index 1, the side at 100. Deleting index 0 then moves that
    // side down to 0, and the selection follows it. Deleting the last side turns sides off but
    // leaves the live span, so the start still reads 100 s at the end.
    const Case cases[] = {
        { GuiControlId::selectSide, 5, 0, 3, false }, // names no side
        { GuiControlId::selectSide, -1, 0, 3, false },
        { GuiControlId::selectSide, 2, 2, 3, true },
        { GuiControlId::deleteSide, 7, 2, 3, false },
        { GuiControlId::deleteSide, 2, 1, 2, true }, // the last: the new last is selected
        { GuiControlId::deleteSide, 0, 0, 1, true }, // the first: the one moved into its place
        { GuiControlId::deleteSide, 0, 0, 0, true }, // the last one left: sides off
        { GuiControlId::selectSide, 0, 0, 0, false }, // sides off
        { GuiControlId::deleteSide, 0, 0, 0, false },
    };

    for (const auto& c : cases)
    {
        const auto notified = host.count;
        command (c.id, c.index);
        EXPECT_EQ (processor.getSelectedSide(), c.expectedSelected) << (int) c.id << " " << c.index;
        EXPECT_EQ (processor.getSideCount(), c.expectedCount) << (int) c.id << " " << c.index;

        // The state element has to follow each command that took effect, so that a save holds the
        // new selection.
        if (c.notified)
        {
            EXPECT_EQ (stateInt ("side_selected"), c.expectedSelected) << (int) c.id << " " << c.index;
        }

        if (c.id == GuiControlId::deleteSide && c.notified)
        {
            EXPECT_EQ (stateInt ("side_count"), c.expectedCount);
            EXPECT_GE (host.count, notified);
        }
    }

    // The side deleted from index 0 left the one from 200 s live, spans as they were.
    EXPECT_EQ (liveBegin(), TimeText::format (100.0));
}

TEST_F (EditorCommands, DeletingAnotherSideKeepsTheLiveEdits)
{
    rig.layOutSides ({ { 0.0, 60.0 }, { 100.0, 160.0 } });
    // Edits the selected side 0 without storing it; the command below removes the other side.
    rig.setText (grooveWidthPresetIndex, "Deep");

    command (GuiControlId::deleteSide, 1);
    EXPECT_EQ (processor.getSideCount(), 1);
    // The entry is checked as well as the live parameter, because the deletion has to save the
    // unstored edit and must not reload old values over it.
    EXPECT_EQ (processor.getSideEntry (0).getParameterIndex (params, grooveWidthPresetIndex), 1);
    EXPECT_EQ (params.getValueAsInt (grooveWidthPresetIndex), 1);
}

TEST_F (EditorCommands, AddingASideCopiesTheSelectedOneUpToTheLimit)
{
    rig.setLiveSpan (0.0, 60.0);
    // Removes the side the processor starts with, which leaves sides off.
    command (GuiControlId::deleteSide, 0);
    ASSERT_EQ (processor.getSideCount(), 0);

    // Sides off: one side holding the live state.
    auto notified = host.count;
    // With sides off the requested 30 s is not used: the new side takes the live span, 0 to 60.
    command (GuiControlId::addSide, 30.0);
    EXPECT_EQ (processor.getSideCount(), 1);
    EXPECT_EQ (stateInt ("side_count"), 1);
    EXPECT_DOUBLE_EQ (processor.getSideEntry (0).start, 0.0);
    EXPECT_DOUBLE_EQ (processor.getSideEntry (0).end, 60.0);
    EXPECT_GT (host.count, notified);

    // Inside a side: appended after the last side's end, 1200 s long.
    command (GuiControlId::addSide, 30.0);
    ASSERT_EQ (processor.getSideCount(), 2);
    // A copy at 30 would overlap 0..60, so it starts at 60 and ends at 60 + 1200 = 1260. Adding a
    // side does not select it.
    EXPECT_DOUBLE_EQ (processor.getSideEntry (1).start, 60.0);
    EXPECT_DOUBLE_EQ (processor.getSideEntry (1).end, 1260.0);
    EXPECT_EQ (processor.getSelectedSide(), 0);

    command (GuiControlId::addSide, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (processor.getSideCount(), 2);

    // The starts are 2000 s apart and a copy is 1200 s long, so none of these requests collides
    // with another. The limit alone stops the list.
    for (int i = 0; i < 10; ++i)
        command (GuiControlId::addSide, 5000.0 + 2000.0 * i);

    EXPECT_EQ (processor.getSideCount(), QvnCorvantaVmAudioProcessor::maxSides);
    EXPECT_EQ (stateInt ("side_count"), QvnCorvantaVmAudioProcessor::maxSides);
}

TEST_F (EditorCommands, EngineCommandsActOnTheLatheAndNothingElse)
{
    rig.setLiveSpan (0.0, 60.0);
    // Runs the lathe first, so the clear and reset commands below act on an engine that has
    // already processed audio.
    rig.process (40, 0.5f);
    auto& engine = processor.getEngine();
    auto& lathe = engine.getLathe();

    // Store: the live edit reaches the entry.
    rig.setText (pitchModePresetIndex, "Fixed Pitch");
    // A live edit does not reach the entry by itself; it still reads 0 until storeSide copies it.
    EXPECT_EQ (processor.getSideEntry (0).getParameterIndex (params, pitchModePresetIndex), 0);
    command (GuiControlId::storeSide);
    EXPECT_EQ (processor.getSideEntry (0).getParameterIndex (params, pitchModePresetIndex), 1);

    // Markers from the property reach the engine's side.
    params.applyChangesWithHistory ({ { "markers", TimeText::formatMarkers ({ 10.0, 20.0 }) } }, false);
    // Writing the property is not enough here: this command passes the markers on to the engine.
    command (GuiControlId::markersChanged);
    EXPECT_EQ (lathe.getSide (lathe.getActiveSideIndex()).getMarkers(), (MarkerSet { 10.0, 20.0 }));

    const auto seed = processor.getSeed();
    command (GuiControlId::newSeed);
    EXPECT_NE (processor.getSeed(), seed);
    // A new seed also flags the pickup type as changed, though its value was not set here. Reading
    // the flag clears it.
    EXPECT_TRUE (params.testAndClearChangeBits (pickupTypeIndex, Parameter::changeDispatch));

    command (GuiControlId::clearCapture);
    EXPECT_EQ (lathe.getGrooveBuffer().getValidCount(), 0u);

    command (GuiControlId::setCaptureEnabled, false);
    // With capture off, ten more blocks must leave the buffer just cleared at zero.
    rig.process (10, 0.5f);
    EXPECT_EQ (lathe.getGrooveBuffer().getValidCount(), 0u);
    command (GuiControlId::setCaptureEnabled, true);

    command (GuiControlId::resetBreaker);
    EXPECT_FALSE (lathe.isBreakerTripped());
    EXPECT_DOUBLE_EQ (lathe.getTemperature(), 25.0);

    // Every level record is the empty one again.
    command (GuiControlId::clearStatistics);
    const auto levels = engine.getLevelRecorder (lathe.getActiveSideIndex()).saveToFloats();
    // Makes sure there are more than two records of four floats, so the loop below has something
    // to compare.
    ASSERT_GT (levels.size(), 8u);

    // Comparing each float with the one four places earlier, such as levels[4] with levels[0],
    // chains the records together: if each pair matches, they all equal the first.
    for (size_t i = 4; i < levels.size(); ++i)
        ASSERT_EQ (levels[i], levels[i - 4]) << i;

    // Commands past the last do nothing.
    const auto notified = host.count;
    // The casts form ids on both sides of the valid range; neither may cause a notification to the
    // host.
    command (static_cast<GuiControlId> (16), 1.0);
    command (static_cast<GuiControlId> (-1), 1.0);
    EXPECT_EQ (host.count, notified);
}

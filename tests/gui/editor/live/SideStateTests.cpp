/*
 * Checks the snapshot that SideState::read takes from a live processor. The first test drives the
 * sides through control commands and reads after each stage; the second reads while another thread
 * rewrites the begin text.
 */
#include "common/TemporaryHome.h"
#include "common/Watchdog.h"
#include "gui/editor/live/SideState.h"
#include "processor/GuiDataId.h"
#include "processor/TimeText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
struct SideStateFixture
{
    SideStateFixture() { processor.prepareToPlay (48000.0, 512); }

    void command (GuiControlId id, const juce::var& value) { processor.sendControl ((int) id, value); }

    // Declared before the processor, so it exists first and is destroyed last.
    TemporaryHome home;
    QvnCorvantaVmAudioProcessor processor;
};
} // namespace

TEST (SideState, ReadsTheSelectionCountSpanAndMarkers)
{
    SideStateFixture f;
    auto& params = f.processor.getParamController();

    auto state = SideState::read (f.processor);
    EXPECT_EQ (state.count, 1);
    EXPECT_EQ (state.selected, 0);

    // This span goes to side 0, the only one so far. The markers are written after addSide, and
    // selecting side 0 again below must bring back 12.5 to 70 s, a span of 57.5 s.
    f.command (GuiControlId::setSideRange, juce::Array<juce::var> { 12.5, 70.0 });
    f.command (GuiControlId::addSide, 100.0);
    params.setProperty (SideEntry::keys().markers, "0:00:01.000 0:00:02.500");

    state = SideState::read (f.processor);
    EXPECT_EQ (state.count, 2);
    EXPECT_EQ (state.selected, f.processor.getSelectedSide());
    EXPECT_EQ (state.beginText, params.getProperty (SideEntry::keys().begin));
    EXPECT_EQ (state.markersText, "0:00:01.000 0:00:02.500");

    f.command (GuiControlId::selectSide, 0);
    state = SideState::read (f.processor);
    EXPECT_EQ (state.selected, 0);
    EXPECT_EQ (state.beginText, "0:00:12.500");
    EXPECT_EQ (state.endText, "0:01:10.000");
    EXPECT_EQ (state.start, 12.5);
    EXPECT_EQ (state.span(), 57.5);

    // The higher index goes first, so deleting it cannot shift the side still to be deleted.
    f.command (GuiControlId::deleteSide, 1);
    f.command (GuiControlId::deleteSide, 0);
    EXPECT_EQ (SideState::read (f.processor).count, 0) << "sides off";
}

// The span texts are replaced by the processor's commands and the host's state restore on
// other threads: each read is a copy of one whole text, never one being replaced.
TEST (SideState, ReadsRaceTheWritersOfTheSpanWithoutTearing)
{
    const Watchdog watchdog;
    SideStateFixture f;
    auto& params = f.processor.getParamController();
    // The two texts have equal length and differ in every digit, so a mixture of them would match
    // neither.
    const juce::String texts[] = { "0:00:01.000", "1:23:45.678" };
    std::atomic<bool> done { false };

    std::thread writer ([&]
                        {
                            for (int i = 0; ! done.load(); ++i)
                                params.setProperty (SideEntry::keys().begin, texts[i % 2]); });

    int mismatches = 0;

    for (int i = 0; i < 20000; ++i)
    {
        const auto state = SideState::read (f.processor);

        // The zero text is accepted too, because reads can happen before the writer has stored
        // anything.
        if (state.beginText != texts[0] && state.beginText != texts[1] && state.beginText != "0:00:00.000")
            ++mismatches;
    }

    // Must come before the join: the writer loops until it sees this flag, so joining first would
    // wait forever.
    done = true;
    writer.join();
    EXPECT_EQ (mismatches, 0);
}

/*
 * Checks how the processor keeps several record sides, each with its own time span and parameter
 * values, while one selected side is live in the parameters and cut by the engine. Edits go to the
 * live parameters; storing or switching writes them into the side's entry, and selecting another
 * side loads its entry into the parameters, the engine and the saved state. The play head can also
 * cause a switch, in two steps through followPendingSide or, offline, inside the audio block
 * itself.
 */
#include "DiscSideRig.h"
#include "processor/DiscDimensions.h"

#include <gtest/gtest.h>

class DiscSides : public testing::Test
{
protected:
    // The rig has to stay declared first, because the two references below bind to its members.
    // GoogleTest builds a new fixture for each test, so sides don't carry over between tests.
    DiscSideRig rig;
    QvnCorvantaVmAudioProcessor& processor = rig.processor;
    ParamController& params = rig.params;
};

TEST_F (DiscSides, AStoredSideAnswersFromItsOwnValuesAndTheLiveStateFromTheParameters)
{
    // Naming std::pair in the first element fixes the list's type; the braces after it then
    // convert to that type.
    for (const auto& [index, text] : { std::pair { discDiameterTypeIndex, "7" }, { discSpeedRPMIndex, "45" }, { grooveWidthPresetIndex, "Deep" }, { pitchModePresetIndex, "Fixed Pitch" }, { latheGainIndex, "6.0" } })
        rig.setText (index, text);

    rig.setLiveSpan (10.0, 70.5);
    processor.storeSelectedSide();
    // A copy of the entry, so the edits below cannot reach it through a reference.
    const auto stored = processor.getSideEntry (0);

    // Each value stored above now gets a different live one, so an answer taken from the wrong
    // source shows up. The unit system is set only here, after the side was stored.
    for (const auto& [index, text] : { std::pair { discDiameterTypeIndex, "12" }, { discSpeedRPMIndex, "78" }, { grooveWidthPresetIndex, "Normal" }, { pitchModePresetIndex, "Variable Pitch" }, { latheGainIndex, "0.0" }, { imperialDistancesIndex, "Imperial" } })
        rig.setText (index, text);

    EXPECT_DOUBLE_EQ (processor.getSideSpeedRpm (&stored), 45.0);
    EXPECT_DOUBLE_EQ (processor.getSideSpeedRpm (nullptr), 78.0);
    EXPECT_EQ (processor.getSideSpeedText (&stored), "45");
    EXPECT_EQ (processor.getSideDiameterText (&stored), "7 \"");
    EXPECT_EQ (processor.getSideDiameterText (nullptr), "12 \"");
    EXPECT_DOUBLE_EQ (processor.getSideOuterDiameter (&stored), 0.1683);
    EXPECT_DOUBLE_EQ (processor.getSideInnerDiameter (&stored), 0.0974);
    EXPECT_DOUBLE_EQ (processor.getSideOuterDiameter (nullptr), 0.2926);
    // The gain is set in decibels and returned as a linear factor: 10^(6/20) is about 1.9953, and
    // 0 dB gives 1.0.
    EXPECT_NEAR (processor.getSideLatheGain (&stored), 1.9952623149688795, 1e-12);
    EXPECT_DOUBLE_EQ (processor.getSideLatheGain (nullptr), 1.0);
    EXPECT_DOUBLE_EQ (processor.getSideStartTime (&stored), 10.0);
    EXPECT_DOUBLE_EQ (processor.getSideEndTime (&stored), 70.5);

    // The unit system is never per side.
    const auto cut = processor.getSideCutSettings (&stored);
    EXPECT_EQ (cut.grooveWidthPreset, 1);
    EXPECT_EQ (cut.pitchModePreset, 1);
    EXPECT_TRUE (cut.imperialDistances);

    // Changing the live unit changes the answer for the stored side too, although its entry was
    // not touched.
    rig.setText (imperialDistancesIndex, "Metric");
    EXPECT_FALSE (processor.getSideCutSettings (&stored).imperialDistances);
    EXPECT_EQ (processor.getCutSettings().grooveWidthPreset, 0);
}

TEST_F (DiscSides, ACopyGoesWhereAskedUnlessItWouldTouchASide)
{
    // A copy covers askedStart to askedStart + 1200 s. Asked for 30 it would cover 30..1230 and
    // cross the side at 0..60, so it moves to that side's end at 60. Asked for -1200 it would end
    // at 0, and a shared boundary already counts as a collision. At 60.001 there is a gap, so the
    // request is kept.
    struct Case
    {
        double askedStart, placedStart;
    };

    // One side at 0..60 s with a marker; each copy is 1200 s long.
    const Case cases[] = {
        { 100.0, 100.0 },
        { 30.0, 60.0 }, // overlaps the side
        { -1200.0, 60.0 }, // ends exactly where the side starts: touches
        { 60.0, 60.0 }, // starts where it ends: touches, and lands there anyway
        { 60.001, 60.001 },
    };

    for (const auto& c : cases)
    {
        // Each case needs its own rig, since the copy made by one case would stand in the way of
        // the next.
        DiscSideRig fresh;
        fresh.setLiveSpan (0.0, 60.0);
        fresh.params.applyChangesWithHistory ({ { SideEntry::keys().markers, "0:00:05.000" } }, false);
        // The span and the marker were set on the live state; storing puts them into entry 0,
        // which is what copySide reads.
        fresh.processor.storeSelectedSide();
        fresh.processor.copySide (0, 1, c.askedStart);

        ASSERT_EQ (fresh.processor.getSideCount(), 2);
        const auto copy = fresh.processor.getSideEntry (1);
        EXPECT_DOUBLE_EQ (copy.start, c.placedStart) << "asked " << c.askedStart;
        EXPECT_DOUBLE_EQ (copy.end, c.placedStart + 1200.0);
        // Markers stay with the source: the copy starts with none and side 0 keeps its own at 5 s.
        EXPECT_TRUE (copy.markers.empty());
        EXPECT_EQ (fresh.processor.getSideEntry (0).markers, MarkerSet { 5.0 });
        EXPECT_EQ (fresh.processor.getEngine().getNumSides(), 2);
    }

    // Later copies are placed after the last side; the list stops at eight.
    for (int to = 2; to < 10; ++to)
        processor.copySide (0, to, 0.0);

    EXPECT_EQ (processor.getSideCount(), QvnCorvantaVmAudioProcessor::maxSides);
    EXPECT_EQ (processor.getEngine().getNumSides(), QvnCorvantaVmAudioProcessor::maxSides);
    // Asked to start at 0 s, the last copy still begins exactly where the one before it ends.
    EXPECT_DOUBLE_EQ (processor.getSideEntry (7).start, processor.getSideEntry (6).end);
}

TEST_F (DiscSides, APlayTimeFindsTheFirstSideWhoseSpanOrLeadHoldsIt)
{
    rig.layOutSides ({ { 0.0, 60.0 }, { 61.0, 120.0 } });

    struct Case
    {
        double seconds;
        int side;
    };

    // A side can be found from 2 s before its start up to and including its end. Thus 59.5 lies in
    // side 0 and also in the lead of side 1, which opens at 59, and the lower index wins. At 60.5
    // side 0 is over and the lead of side 1 answers. At 120.5 nothing matches, which gives -1.
    const Case cases[] = { { -2.0, 0 }, { -2.001, -1 }, { 59.5, 0 }, { 60.0, 0 }, { 60.5, 1 }, { 120.0, 1 }, { 120.5, -1 } };
    // JUCE hosts hold this lock around the audio callback, so the lookup runs here under the same
    // lock as it would there.
    const juce::ScopedLock lock (processor.getCallbackLock());

    for (const auto& c : cases)
        EXPECT_EQ (processor.findSideAt (c.seconds), c.side) << c.seconds << " s";
}

TEST_F (DiscSides, ThePickupsTrackingErrorFollowsTheirArms)
{
    // The radius is in metres and the error in degrees. The sign counts: type 3 goes from about
    // -0.75 at 0.1 m to about 2.0 at 0.048 m. Types 0 and 1 have no error.
    struct Case
    {
        int type;
        double radius, degrees;
    };

    // Worked from each arm's length, overhang and offset.
    const Case cases[] = {
        { 2, 0.06, 0.23440444118187287 },
        { 2, 0.146, 1.6262774053818632 },
        { 3, 0.1, -0.7461908146403147 },
        { 3, 0.048, 1.9950432141304333 },
        { 4, 0.048, 4.424742441937262 },
        { 4, 0.01, 4.424742441937262 }, // below the innermost groove: as at it
        { 0, 0.1, 0.0 },
        { 1, 0.1, 0.0 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (DiscDimensions::trackingAngleForPickup (c.type, c.radius), c.degrees, 1e-12) << "type " << c.type << " at " << c.radius << " m";
}

TEST_F (DiscSides, SwitchingStoresTheLiveSideAndLoadsTheOther)
{
    rig.layOutSides ({ { 0.0, 60.0 }, { 61.0, 120.0 } });
    // These edits are not stored explicitly; selectSide has to save them into side 0 before it
    // loads side 1.
    rig.setText (discSpeedRPMIndex, "45");
    rig.setText (latheGainIndex, "3.0");

    processor.selectSide (1);
    EXPECT_EQ (processor.getSelectedSide(), 1);
    EXPECT_EQ (params.getCurrentValueText (discSpeedRPMIndex), "33 1/3");
    EXPECT_EQ (params.getCurrentValueText (latheGainIndex), "0.0");
    EXPECT_EQ (params.getProperty (SideEntry::keys().begin), "0:01:01.000");
    EXPECT_EQ (processor.getStateElement().getIntAttribute ("side_selected"), 1);

    // The engine cuts the side now live: its span and speed.
    auto& engine = processor.getEngine();
    // The lathe counts in oversampled samples, so seconds are multiplied by the 48000 Hz rate and
    // by this factor. The 64-bit cast keeps the products from overflowing an int and matches the
    // range's type.
    const auto factor = (juce::int64) engine.getOversamplingFactor();
    EXPECT_EQ (engine.getLathe().getActiveSideIndex(), 1);
    EXPECT_EQ (engine.getLathe().getSide (1).getRange(), (std::pair<int64_t, int64_t> { 61 * 48000 * factor, 120 * 48000 * factor }));

    // Going back must bring up the edits that the first switch saved, in the parameters and in the
    // engine.
    processor.selectSide (0);
    EXPECT_EQ (params.getCurrentValueText (discSpeedRPMIndex), "45");
    EXPECT_EQ (params.getCurrentValueText (latheGainIndex), "3.0");
    EXPECT_DOUBLE_EQ (engine.getLathe().getSide (0).getRpm(), 45.0);

    // An index that names no side changes nothing.
    for (const auto bad : { -1, 2, 100 })
    {
        // With two sides, 2 is the first index past the end.
        processor.selectSide (bad);
        EXPECT_EQ (processor.getSelectedSide(), 0);
    }
}

// With sides at 0..60 s and 61..120 s, the play head decides which side is live; in real time
// the audio thread only finds the side and the message thread makes it live.
TEST_F (DiscSides, ThePlayHeadSelectsTheSideItEntersOnTheMessageThread)
{
    rig.layOutSides ({ { 0.0, 60.0 }, { 61.0, 120.0 } });

    struct Step
    {
        double seconds;
        int selectedAfterTheBlock, selectedAfterTheMessageThread;
    };

    // The steps build on each other, as each one starts from the selection the previous one left.
    // At 60.5 the play head is in the lead of side 1, so the block leaves 0 selected and the
    // follow-up call moves it to 1.
    const Step steps[] = {
        { 59.5, 0, 0 }, // in both spans: the first side
        { 60.5, 0, 1 },
        { 120.5, 1, 1 }, // in none: the selection stays
        { 10.0, 1, 0 },
    };

    for (const auto& step : steps)
    {
        rig.playHead.seconds = step.seconds;
        rig.process (1);
        EXPECT_EQ (processor.getSelectedSide(), step.selectedAfterTheBlock) << step.seconds << " s";
        // Stands in for the message thread: it carries out the switch that the block only noted.
        processor.followPendingSide();
        EXPECT_EQ (processor.getSelectedSide(), step.selectedAfterTheMessageThread) << step.seconds << " s";
    }

    EXPECT_EQ (processor.getStateElement().getIntAttribute ("side_selected"), 0);
}

TEST_F (DiscSides, ASelectionOrAStateLoadCancelsASwitchStillPending)
{
    rig.layOutSides ({ { 0.0, 60.0 }, { 61.0, 120.0 } });
    juce::MemoryBlock state;
    // Saved while side 0 is selected, so loading it later asks for side 0 again.
    processor.getStateInformation (state);

    for (const bool byState : { false, true })
    {
        // Settles on side 0 first, so that the jump to 70 s is a new entry into side 1 in both
        // rounds.
        rig.playHead.seconds = 10.0;
        rig.process (1);
        processor.followPendingSide();
        processor.selectSide (0);

        rig.playHead.seconds = 70.0;
        // From here a switch to side 1 is pending but not carried out.
        rig.process (1);

        if (byState)
            processor.setStateInformation (state.getData(), (int) state.getSize());
        else
            processor.selectSide (0);

        // Had the pending switch survived, this call would select side 1.
        processor.followPendingSide();
        EXPECT_EQ (processor.getSelectedSide(), 0) << (byState ? "state" : "selection");
    }
}

TEST_F (DiscSides, AnOfflineRenderSwitchesInTheBlockThatEntersTheSide)
{
    rig.layOutSides ({ { 0.0, 60.0 }, { 61.0, 120.0 } });
    // Marks side 0 with a speed that side 1 does not have, so the texts below tell which side is
    // loaded.
    rig.setText (discSpeedRPMIndex, "45");
    processor.setNonRealtime (true);
    processor.prepareToPlay (DiscSideRig::sampleRate, DiscSideRig::blockSize);

    rig.playHead.seconds = 60.5;
    // No followPendingSide call comes after this: offline, the block has to make the switch
    // itself, so the audio it renders belongs to the right side.
    rig.process (1);
    EXPECT_EQ (processor.getSelectedSide(), 1);
    EXPECT_EQ (params.getCurrentValueText (discSpeedRPMIndex), "33 1/3");
    EXPECT_EQ (processor.getEngine().getLathe().getActiveSideIndex(), 1);

    // The state element follows at the next save, not from the audio thread.
    EXPECT_NE (processor.getStateElement().getIntAttribute ("side_selected", -1), 1);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    EXPECT_EQ (processor.getStateElement().getIntAttribute ("side_selected", -1), 1);

    // 1 s lies in side 0 alone. Getting 45 back shows that the switch inside the block had also
    // stored the live edit.
    rig.playHead.seconds = 1.0;
    rig.process (1);
    EXPECT_EQ (params.getCurrentValueText (discSpeedRPMIndex), "45");
}

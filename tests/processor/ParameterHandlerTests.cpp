/*
 * Sets parameters and checks that the values arrive in the parts of the engine they drive: the cut
 * parameters of the active side, the lathe, the pickup with its tracers, and the preprocessor's
 * filters. Two paths are used. Some tests set a text through the rig, which also dispatches it;
 * others prepare change bits or state flags and call parameterChanged themselves, to see what one
 * dispatch does. The helpers read back from the engine, not from the parameters, so a value that
 * was stored but not passed on shows up.
 */
#include "DiscSideRig.h"
#include "dsp/filters/FrequencyGrid.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Looks up the active side at each call. The reference belongs to the side that was active then,
// so call it again after a change and do not keep it.
const SideCutParameters& activeCut (QvnCorvantaVmAudioProcessor& processor)
{
    auto& lathe = processor.getEngine().getLathe();
    return lathe.getSide (lathe.getActiveSideIndex()).getCutParameters();
}

// Returns a copy: a result kept in a variable shows the state at the time of the call and does not
// follow later changes.
PickupModel::Defects defects (QvnCorvantaVmAudioProcessor& processor)
{
    return processor.getEngine().getLathe().getPickup().getDefects();
}

// The left channel's tracer stands for the pickup here; the right one is not looked at.
const WallTracer& leftTracer (QvnCorvantaVmAudioProcessor& processor)
{
    return processor.getEngine().getLathe().getPickup().getTracer().getLeft();
}
} // namespace

// Each test gets a new rig. The references are declared after it because members are initialised
// in order of declaration.
class ParameterHandler : public testing::Test
{
protected:
    DiscSideRig rig;
    QvnCorvantaVmAudioProcessor& processor = rig.processor;
    ParamController& params = rig.params;
};

// Each case, set as the host or editor sets it and dispatched, reaches what it drives.
TEST_F (ParameterHandler, EveryCaseReachesItsTarget)
{
    // One step of a running sequence: the texts to set, in order, and what must hold in the engine
    // afterwards.
    struct Case
    {
        std::vector<std::pair<int, const char*>> settings;
        std::function<bool (QvnCorvantaVmAudioProcessor&)> reached;
        const char* what;
    };

    auto& lathe = processor.getEngine().getLathe();
    // Asks for the active index each time, so it does not go stale if another side becomes active.
    const auto rpmOfActiveSide = [&lathe]
    { return lathe.getSide (lathe.getActiveSideIndex()).getRpm(); };

    // The rows build on each other, since nothing is reset between them. "Deep" is still set when
    // the fixed pitch is checked, and still set when the imperial row turns its 7.5e-5 rest width
    // into 7.62e-5. Gains are given in decibels and arrive as factors: 6.0 becomes 10^(6/20) =
    // 1.99526 and -6.0 becomes 0.50119. A width of 0 reaches the cut parameters as 0.0, but the
    // engine's own factor stops at 1e-4. Moving or removing a row can therefore break later ones.
    const Case cases[] = {
        { { { hostPlayHeadSyncIndex, "Off" } }, [&] (auto&)
          { return lathe.isFreeRunning(); },
          "free running" },
        { { { hostPlayHeadSyncIndex, "On" } }, [&] (auto&)
          { return ! lathe.isFreeRunning(); },
          "following the host" },
        { { { discDiameterTypeIndex, "7" }, { hostPlayheadDiscPosIndex, "100.00" } }, [&] (auto&)
          { return std::abs (lathe.getManualPosition() - 0.0487) < 1e-12; },
          "manual position at the inner radius" },
        { { { hostPlayheadDiscPosIndex, "0.00" }, { discDiameterTypeIndex, "10" } }, [&] (auto& p)
          { return std::abs (activeCut (p).outerRadius - 0.1209) < 1e-12 && std::abs (lathe.getManualPosition() - 0.1209) < 1e-12; },
          "10 inch radii" },
        { { { discSpeedRPMIndex, "45" } }, [&] (auto& p)
          { return rpmOfActiveSide() == 45.0 && activeCut (p).rpm == 45.0; },
          "45 RPM" },
        { { { grooveWidthPresetIndex, "Deep" } }, [] (auto& p)
          { return activeCut (p).restWidth == 7.5e-5 && activeCut (p).land == 2.5e-5; },
          "deep groove" },
        { { { pitchModePresetIndex, "Fixed Pitch" } }, [&] (auto&)
          { return lathe.getFixedPitch() == 0.001 / 6.0; },
          "fixed pitch, deep" },
        { { { imperialDistancesIndex, "Imperial" } }, [] (auto& p)
          { return activeCut (p).land == 2.54e-5 && activeCut (p).restWidth == 7.62e-5; },
          "imperial groove" },
        { { { latheGainIndex, "6.0" } }, [] (auto& p)
          { return std::abs (activeCut (p).latheGain - 1.9952623149688795) < 1e-12 && p.getEngine().getLatheGain() == activeCut (p).latheGain; },
          "lathe gain" },
        { { { latheWidthIndex, "0.0" } }, [] (auto& p)
          { return p.getEngine().getWidthFactor() == 1e-4 && activeCut (p).latheWidth == 0.0; },
          "width 0 %" },
        { { { pickupDeltaIndex, "On" } }, [] (auto& p)
          { return defects (p).deltaOutput; },
          "delta" },
        { { { pickupWearActiveIndex, "Off" }, { pickupWearAmountIndex, "50" } }, [] (auto& p)
          { return ! defects (p).wearActive && defects (p).wearAmount == 0.5; },
          "wear" },
        { { { pickupDustActiveIndex, "On" }, { pickupDustLevelIndex, "6.0" }, { pickupCrackleAmountIndex, "40" }, { pickupClicksAmountIndex, "20" } },
          [] (auto& p)
          { const auto d = defects (p); return d.dustActive && std::abs (d.dustGain - 1.9952623149688795) < 1e-12 && d.crackleAmount == 0.4 && d.clicksAmount == 0.2; },
          "dust, crackle and clicks" },
        { { { pickupNoiseActiveIndex, "Off" }, { pickupNoiseLevelIndex, "-6.0" } }, [] (auto& p)
          { return ! defects (p).noiseActive && std::abs (defects (p).noiseGain - 0.5011872336272722) < 1e-12; },
          "noise" },
        { { { pickupRIAADecodeIndex, "Velocity" } }, [&] (auto&)
          { return lathe.getDecodeMode() == CuttingLathe::DecodeMode::velocity; },
          "decoder" },
        { { { pickupTrackingAngleAutoIndex, "Off" }, { pickupTrackingAngleValueIndex, "-3.5" } }, [] (auto& p)
          { return ! leftTracer (p).isTrackingAutomatic() && leftTracer (p).getTrackingErrorDegrees() == -3.5; },
          "manual tracking" },
        { { { circuitBreakerIndex, "Indication" } }, [&] (auto&)
          { return lathe.getBreakerMode() == CutterDrive::BreakerMode::indication; },
          "breaker indicates" },
        { { { circuitBreakerIndex, "Action" } }, [&] (auto&)
          { return lathe.getBreakerMode() == CutterDrive::BreakerMode::action; },
          "breaker acts" },
        { { { circuitBreakerIndex, "Off" } }, [&] (auto&)
          { return lathe.getBreakerMode() == CutterDrive::BreakerMode::off; },
          "breaker off" },
    };

    // A failed row does not end the loop, so one run reports each row that missed its target.
    for (const auto& c : cases)
    {
        for (const auto& [index, text] : c.settings)
            rig.setText (index, text);

        // Checked once the row's settings are all in, because some conditions need several of
        // them: 100.00 gives 0.0487 as the manual position only together with the 7 inch disc.
        EXPECT_TRUE (c.reached (processor)) << c.what;
    }
}

// A case that reads a group clears the others' pending bits, so a change of several members
// is applied once.
TEST_F (ParameterHandler, AGroupIsAppliedOnceWhicheverMemberComesFirst)
{
    // Each list holds the parameters that one dispatch reads together. Gain and width appear
    // twice, as a pair of their own and within the last, larger group.
    const std::vector<std::vector<int>> groups {
        { ellipticalHPActiveIndex, ellipticalHPFreqIndex, ellipticalHPSlopeIndex },
        { excursionHPActiveIndex, hpFreqIndex, hpSlopeIndex },
        { velocityLPActiveIndex, velocityLPFreqIndex, velocityLPSlopeIndex },
        { latheGainIndex, latheWidthIndex },
        { pickupWearActiveIndex, pickupWearAmountIndex },
        { pickupDustActiveIndex, pickupDustLevelIndex, pickupCrackleAmountIndex, pickupClicksAmountIndex },
        { pickupNoiseActiveIndex, pickupNoiseLevelIndex },
        { pickupTrackingAngleAutoIndex, pickupTrackingAngleValueIndex },
        // The side range: it applies the cut parameters too.
        { discSpeedRPMIndex, grooveWidthPresetIndex, pitchModePresetIndex, imperialDistancesIndex, latheGainIndex, latheWidthIndex },
    };

    // Held for the whole test, so that no block taking the same lock can consume the bits between
    // marking and checking.
    const juce::ScopedLock lock (processor.getCallbackLock());

    for (const auto& group : groups)
    {
        // Each member takes its turn as the one dispatched. With hpFreqIndex first, for example,
        // the bits of the active switch and the slope must be gone after that single call too.
        for (const auto first : group)
        {
            // The cut parameters alone do not apply the side range.
            if ((first == latheGainIndex || first == latheWidthIndex) && group.size() > 2)
                continue;

            // The whole group is marked as changed, as if the host had moved its members at the
            // same time.
            for (const auto member : group)
                params.markChanged (member);

            processor.parameterChanged (first);

            // The test also clears the bit, so a bit left over from one turn is reported once and
            // does not leak into the next.
            for (const auto member : group)
                EXPECT_FALSE (params.testAndClearChangeBits (member, Parameter::changeDispatch)) << "member " << member << " after " << first;
        }
    }
}

// Switching the defects off must put neutral values in the engine while the parameters keep
// theirs, so that switching them on again brings the old settings back without setting them anew.
TEST_F (ParameterHandler, DefectsOffOverrideTheirGroupsUntilTurnedOnAgain)
{
    // Chosen to differ from the neutral state in each value checked below: dust and noise on, wear
    // off with an amount of 0.3, and manual tracking at 4 degrees.
    for (const auto& [index, text] : { std::pair { pickupDustActiveIndex, "On" }, { pickupNoiseActiveIndex, "On" }, { pickupRIAADecodeIndex, "Placement" }, { pickupWearAmountIndex, "30" }, { pickupWearActiveIndex, "Off" }, { pickupTrackingAngleAutoIndex, "Off" }, { pickupTrackingAngleValueIndex, "4.0" } })
        rig.setText (index, text);

    auto& lathe = processor.getEngine().getLathe();
    // Reads the engine anew at each call, so the same condition serves before and after the
    // switch.
    const auto on = [&]
    {
        const auto d = defects (processor);
        return d.dustActive && d.noiseActive && ! d.wearActive && d.wearAmount == 0.3 && lathe.getDecodeMode() == CuttingLathe::DecodeMode::placement
               && ! leftTracer (processor).isTrackingAutomatic() && leftTracer (processor).getTrackingErrorDegrees() == 4.0;
    };

    // Without this, a setting that never arrived would make the checks after "Off" pass for the
    // wrong reason.
    ASSERT_TRUE (on());

    rig.setText (pickupDefectActiveIndex, "Off");
    const auto d = defects (processor);
    EXPECT_FALSE (d.dustActive);
    EXPECT_FALSE (d.noiseActive);
    // Neutral wear is active with an amount of 0, not switched off, although the parameter itself
    // says "Off".
    EXPECT_TRUE (d.wearActive);
    EXPECT_EQ (d.wearAmount, 0.0);
    EXPECT_EQ (lathe.getDecodeMode(), CuttingLathe::DecodeMode::normal);
    EXPECT_TRUE (leftTracer (processor).isTrackingAutomatic());

    rig.setText (pickupDefectActiveIndex, "On");
    EXPECT_TRUE (on());
}

// Compares the engine's response with that of two filters designed here with their slopes written
// out. A slope passed on as a wrong integer would select another curve and show up as a
// difference.
TEST_F (ParameterHandler, SlopesReachTheFiltersAsTheirIntegerValues)
{
    rig.setText (ellipticalHPActiveIndex, "On");
    rig.setText (ellipticalHPSlopeIndex, "6 dB/Oct");
    rig.setText (excursionHPActiveIndex, "On");
    rig.setText (hpSlopeIndex, "12 dB/Oct");
    rig.setText (processorActiveIndex, "On");

    // The filters are designed with frequencies as fractions of the sample rate, so the reference
    // has to use the rate the processor runs at.
    const auto rate = processor.getCurrentSampleRate();
    EllipticalHighPass elliptical;
    elliptical.prepare (rate);
    elliptical.design (params.getDspValue (ellipticalHPFreqIndex) / rate, EllipticalHighPass::Slope::dB6);
    ExcursionHighPass excursion;
    excursion.setSampleRate (rate);
    excursion.design (params.getDspValue (hpFreqIndex) / rate, ExcursionHighPass::Slope::dB12);

    // A few low frequencies, where differences between the slopes are easy to see.
    const FrequencyGrid grid ({ 20.0, 50.0, 200.0 }, rate);
    std::vector<std::complex<double>> mid, side;
    processor.getEngine().getPreprocessorResponse (grid, mid, side);

    for (size_t i = 0; i < grid.size(); ++i)
    {
        // The analogue responses take the angular frequency, which the grid has worked out for
        // each of its points.
        const auto w = grid.getAngularFrequencies()[i];
        // The magnitude of the complex difference is compared, so a wrong phase fails as well as a
        // wrong level.
        EXPECT_NEAR (std::abs (mid[i] - excursion.getAnalogueResponse (w)), 0.0, 1e-12);
        // The side signal passes both filters, so its response is the product of the two, while
        // the mid has the excursion filter alone.
        EXPECT_NEAR (std::abs (side[i] - excursion.getAnalogueResponse (w) * elliptical.getAnalogueResponse (w)), 0.0, 1e-12);
    }
}

// Only a value the user changed in the editor makes the analysed blocks stale.
TEST_F (ParameterHandler, APreprocessorChangeFromTheEditorClearsTheConfirmedMarks)
{
    struct Case
    {
        juce::uint32 stateFlags;
        bool clears;
    };

    // Only the change recorded with history and without a preset selection clears the marks. The
    // second row sets both flags and shows that the preset selection wins.
    const Case cases[] = {
        { ControllerStatus::stateSetWithHistory, true },
        { ControllerStatus::stateSetWithHistory | ControllerStatus::statePresetSelected, false },
        { ControllerStatus::stateSetWithoutHistory, false },
        { 0, false },
    };

    auto& side = processor.getEngine().getLathe().getSide (0);
    // Works on a copy of the side's statistics and looks at block 0, the only block the test
    // loads.
    const auto confirmed = [&side]
    {
        SideBlockStatistics copy;
        side.copyStatisticsInto (copy);
        return copy.isConfirmed (0);
    };

    for (const auto& c : cases)
    {
        // One analysed block, confirmed as it is loaded.
        SideBlockStatistics statistics;
        // Committed, saved and loaded again for each row, because an earlier row may have cleared
        // the mark. The assertion after the load makes sure there is a mark to lose.
        statistics.resize (1);
        BlockRecord record;
        record.values.fill (1.0e-3f);
        statistics.commitBlock (0, record);
        const auto floats = statistics.saveToFloats();
        side.loadStatistics (floats.data(), floats.size());
        ASSERT_TRUE (confirmed());

        processor.clearCurveDirty();
        // Cleared before the row's flags are added, or those of the previous row would still
        // count.
        params.clearStateFlags();
        params.addStateFlags (c.stateFlags);
        // Dispatched directly, without a new value: the state flags alone decide whether the marks
        // go.
        processor.parameterChanged (hpFreqIndex);

        EXPECT_EQ (confirmed(), ! c.clears) << std::hex << c.stateFlags;
        // The curve has to be redrawn in each case, whether or not the marks were cleared.
        EXPECT_TRUE (processor.isCurveDirty());
    }
}

#include "dsp/core/WideVectors.h"
#include "dsp/lathe/CutterDrive.h"
#include "dsp/lathe/InputMeters.h"
#include "dsp/lathe/VelocityMeter.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

// The lathe runs its meters and the cutter drive a block at a time, stage by stage; every value
// they publish must be what the one-frame forms publish, to the bit, whatever the block length.
namespace
{
constexpr double blockRate = 192000.0;
const int meterBlockLengths[] { 32, 1, 33, 7, 64, 32, 5 };

std::vector<StereoFrame> noise (std::mt19937& random, int count, double scale)
{
    std::uniform_real_distribution<double> uniform (-scale, scale);
    std::vector<StereoFrame> frames ((size_t) count);

    for (auto& frame : frames)
        frame = { uniform (random), uniform (random) };

    return frames;
}

void expectSame (StereoFrame a, StereoFrame b, const char* what, int block)
{
    EXPECT_EQ (a.left, b.left) << what << ", block of " << block;
    EXPECT_EQ (a.right, b.right) << what << ", block of " << block;
}
} // namespace

TEST (LatheMeterBlocks, InputMetersReadWhatTheFrameFormReads)
{
    // The block form runs its four lanes side by side where the processor has AVX2, meter by
    // meter otherwise; both must read what the frame form reads. At the low rate the
    // correlation window (0.4 s) wraps and rebuilds its sums many times over the blocks.
    for (const auto& [meterRate, narrow] : { std::pair { blockRate, false }, std::pair { blockRate, true }, std::pair { 1000.0, false }, std::pair { 1000.0, true } })
    {
        InputMeters byFrame, byBlock;
        EXPECT_EQ (byBlock.usesWideVectors(), processorHasWideVectors());

        if (narrow)
            byBlock.useNarrowVectors();

        for (auto* meters : { &byFrame, &byBlock })
        {
            meters->reserve (meterRate);
            meters->prepare (meterRate);
        }

        std::mt19937 random (3);

        for (int round = 0; round < 200; ++round)
        {
            for (const int count : meterBlockLengths)
            {
                // Loud and near-silent blocks, so the peak meter attacks and releases and the
                // correlation floor is met.
                const auto input = noise (random, count, round % 3 == 2 ? 1.0e-12 : 0.5);

                for (const auto& frame : input)
                    byFrame.process (frame);

                byBlock.process (input.data(), count);
                byFrame.publish();
                byBlock.publish();

                const auto a = byFrame.getCorrelation(), b = byBlock.getCorrelation();
                ASSERT_EQ (a.leftSquares, b.leftSquares) << count << (narrow ? " narrow" : " wide") << " at " << meterRate;
                ASSERT_EQ (a.rightSquares, b.rightSquares) << count;
                ASSERT_EQ (a.products, b.products) << count;
                expectSame (byFrame.getPeakLevels(), byBlock.getPeakLevels(), "peak", count);
                expectSame (byFrame.getVuLevels(), byBlock.getVuLevels(), "VU", count);
                expectSame (byFrame.getWidth(), byBlock.getWidth(), "width", count);
            }
        }
    }
}

TEST (LatheMeterBlocks, VelocityMeterAndDriveGiveWhatTheFrameFormsGive)
{
    // Each breaker mode runs a loop of its own; "Off" never trips, "Indication" trips without
    // stopping the cut. The block forms run in AVX's instruction forms where the processor has
    // them, in SSE2's otherwise.
    const struct
    {
        CutterDrive::BreakerMode mode;
        bool trips;
        bool narrow;
    } cases[] = { { CutterDrive::BreakerMode::action, true, false },
                  { CutterDrive::BreakerMode::indication, true, false },
                  { CutterDrive::BreakerMode::off, false, false },
                  { CutterDrive::BreakerMode::action, true, true },
                  { CutterDrive::BreakerMode::indication, true, true },
                  { CutterDrive::BreakerMode::off, false, true } };

    for (const auto& c : cases)
    {
        VelocityMeter meterByFrame, meterByBlock;
        CutterDrive driveByFrame, driveByBlock;
        EXPECT_EQ (meterByBlock.usesWideVectors(), processorHasWideVectors());
        EXPECT_EQ (driveByBlock.usesWideVectors(), processorHasWideVectors());

        if (c.narrow)
        {
            meterByBlock.useNarrowVectors();
            driveByBlock.useNarrowVectors();
        }

        for (auto* meter : { &meterByFrame, &meterByBlock })
            meter->prepare (blockRate);

        for (auto* drive : { &driveByFrame, &driveByBlock })
        {
            drive->prepare (blockRate);
            drive->setBreakerMode (c.mode);
        }

        std::mt19937 random (11);
        bool tripped = false;

        // The excursion grows until the head overheats: the breaker trips inside a block and stops
        // the rest of it.
        for (int round = 0; round < 400 && ! tripped; ++round)
        {
            for (const int count : meterBlockLengths)
            {
                const auto excursion = noise (random, count, 1.0e-7 * (1.0 + round));
                std::vector<VelocityMeter::Frame> measured ((size_t) count);
                int expectedStop = driveByFrame.stopsTheCut() ? 0 : count;

                for (int i = 0; i < count; ++i)
                {
                    auto frame = meterByFrame.process (excursion[(size_t) i]);
                    driveByFrame.meterCurrents (frame.velocity);

                    if (i >= expectedStop)
                        frame = {};

                    driveByFrame.update (frame.velocity, frame.heldRmsVelocity);

                    if (expectedStop == count && driveByFrame.stopsTheCut())
                        expectedStop = i + 1;
                }

                meterByBlock.process (excursion.data(), measured.data(), count);
                ASSERT_EQ (driveByBlock.process (measured.data(), count), expectedStop) << count;

                for (auto* meter : { &meterByFrame, &meterByBlock })
                    meter->publish();

                for (auto* drive : { &driveByFrame, &driveByBlock })
                    drive->publish();

                expectSame (meterByFrame.getHeldRmsVelocity(), meterByBlock.getHeldRmsVelocity(), "held RMS velocity", count);
                expectSame (meterByFrame.takePeakVelocity(), meterByBlock.takePeakVelocity(), "peak velocity", count);
                expectSame (driveByFrame.getCurrents(), driveByBlock.getCurrents(), "currents", count);
                ASSERT_EQ (driveByFrame.getTemperature(), driveByBlock.getTemperature()) << count;
                ASSERT_EQ (driveByFrame.isTripped(), driveByBlock.isTripped()) << count;
                tripped = tripped || driveByFrame.isTripped();
            }
        }

        EXPECT_EQ (tripped, c.trips) << "the breaker trips inside a block, mode " << (int) c.mode << (c.narrow ? ", SSE2" : "");
    }
}

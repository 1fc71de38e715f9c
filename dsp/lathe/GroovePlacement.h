#pragma once

#include "dsp/core/DelayLine.h"
#include "dsp/disc/CoarseBlock.h"
#include "dsp/disc/SideCutParameters.h"
#include "dsp/filters/Biquad.h"
#include "dsp/lathe/MovingSum.h"
#include "dsp/lathe/SlidingExtremum.h"

#include <cstdint>

/** Depth and pitch control: per lathe frame, the groove's half-width and its radial position.

    In variable pitch the groove is made deeper ahead of large vertical excursions, and it moves
    inward only as far as it must to keep at least the land between this revolution's outer
    wall and the previous revolution's inner wall, over the coming half revolution, smoothed.
    To look ahead, the excursion itself is delayed by half a revolution here.

    Rings are sized for the slowest speed at the largest rate by reserve, so that a change of
    speed, rate or pitch mode on the audio thread allocates nothing.
*/
class GroovePlacement
{
public:
    /** Allocates every ring for 16 2/3 RPM at this lathe rate (when more than before);
        prepare must follow. */
    void reserve (double maxRate);

    /** Sizes the rings for a speed at a rate (within the reserved room); a ring whose length
        changes starts empty, the others keep what they hold. */
    void prepare (double rate, double rpm);

    void setGains (double newMidGain, double newSideGain) noexcept;

    /** A free-running cut from the lead-in: an unmodulated previous revolution one groove and
        land further out, the radius at 0. */
    void startNewCut (const SideCutParameters& cut) noexcept;

    /** Empties the half-revolution rings (programme and wall offsets). */
    void clearLookAhead() noexcept;

    /** The fixed-pitch smoother settles on a pitch (0 in variable pitch). */
    void settleFixedPitch (double metresPerRevolution) noexcept;

    /** Variable pitch, per block. The excursion (metres, left/right) is replaced by that of half
        a revolution earlier; inMarker is per frame (true = a marker block). */
    void processVariable (StereoFrame* excursion, const bool* inMarker, double* halfWidth, double* radii, int count, const SideCutParameters& cut) noexcept;

    /** Fixed pitch, per block: the smoothed target pitch when host-synchronised (inMarker per
        frame), the fixed pitch itself when free-running (inMarker null). */
    void processFixed (const bool* inMarker, double* halfWidth, double* radii, int count, const SideCutParameters& cut) noexcept;

    /** The coarse blocks a seek reads, [first, first + count), for a host position relative to
        the side's start and the position at which the groove is being cut (that position less
        the look-ahead in variable pitch). */
    struct BlockSpan
    {
        int64_t first;
        int count;
    };
    BlockSpan getLookBackSpan (int64_t cuttingPosition, int64_t sidePosition, double samplesPerBlock) const noexcept;

    /** The most blocks a seek reads at the reserved rate. */
    int getMaxLookBackBlocks() const noexcept { return maxLookBackBlocks; }

    /** Rebuilds the depth, pitch and ring state from the blocks of getLookBackSpan, as if the
        side had been cut up to the position; the look-ahead starts empty. The rings read the
        blocks as the stream reaches their slots: the blocks must hold still until the next
        seek, startNewCut or reserve. */
    void seek (const CoarseBlock* blocks, BlockSpan span, int64_t cuttingPosition, int64_t sidePosition, double samplesPerBlock) noexcept;

    /** Half a revolution, the look-ahead of variable pitch, in frames. */
    uint32_t getLookAheadLength() const noexcept { return halfRevolution; }

    /** 0 .. 1: how much of the look-ahead has been filled since the lead-in or a seek. */
    double getLookAheadFill() const noexcept { return halfRevolution == 0 ? 1.0 : (double) lookAheadCount / (double) halfRevolution; }
    double getRadius() const noexcept { return radius; }
    double getPitch() const noexcept { return pitch; }
    double getSamplesPerRevolution() const noexcept { return samplesPerRevolution; }

private:
    /** Frames of a seek's look-back from start on, each taken from the coarse block it lies
        in; first counts from start. */
    struct SeekFrames
    {
        const CoarseBlock* blocks = nullptr;
        BlockSpan span {};
        double samplesPerBlock = 1.0;
        int64_t start = 0;
        double midGain = 1.0, sideGain = 1.0;

        const CoarseBlock& blockAt (int64_t k) const noexcept;

        template <typename Fill>
        void forEachRun (uint32_t first, uint32_t count, Fill&& fill) const;
    };

    /** The inner wall behind the cutting position. */
    struct InnerWallSource final : MonoDelayLine::Source
    {
        void fill (uint32_t first, double* samples, uint32_t count) const noexcept override;
        SeekFrames frames;
    };

    /** The radius behind the cutting position, a Catmull-Rom curve through the block radii. */
    struct RevolutionSource final : MonoDelayLine::Source
    {
        void fill (uint32_t first, double* samples, uint32_t count) const noexcept override;
        SeekFrames frames;
    };

    /** The revolution before a new cut's start: one groove and land further out at first,
        meeting the start at its end, step metres in all over frames. */
    struct LeadInSource final : MonoDelayLine::Source
    {
        void fill (uint32_t first, double* samples, uint32_t count) const noexcept override;
        double step = 0.0, frames = 1.0;
    };

    /** The walls behind the input position. */
    struct WallSource final : StereoDelayLine::Source
    {
        void fill (uint32_t first, StereoFrame* samples, uint32_t count) const noexcept override;
        SeekFrames frames;
    };

    double reservedRate = 0.0;
    double samplesPerRevolution = 79380.0;
    int maxLookBackBlocks = 0;
    uint32_t halfRevolution = 1;
    double midGain = 1.0, sideGain = 1.0;

    SlidingMinimum depthMinimum;
    MovingAverage depthAverage;
    SlidingMaximum pitchMaximum;
    MovingAverage pitchAverage;
    StereoDelayLine programmeRing, wallRing;
    MonoDelayLine innerWallRing, revolutionRing;
    MonoBiquad fixedPitchSmoother;
    InnerWallSource innerWallSource;
    RevolutionSource revolutionSource;
    LeadInSource leadInSource;
    WallSource wallSource;

    double radius = 0.0, pitch = 0.0;
    uint32_t lookAheadCount = 0;

    // The walls of a run of frames; a member, as frames default to zero and a local array of
    // them is cleared on every call.
    static constexpr int scratchFrames = 32;
    StereoFrame wallScratch[scratchFrames];
};

#include "dsp/lathe/GroovePlacement.h"

#include "dsp/disc/DiscSpeeds.h"
#include "dsp/disc/SideBlockStatistics.h"
#include "dsp/filters/FilterDesign.h"

#include <algorithm>
#include <cmath>

namespace
{
// The fixed-pitch smoother's cut-off is a fraction of the lathe rate, not a frequency.
constexpr double fixedPitchSmootherFn = 0.1125;
constexpr double fixedPitchSmootherQ = 0.5;

struct RingLengths
{
    uint32_t halfRevolution, innerWall, revolution;
};

RingLengths ringLengths (double rate, double rpm) noexcept
{
    const double revolutionSeconds = 60.0 / rpm;
    const double halfSeconds = revolutionSeconds * 0.5;
    return { (uint32_t) std::ceil (halfSeconds * rate),
             (uint32_t) std::ceil ((revolutionSeconds - halfSeconds) * rate),
             (uint32_t) std::ceil (revolutionSeconds * rate) };
}

template <typename Ring>
void resizeEmpty (Ring& ring, uint32_t length)
{
    // A ring of a new length starts empty; dropping the content first spares its copy.
    if (ring.getLength() != length)
    {
        ring.setLength (0);
        ring.setLength (length);
    }
}
} // namespace

void GroovePlacement::reserve (double maxRate)
{
    if (maxRate <= reservedRate)
        return;

    reservedRate = maxRate;
    const auto longest = ringLengths (maxRate, slowestRpm);

    // What the rings hold is lost with the next prepare anyway; dropping it spares the copy.
    for (auto* ring : { &programmeRing, &wallRing })
        ring->setLength (0);

    for (auto* ring : { &innerWallRing, &revolutionRing })
        ring->setLength (0);

    depthMinimum.reserve (longest.halfRevolution);
    depthAverage.reserve (longest.halfRevolution);
    pitchMaximum.reserve (longest.halfRevolution + 1);
    pitchAverage.reserve (longest.halfRevolution);
    programmeRing.reserve (longest.halfRevolution);
    wallRing.reserve (longest.halfRevolution);
    innerWallRing.reserve (longest.innerWall);
    revolutionRing.reserve (longest.revolution);

    // One revolution and a half, two blocks either side for the interpolation, and rounding.
    maxLookBackBlocks = (int) std::ceil ((double) (longest.revolution + longest.halfRevolution) / maxRate * SideBlockStatistics::blocksPerSecond) + 6;
}

void GroovePlacement::prepare (double rate, double rpm)
{
    const auto lengths = ringLengths (rate, rpm);
    samplesPerRevolution = 60.0 / rpm * rate;
    halfRevolution = lengths.halfRevolution;

    depthMinimum.setLength (halfRevolution);
    depthAverage.setLength (halfRevolution);
    pitchMaximum.setLength (halfRevolution + 1);
    pitchAverage.setLength (halfRevolution);
    resizeEmpty (programmeRing, halfRevolution);
    resizeEmpty (wallRing, halfRevolution);
    resizeEmpty (innerWallRing, lengths.innerWall);
    resizeEmpty (revolutionRing, lengths.revolution);

    fixedPitchSmoother.setCoefficients (lowPass2 (fixedPitchSmootherFn, fixedPitchSmootherQ));
}

void GroovePlacement::setGains (double newMidGain, double newSideGain) noexcept
{
    midGain = newMidGain;
    sideGain = newSideGain;
}

void GroovePlacement::clearLookAhead() noexcept
{
    programmeRing.clear();
    wallRing.clear();
}

void GroovePlacement::settleFixedPitch (double metresPerRevolution) noexcept
{
    auto& s = fixedPitchSmoother;
    s.x1 = s.x2 = s.y1 = s.y2 = metresPerRevolution;
}

void GroovePlacement::startNewCut (const SideCutParameters& cut) noexcept
{
    lookAheadCount = 0;
    clearLookAhead();

    const double a = -cut.restWidth * 0.5;
    depthMinimum.reset (a);
    depthAverage.reset (a);
    pitchMaximum.reset (cut.land - a);
    pitchAverage.reset (cut.land - a);
    innerWallRing.clear (a);

    // The previous revolution of the lead-in starts one groove and land further out and meets
    // the start at the end of the revolution; the ring takes it as the stream reaches it.
    leadInSource.step = 2.0 * std::abs (a) + cut.land;
    leadInSource.frames = std::round (samplesPerRevolution);
    revolutionRing.refill (leadInSource);

    pitch = cut.land - 2.0 * a;
    radius = 0.0;
}

void GroovePlacement::processVariable (StereoFrame* excursion, const bool* inMarker, double* halfWidth, double* radii, int count, const SideCutParameters& cut) noexcept
{
    // Stage by stage over the block: every ring is longer than a block, so a frame's look-back
    // never reaches a value written within the same block.
    constexpr int chunk = scratchFrames;
    const double restHalfWidth = -cut.restWidth * 0.5;
    const double narrowestHalfWidth = -cut.minimumWidth * 0.5;
    const double depthScale = 1.0 / (double) depthAverage.getLength();
    const double pitchScale = 1.0 / (double) pitchAverage.getLength();

    for (int done = 0; done < count; done += chunk)
    {
        const int n = std::min (chunk, count - done);
        auto* x = excursion + done;
        auto* h = halfWidth + done;
        auto* const walls = wallScratch;
        double depth[chunk], spacing[chunk];

        for (int i = 0; i < n; ++i)
        {
            const double m = midGain * (x[i].left + x[i].right) * 0.5;
            const double s = sideGain * (x[i].left - x[i].right) * 0.5;
            depth[i] = std::min (restHalfWidth, narrowestHalfWidth - s);
            walls[i] = { m + s, m - s };
            // The outer wall of this block now, against the inner wall half a revolution on.
            spacing[i] = m - s;
        }

        depthMinimum.push (depth, n);

        depthAverage.push (depth, h, n);
        programmeRing.process (x, n);
        wallRing.process (walls, n);

        double innerWalls[chunk];

        for (int i = 0; i < n; ++i)
        {
            h[i] = h[i] * depthScale;
            innerWalls[i] = walls[i].left + h[i];
        }

        innerWallRing.process (innerWalls, n);

        for (int i = 0; i < n; ++i)
        {
            spacing[i] = inMarker[done + i] ? cut.markerPitch + restHalfWidth
                                            : spacing[i] - innerWalls[i] + cut.land;
        }

        pitchMaximum.push (spacing, n);

        pitchAverage.push (spacing, spacing, n);

        // The radius a revolution earlier leaves the ring as this frame's takes its slot.
        double r = radius, p = pitch;
        auto* const frameRadii = radii + done;

        revolutionRing.exchange (n, [&] (int i, double revolutionEarlier)
                                 {
                                     p = spacing[i] * pitchScale - h[i];
                                     r = std::min (r, revolutionEarlier - p);
                                     frameRadii[i] = r;
                                     return r; });

        radius = r;
        pitch = p;

        if (lookAheadCount < halfRevolution)
            lookAheadCount = std::min (lookAheadCount + (uint32_t) n, halfRevolution);
    }
}

void GroovePlacement::processFixed (const bool* inMarker, double* halfWidth, double* radii, int count, const SideCutParameters& cut) noexcept
{
    lookAheadCount = halfRevolution;

    for (int i = 0; i < count; ++i)
    {
        if (inMarker == nullptr)
            pitch = cut.fixedPitch;
        else
            pitch = fixedPitchSmoother.tick (inMarker[i] ? cut.markerPitch : cut.fixedPitch);

        halfWidth[i] = -cut.restWidth * 0.5;
        radii[i] = radius;
        radius -= pitch / samplesPerRevolution;
    }
}

namespace
{
int64_t blockOf (int64_t frame, double samplesPerBlock) noexcept
{
    return (int64_t) std::floor ((double) frame / samplesPerBlock);
}

/** The first frame of the next block after the one that frame lies in. */
int64_t nextBlockStart (int64_t frame, double samplesPerBlock) noexcept
{
    const auto block = blockOf (frame, samplesPerBlock);
    auto next = (int64_t) std::ceil ((double) (block + 1) * samplesPerBlock);

    // Rounding may put the boundary one frame off the division that places each frame.
    while (blockOf (next - 1, samplesPerBlock) > block)
        --next;

    while (blockOf (next, samplesPerBlock) == block)
        ++next;

    return next;
}

/** Calls fill (block, first, end) for each run of frames [first, end) of one block in
    [begin, end), oldest first. */
template <typename Fill>
void forEachBlockRun (int64_t begin, int64_t end, double samplesPerBlock, Fill&& fill)
{
    for (auto first = begin; first < end;)
    {
        const auto last = std::min (end, nextBlockStart (first, samplesPerBlock));
        fill (blockOf (first, samplesPerBlock), first, last);
        first = last;
    }
}
} // namespace

GroovePlacement::BlockSpan GroovePlacement::getLookBackSpan (int64_t cuttingPosition, int64_t sidePosition, double samplesPerBlock) const noexcept
{
    const auto first = blockOf (cuttingPosition - (int64_t) revolutionRing.getLength(), samplesPerBlock) - 1;
    const auto last = std::max (blockOf (cuttingPosition - 1, samplesPerBlock) + 2, blockOf (sidePosition, samplesPerBlock));
    return { first, (int) std::min<int64_t> (last - first + 1, maxLookBackBlocks) };
}

const CoarseBlock& GroovePlacement::SeekFrames::blockAt (int64_t k) const noexcept
{
    return blocks[std::clamp<int64_t> (k - span.first, 0, span.count - 1)];
}

template <typename Fill>
void GroovePlacement::SeekFrames::forEachRun (uint32_t first, uint32_t count, Fill&& fill) const
{
    const auto begin = start + (int64_t) first;
    forEachBlockRun (begin, begin + (int64_t) count, samplesPerBlock, [&] (int64_t k, int64_t runFirst, int64_t runLast)
                     { fill (k, runFirst, runLast, (uint32_t) (runFirst - begin)); });
}

void GroovePlacement::InnerWallSource::fill (uint32_t first, double* samples, uint32_t count) const noexcept
{
    frames.forEachRun (first, count, [&] (int64_t k, int64_t runFirst, int64_t runLast, uint32_t offset)
                       {
                           const auto& b = frames.blockAt (k);
                           const double innerWall = frames.midGain * b.lateralMinimum + frames.sideGain * b.verticalMinimum + b.halfWidth;
                           std::fill (samples + offset, samples + offset + (runLast - runFirst), innerWall); });
}

void GroovePlacement::RevolutionSource::fill (uint32_t first, double* samples, uint32_t count) const noexcept
{
    const double blocksPerFrame = 1.0 / frames.samplesPerBlock;

    frames.forEachRun (first, count, [&] (int64_t k, int64_t runFirst, int64_t runLast, uint32_t offset)
                       {
                           // Catmull-Rom through the block radii.
                           const double y0 = frames.blockAt (k - 1).radius, y1 = frames.blockAt (k).radius;
                           const double y2 = frames.blockAt (k + 1).radius, y3 = frames.blockAt (k + 2).radius;
                           const double m0 = (y2 - y0) * 0.5;
                           const double d1 = y1 - y2;
                           const double r = (y3 - y1) * 0.5 + 2.0 * d1 + m0;
                           double* const out = samples + offset;

                           for (auto frame = runFirst; frame < runLast; ++frame)
                           {
                               const double t = (double) frame * blocksPerFrame - (double) k;
                               out[frame - runFirst] = ((r * t - (r + d1 + m0)) * t + m0) * t + y1;
                           } });
}

void GroovePlacement::LeadInSource::fill (uint32_t first, double* samples, uint32_t count) const noexcept
{
    for (uint32_t i = 0; i < count; ++i)
        samples[i] = -(step * ((double) (first + i) - frames) / frames);
}

void GroovePlacement::WallSource::fill (uint32_t first, StereoFrame* samples, uint32_t count) const noexcept
{
    frames.forEachRun (first, count, [&] (int64_t k, int64_t runFirst, int64_t runLast, uint32_t offset)
                       {
                           const auto& b = frames.blockAt (k);
                           const StereoFrame walls { frames.midGain * b.lateralMinimum + frames.sideGain * b.verticalMinimum,
                                                     frames.midGain * b.lateralMaximum - frames.sideGain * b.verticalMinimum };
                           std::fill (samples + offset, samples + offset + (runLast - runFirst), walls); });
}

void GroovePlacement::seek (const CoarseBlock* blocks, BlockSpan span, int64_t cuttingPosition, int64_t sidePosition, double samplesPerBlock) noexcept
{
    const SeekFrames frames { blocks, span, samplesPerBlock, 0, midGain, sideGain };
    const auto& here = frames.blockAt (blockOf (cuttingPosition, samplesPerBlock));
    const auto& revolutionEarlier = frames.blockAt (blockOf (cuttingPosition - (int64_t) std::llround (samplesPerRevolution), samplesPerBlock));

    depthMinimum.reset (here.halfWidth);
    depthAverage.reset (here.halfWidth);
    pitch = revolutionEarlier.radius - here.radius;
    pitchMaximum.reset (pitch + here.halfWidth);
    pitchAverage.reset (pitch + here.halfWidth);

    // Each ring holds the frames that lie behind the cutting (or input) position, as many as
    // it has room for, oldest first: what it held before is all gone. They are written as the
    // stream reaches them, a block at a time, so that the seek itself writes nothing.
    const auto lookBack = [&frames] (int64_t position, uint32_t length)
    {
        auto from = frames;
        from.start = position - (int64_t) length;
        return from;
    };

    innerWallSource.frames = lookBack (cuttingPosition, innerWallRing.getLength());
    innerWallRing.refill (innerWallSource);

    revolutionSource.frames = lookBack (cuttingPosition, revolutionRing.getLength());
    revolutionRing.refill (revolutionSource);

    // The radius carries on from the newest of them.
    if (revolutionRing.getLength() > 0)
        revolutionSource.fill (revolutionRing.getLength() - 1, &radius, 1);

    wallSource.frames = lookBack (sidePosition, wallRing.getLength());
    wallRing.refill (wallSource);

    lookAheadCount = 0;
}

/*
 * Computes the disc figures and turns them into display texts, taking all it needs as arguments
 * and keeping no state. Two results are meant to be passed on: computeUsage() feeds both the usage
 * and the remaining-time texts, and nearestMarkerOffset() feeds markerCountdown(). Block lookups
 * go through the caller's function, and the index is brought into range before each call.
 */
#include "gui/editor/live/DiscReadouts.h"

#include "framework/parameters/DistanceUnits.h"
#include "framework/parameters/NumberText.h"
#include "gui/toolkit/CoarseBlocks.h"

#include <cmath>

namespace DiscReadouts
{
namespace
{
    constexpr double markerRingSeconds = 2.0;
    // Lies far outside the countdown's window of -7 to 1 s, so a set without markers leads to an
    // empty countdown without a separate check.
    constexpr double noMarkerOffset = 1000000.0;
    constexpr double countdownLeadSeconds = 7.0;
    constexpr double markerSectionSeconds = 1.0;

    float diameterMm (const BlockAt& blockAt, int block)
    {
        return (float) (blockAt (block).radius * 1000.0 * 2.0);
    }
} // namespace

DiscUsage computeUsage (double outerRadius, double innerRadius, double endRadius) noexcept
{
    const auto band = outerRadius - innerRadius;

    // A band of no width (a model without data, or a broken one) has no share to show.
    if (! (band > 0.0))
        return {};

    // Not clamped: an end radius inside the inner one gives more than 1, which usageReadout()
    // needs for its warning. Radii of 0.14, 0.06 and an end at 0.10 give 0.5.
    const auto used = (outerRadius - endRadius) / band;

    if (! std::isfinite (used))
        return {};

    return { used, true };
}

Readout usageReadout (const DiscUsage& usage)
{
    // An unknown usage reads "0.0 %" and never warns.
    return { detail::formatFixed (usage.used * 100.0, 1) + " %", usage.known && (usage.used < 0.0 || usage.used > 1.0) };
}

Readout remainingReadout (const DiscUsage& usage, double spanSeconds)
{
    // A share of 0 gives an infinity or NaN here, which the finite test below turns into "-". A
    // span of 600 s at a share of 0.5 leaves 600 s; at 1.25 it leaves -120 s, which warns.
    const auto remaining = spanSeconds / usage.used - spanSeconds;

    if (! usage.known || ! std::isfinite (remaining))
        return { "-", false };

    return { TimeText::format (remaining), ! (remaining > 0.0) };
}

CutPosition locateCut (const BlockAt& blockAt, int blockCount, double relativeSeconds, double spanSeconds)
{
    CutPosition position;

    // Returns the default position before any block is asked for, and keeps a NaN time out of the
    // conversion to an index.
    if (blockCount <= 0 || ! std::isfinite (relativeSeconds))
        return position;

    auto block = secondsToCoarseBlock (relativeSeconds);
    position.outside = false;

    if (block >= blockCount)
    {
        block = blockCount - 1;
        // The side's exact end can fall one index past the last block and still counts as inside.
        // The comparison is exact, so both times must come from the same calculation.
        position.outside = relativeSeconds != spanSeconds;
    }
    else if (block < 0)
    {
        block = 0;
        position.outside = true;
    }

    position.block = block;
    position.diameterMetres = 2.0 * blockAt (block).radius;
    return position;
}

MarkerRings markerRings (const BlockAt& blockAt, int blockCount, const MarkerSet& markers)
{
    MarkerRings rings;

    for (const auto t : markers)
    {
        const auto first = secondsToCoarseBlock (t);
        const auto last = secondsToCoarseBlock (t + markerRingSeconds);

        // Skips the marker as a whole, so both vectors stay equally long and equal indices form
        // one ring.
        if (first < 0 || first >= blockCount || last >= blockCount)
            continue;

        rings.startDiametersMm.push_back (diameterMm (blockAt, first));
        rings.endDiametersMm.push_back (diameterMm (blockAt, last));
    }

    return rings;
}

double rotationDegrees (double relativeSeconds, double rpm) noexcept
{
    const auto turns = relativeSeconds * rpm / 60.0;

    if (! std::isfinite (turns))
        return 0.0;

    // Taking the floor also wraps negative times: at 45 rpm, 1 s is 0.75 turns and gives -270,
    // while -1 s gives -90.
    return (turns - std::floor (turns)) * -360.0;
}

double nearestMarkerOffset (const MarkerSet& markers, double seconds) noexcept
{
    auto nearest = noMarkerOffset;

    for (const auto marker : markers)
    {
        // Negative while the marker is still ahead, the sign markerCountdown() expects.
        const auto offset = seconds - marker;

        if (std::abs (offset) < std::abs (nearest))
            nearest = offset;
    }

    return nearest;
}

Countdown markerCountdown (double offsetSeconds)
{
    if (! (offsetSeconds > -countdownLeadSeconds && offsetSeconds < markerSectionSeconds))
        return {};

    // An offset of -6.4 gives "Marker in 6 sec". Anything less than a second before the marker
    // floors to 0 and already reads "Marker Section".
    const auto wholeSeconds = std::floor (std::abs (offsetSeconds));

    if (wholeSeconds == 0.0)
        return { "Marker Section", 1.0f };

    return { "Marker in " + detail::formatFixed (wholeSeconds, 0) + " sec", 0.5f };
}

juce::String inspectButtonText (double captureSeconds)
{
    if (! std::isfinite (captureSeconds) || captureSeconds <= 0.0)
        return "...";

    return "Inspect last " + detail::formatFixed (std::floor (captureSeconds * 10.0) / 10.0, 1) + " s";
}

juce::String diameterText (double diameterMetres, bool imperialFirst)
{
    const auto text = [diameterMetres] (bool imperial)
    { return formatDistanceMetres (diameterMetres, DistanceUnitType::centimetres, 1, imperial, true); };

    return text (imperialFirst) + " (" + text (! imperialFirst) + ")";
}
} // namespace DiscReadouts

#pragma once

#include "processor/CoarseModelView.h"
#include "processor/TimeText.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

/** What the lathe page shows of the disc from the active side's model and the host position:
    the share of the disc used, the time that remains, where the cutter stands, the marker
    rings, the turntable's angle and the marker countdown. Plain computations, so that every
    tick recomputes them from the kept model without dividing by zero.
*/
namespace DiscReadouts
{
/** The side's block at an index 0 <= index < count. The model stores only the blocks up to its
    steady tail and works out the rest, so the read-outs ask it rather than read its vector. */
using BlockAt = std::function<CoarseBlock (int)>;

/** A text and whether it shows in the warning colour. */
struct Readout
{
    juce::String text;
    bool warning = false;
};

/** The share of the programme band the side uses: (outer - end) / (outer - inner). Unknown
    (used 0) when the band is empty or the share is not finite. */
struct DiscUsage
{
    double used = 0.0;
    bool known = false;
};

DiscUsage computeUsage (double outerRadius, double innerRadius, double endRadius) noexcept;

/** "12.3 %", a warning outside 0..100 %. */
Readout usageReadout (const DiscUsage& usage);

/** The time left on the disc at the side's rate of use: span / used - span as a time text, a
    warning when nothing remains; "-" when that is unknown. */
Readout remainingReadout (const DiscUsage& usage, double spanSeconds);

/** Where the cutter stands at a time relative to the side start. A time past the last block
    stays on it (inside only exactly at the side's end), one before the first stays on block 0;
    both count as outside. A model without blocks puts the cutter outside at diameter 0. */
struct CutPosition
{
    int block = 0;
    bool outside = true;
    double diameterMetres = 0.0;
};

CutPosition locateCut (const BlockAt& blockAt, int blockCount, double relativeSeconds, double spanSeconds);

/** Ring diameters in mm from each marker's block to the block 2 s later. A marker outside the
    model's blocks (before the side start, or ending past its last block) gets no ring. */
struct MarkerRings
{
    std::vector<float> startDiametersMm, endDiametersMm;
};

MarkerRings markerRings (const BlockAt& blockAt, int blockCount, const MarkerSet& markers);

/** The turntable's angle in degrees (clockwise is negative) at a time on a disc turning at rpm;
    0 when the speed gives no turn. */
double rotationDegrees (double relativeSeconds, double rpm) noexcept;

/** time - marker of smallest magnitude (the earlier marker on a tie); 1000000 without markers. */
double nearestMarkerOffset (const MarkerSet& markers, double seconds) noexcept;

/** The countdown beside the marker button, for an offset from nearestMarkerOffset: inside a
    marker's section "Marker Section" at full alpha, up to 7 s ahead of one the whole seconds
    to go at half alpha, otherwise no text. */
struct Countdown
{
    juce::String text;
    float alpha = 1.0f;
};

Countdown markerCountdown (double offsetSeconds);

/** The microscope button's text for a capture length: "Inspect last 2.5 s" with the tenths
    cut, not rounded; "..." for an empty or unreadable capture. */
juce::String inspectButtonText (double captureSeconds);

/** A diameter in cm with one decimal, first in the shown units, then the others in brackets:
    "30.0 cm (11.8 inch)". */
juce::String diameterText (double diameterMetres, bool imperialFirst);
} // namespace DiscReadouts

#pragma once

#include "dsp/disc/GrooveBuffer.h"

/** What the editor does to a groove snapshot before the microscope shows it: the lacquer's
    unevenness on the walls, the statistics, and the fades at both ends, in that order, so
    that the statistics see the walls as cut, not as faded.

    The snapshot's reserved word marks it finished; whoever hands a snapshot over clears it.
*/
namespace GrooveFinishing
{
/** Records, and a rate they can be timed by: a snapshot with neither shows nothing. */
bool hasCapture (const GrooveBuffer::Buffer& snapshot) noexcept;

bool isFinished (const GrooveBuffer::Buffer& snapshot) noexcept;

/** Unevenness 0..1 scales the lacquer curve seeded with the snapshot's seed. A finished
    snapshot, or one without a capture, is left as it is; true when this call finished it. */
bool finish (GrooveBuffer::Buffer& snapshot, double unevenness) noexcept;
} // namespace GrooveFinishing

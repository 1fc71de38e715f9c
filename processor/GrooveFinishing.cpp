#include "processor/GrooveFinishing.h"

#include "dsp/disc/LacquerCurve.h"

#include <cmath>

namespace GrooveFinishing
{
namespace
{
    constexpr int32_t finishedMark = 1;
}

bool hasCapture (const GrooveBuffer::Buffer& snapshot) noexcept
{
    return snapshot.validCount > 0 && ! snapshot.records.empty() && snapshot.sampleRate > 0.0 && std::isfinite (snapshot.sampleRate);
}

bool isFinished (const GrooveBuffer::Buffer& snapshot) noexcept
{
    return snapshot.reserved != 0;
}

bool finish (GrooveBuffer::Buffer& snapshot, double unevenness) noexcept
{
    if (isFinished (snapshot) || ! hasCapture (snapshot))
        return false;

    if (unevenness != 0.0 && std::isfinite (unevenness))
    {
        LacquerCurve curve;
        curve.seed (snapshot.seed);

        for (auto& r : snapshot.records)
            curve.apply (r.phase, r.innerWall, r.outerWall, unevenness);
    }

    // Measured before the fades: the statistics are of the groove as cut.
    snapshot.computeStatistics();
    snapshot.fadeEdges();
    snapshot.reserved = finishedMark;
    return true;
}
} // namespace GrooveFinishing

#include "processor/GrooveFinishing.h"

#include "dsp/disc/LacquerCurve.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <emmintrin.h>

namespace GrooveFinishing
{
namespace
{
    constexpr int32_t finishedMark = 1;

    /** The lacquer curve over a run of records, to the bit as LacquerCurve::apply gives it:
        the segments worked out once, and both walls of a record scaled and moved together. */
    class UnevenWalls
    {
    public:
        UnevenWalls (int32_t seed, double amount) noexcept
        {
            LacquerCurve curve;
            curve.seed (seed);

            for (size_t k = 0; k < segments.size(); ++k)
                segments[k] = curve.segment (k);

            mean = curve.mean;
            scale = _mm_set1_pd (amount);
            reference = _mm_set1_pd (curve.referenceRadius);
        }

        void apply (GrooveRecord* first, size_t count) const noexcept
        {
            static_assert (offsetof (GrooveRecord, outerWall) == offsetof (GrooveRecord, innerWall) + sizeof (double));

            const auto meanPair = _mm_set1_pd (mean);

            for (auto* r = first; r != first + count; ++r)
            {
                double t = 0.0;
                const auto k = LacquerCurve::locate (r->phase, t);
                const auto shape = _mm_set1_pd (segments[k].at (t) - mean);

                auto* walls = &r->innerWall;
                const auto radii = _mm_loadu_pd (walls);
                const auto atRadii = _mm_add_pd (_mm_div_pd (_mm_mul_pd (shape, radii), reference), meanPair);
                const auto shifts = _mm_mul_pd (atRadii, scale);

                // The inner wall moves in, the outer out. Both sums are formed rather than one
                // with a negated shift, which would carry the other sign on a wall that is not
                // a number.
                _mm_storeu_pd (walls, _mm_move_sd (_mm_add_pd (radii, shifts), _mm_sub_pd (radii, shifts)));
            }
        }

    private:
        std::array<LacquerCurve::Segment, 4> segments {};
        double mean = 0.0;
        __m128d scale, reference;
    };
} // namespace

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

    // Measured before the fades: the statistics are of the groove as cut. The unevenness goes
    // on each run of records just before the statistics read it: one pass over the snapshot.
    if (unevenness != 0.0 && std::isfinite (unevenness))
    {
        const UnevenWalls uneven (snapshot.seed, unevenness);
        snapshot.computeStatistics ([&uneven] (GrooveRecord* first, size_t count)
                                    { uneven.apply (first, count); });
    }
    else
    {
        snapshot.computeStatistics();
    }

    snapshot.fadeEdges();
    snapshot.reserved = finishedMark;
    return true;
}
} // namespace GrooveFinishing

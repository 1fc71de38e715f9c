#include "dsp/pickup/WallTracer.h"

#include "dsp/core/WideVectors.h"
#include "dsp/filters/FilterDesign.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double widestContactHalfWidth = 1.6970562748477143e-05; // 12 sqrt (2) um
constexpr double slowestRpm = 50.0 / 3.0;
constexpr double slowestRevolutionSeconds = 3.5999999999999996; // 60 / 16 2/3 in doubles
constexpr double radiusStep = 1.0e-4;
constexpr double lowPassHz = 462.0;

// The tip and contact arrays are padded to whole AVX vectors; a window's vectors read up to
// this many slots past its end.
constexpr int lanes = 4;

int paddedLength (int n) noexcept { return (n + lanes - 1) / lanes * lanes; }

void fillContact (const double* wall, const double* position, const double* height, double* contact, int n) noexcept
{
    for (int k = 0; k < n; ++k)
        contact[k] = (wall[k] + position[k]) + height[k];
}

/** The first of n contacts that is lowest (or highest); a NaN never wins. */
template <bool lowest>
int firstExtreme (const double* contact, int n) noexcept
{
    int best = 0;

    for (int k = 1; k < n; ++k)
        if (lowest ? contact[k] < contact[best] : contact[k] > contact[best])
            best = k;

    return best;
}

template <bool lowest>
int findContactPlain (const double* wall, const double* position, const double* height, double* contact, int n) noexcept
{
    fillContact (wall, position, height, contact, n);
    return firstExtreme<lowest> (contact, n);
}

#if defined(__x86_64__)
// The vector searches take the extreme over whole vectors, then the first slot that holds it:
// the slot the plain search finds. The padding's infinite heights never win; a NaN contact
// leaves the choice to the plain search, which steps over it. SSE2's loop matches the first 64
// slots without a branch, windows beyond them one slot at a time.

/** The first slot from k on that holds the extreme, which one of them does. */
int firstFrom (const double* contact, int k, double extreme) noexcept
{
    while (contact[k] != extreme)
        ++k;

    return k;
}

template <bool lowest>
inline int findContactSse2 (const double* wall, const double* position, const double* height, double* contact, int n) noexcept
{
    const int padded = paddedLength (n);
    __m128d extreme = _mm_add_pd (_mm_add_pd (_mm_loadu_pd (wall), _mm_load_pd (position)), _mm_load_pd (height));
    _mm_store_pd (contact, extreme);
    __m128d unordered = _mm_cmpunord_pd (extreme, extreme);

    for (int k = 2; k < padded; k += 2)
    {
        const __m128d c = _mm_add_pd (_mm_add_pd (_mm_loadu_pd (wall + k), _mm_load_pd (position + k)), _mm_load_pd (height + k));
        _mm_store_pd (contact + k, c);
        extreme = lowest ? _mm_min_pd (extreme, c) : _mm_max_pd (extreme, c);
        unordered = _mm_or_pd (unordered, _mm_cmpunord_pd (c, c));
    }

    if (_mm_movemask_pd (unordered) != 0)
        return firstExtreme<lowest> (contact, n);

    const __m128d other = _mm_unpackhi_pd (extreme, extreme);
    extreme = lowest ? _mm_min_sd (extreme, other) : _mm_max_sd (extreme, other);
    extreme = _mm_unpacklo_pd (extreme, extreme);

    uint64_t found = 0;
    int k = 0;

    for (; k < padded && k < 64; k += 2)
        found |= (uint64_t) _mm_movemask_pd (_mm_cmpeq_pd (_mm_load_pd (contact + k), extreme)) << k;

    return found != 0 ? __builtin_ctzll (found) : firstFrom (contact, k, extreme[0]);
}

// Built for AVX2 alone and called only where the processor has it.

/** The wide search for a window of a known number of vectors, unrolled, with the contacts kept
    in registers; a NaN shows in their sum. */
template <bool lowest, int vectors>
__attribute__ ((target ("avx2"))) inline int findContactWide (const double* wall, const double* position, const double* height, double* contact, int n) noexcept
{
    static_assert (vectors * lanes <= 64);
    __m256d c[(size_t) vectors];

    for (int v = 0; v < vectors; ++v)
    {
        c[v] = _mm256_add_pd (_mm256_add_pd (_mm256_loadu_pd (wall + lanes * v), _mm256_load_pd (position + lanes * v)), _mm256_load_pd (height + lanes * v));
        _mm256_store_pd (contact + lanes * v, c[v]);
    }

    __m256d extreme = c[0], sum = c[0];

    for (int v = 1; v < vectors; ++v)
    {
        extreme = lowest ? _mm256_min_pd (extreme, c[v]) : _mm256_max_pd (extreme, c[v]);
        sum = _mm256_add_pd (sum, c[v]);
    }

    if (_mm256_movemask_pd (_mm256_cmp_pd (sum, sum, _CMP_UNORD_Q)) != 0)
        return firstExtreme<lowest> (contact, n);

    __m128d half = lowest ? _mm_min_pd (_mm256_castpd256_pd128 (extreme), _mm256_extractf128_pd (extreme, 1))
                          : _mm_max_pd (_mm256_castpd256_pd128 (extreme), _mm256_extractf128_pd (extreme, 1));
    const __m128d other = _mm_unpackhi_pd (half, half);
    half = lowest ? _mm_min_sd (half, other) : _mm_max_sd (half, other);
    const __m256d target = _mm256_broadcastsd_pd (half);
    uint64_t found = 0;

    for (int v = 0; v < vectors; ++v)
        found |= (uint64_t) _mm256_movemask_pd (_mm256_cmp_pd (c[v], target, _CMP_EQ_OQ)) << (lanes * v);

    return __builtin_ctzll (found);
}

/** The unrolled search for a window of this many vectors; wider windows, rare, take SSE2's
    loop. */
template <bool lowest, int vectors = 1>
__attribute__ ((target ("avx2"))) inline int findContactWideOf (const double* wall, const double* position, const double* height, double* contact, int n, int vectorCount) noexcept
{
    if constexpr (vectors > 16)
        return findContactSse2<lowest> (wall, position, height, contact, n);
    else if (vectorCount == vectors)
        return findContactWide<lowest, vectors> (wall, position, height, contact, n);
    else
        return findContactWideOf<lowest, vectors + 1> (wall, position, height, contact, n, vectorCount);
}

template <bool lowest>
__attribute__ ((target ("avx2"))) int findContactWide (const double* wall, const double* position, const double* height, double* contact, int n) noexcept
{
    return findContactWideOf<lowest> (wall, position, height, contact, n, paddedLength (n) / lanes);
}
#endif
} // namespace

int WallTracer::ringLengthFor (double rate) noexcept
{
    const double half = std::ceil (widestContactHalfWidth / (2.0 * pi * innermostRadius) * (slowestRevolutionSeconds * rate));
    return 2 * (int) half + 1;
}

WallTracer::WallTracer (Wall wall, Search searchToUse)
    : wallSide (wall)
{
#if defined(__x86_64__)
    search = searchToUse == Search::widest && ! processorHasWideVectors() ? Search::sse2 : searchToUse;
#else
    search = Search::plain;
    (void) searchToUse;
#endif

    const bool lowest = wall == Wall::right;

    switch (search)
    {
#if defined(__x86_64__)
        case Search::widest:
            searchContact = lowest ? findContactWide<true> : findContactWide<false>;
            break;
        case Search::sse2:
            searchContact = lowest ? findContactSse2<true> : findContactSse2<false>;
            break;
#else
        case Search::widest:
        case Search::sse2:
#endif
        case Search::plain:
            searchContact = lowest ? findContactPlain<true> : findContactPlain<false>;
            break;
    }

    updateFlightSteps();
}

void WallTracer::reserve (double maxRate)
{
    const int length = ringLengthFor (maxRate);

    if ((size_t) (2 * length + lanes) > ring.getCapacity() || (size_t) (length + lanes) > tipPosition.getCapacity())
        reallocate (length);
}

void WallTracer::prepare (double newRate)
{
    resizeRing (ringLengthFor (newRate));
    rate = newRate;
    setRpm (rpm);
    lowPass.setCoefficients (lowPass2 (lowPassHz / rate, 1.0 / std::sqrt (2.0)));
    updateFlightSteps();
}

void WallTracer::reallocate (int capacity)
{
    const auto grow = [] (AlignedBuffer<double, 32>& buffer, int size)
    {
        AlignedBuffer<double, 32> larger ((size_t) size);
        std::copy (buffer.data(), buffer.data() + std::min (buffer.getCapacity(), larger.getCapacity()), larger.data());
        buffer = std::move (larger);
    };

    grow (ring, 2 * capacity + lanes);
    grow (tipPosition, capacity + lanes);
    grow (tipHeight, capacity + lanes);
    grow (contact, capacity + lanes + contactGuard);
}

void WallTracer::resizeRing (int newLength)
{
    if (newLength == ringLength)
        return;

    if ((size_t) (2 * newLength + lanes) > ring.getCapacity() || (size_t) (newLength + lanes) > tipPosition.getCapacity())
        reallocate (newLength);

    // The newest min (old, new) values are kept, in order, at the end of the new ring; the
    // older slots are silent. Works in place, so a prepare within the reserved room on the
    // audio thread allocates nothing.
    auto* values = ring.data();
    std::rotate (values, values + writeIndex, values + ringLength);

    if (newLength < ringLength)
    {
        std::move (values + (ringLength - newLength), values + ringLength, values);
    }
    else
    {
        std::move_backward (values, values + ringLength, values + newLength);
        std::fill (values, values + (newLength - ringLength), 0.0);
    }

    std::copy (values, values + newLength, values + newLength);
    ringLength = newLength;
    writeIndex = 0;
    setWindow (0);
    geometryDirty = true;
}

void WallTracer::reset() noexcept
{
    std::fill (ring.data(), ring.data() + 2 * ringLength, 0.0);
    writeIndex = 0;
    flight = {};
    lowPass.reset();
}

void WallTracer::setRpm (double newRpm) noexcept
{
    rpm = std::max (slowestRpm, newRpm);
    samplesPerRevolution = rate * 60.0 / rpm;
    geometryDirty = true;
}

void WallTracer::setAccelerationLimit (double metresPerSecondSquared) noexcept
{
    accelerationLimit = metresPerSecondSquared;
    updateFlightSteps();
}

void WallTracer::updateFlightSteps() noexcept
{
    flightStep = (wallSide == Wall::left ? -accelerationLimit : accelerationLimit) / rate;
    flightStepTerm = flightStep / (2.0 * rate);
}

void WallTracer::setStylusRadii (double minor, double major, bool spherical) noexcept
{
    const double a = minor;
    const double b = spherical ? minor : major;
    const double e = 2.0 * b * a * a / (a * a + b * b);
    const double f = e * std::sqrt (2.0) * b / std::sqrt (a * a + b * b);

    scanRadius = e;
    verticalRadius = f;
    contactHalfWidth = std::min (e * e / std::sqrt (f * f + e * e), widestContactHalfWidth);
    geometryDirty = true;
}

void WallTracer::setArmGeometry (double armLengthMetres, double overhangMetres, double offsetDegrees) noexcept
{
    arm = { armLengthMetres, overhangMetres, offsetDegrees };
    geometryDirty = true;
}

void WallTracer::setTrackingAngle (bool automatic, double manualDegrees) noexcept
{
    if (automatic == autoTracking && automatic)
        return;

    autoTracking = automatic;

    if (! automatic)
    {
        errorDegrees = std::clamp (manualDegrees, -Tonearm::maxErrorDegrees, Tonearm::maxErrorDegrees);
        cosError = std::cos (errorDegrees * pi / 180.0);
        sinError = std::sin (errorDegrees * pi / 180.0);
    }

    geometryDirty = true;
}

void WallTracer::updateGeometry (double radius) noexcept
{
    if (autoTracking)
    {
        errorDegrees = arm.trackingErrorDegrees (radius);
        cosError = std::cos (errorDegrees * pi / 180.0);
        sinError = std::sin (errorDegrees * pi / 180.0);
    }

    geometryDirty = false;

    const double travel = radius * 2.0 * pi / samplesPerRevolution; // groove length per sample
    const auto m = (int) std::ceil (contactHalfWidth / travel);
    const int centre = (ringLength - 1) / 2;
    setWindow (std::min (scanRadius < m * travel ? m - 1 : m, centre));

    // The right wall's contact is the wall minus the tip's height, the left wall's plus it.
    const bool right = wallSide == Wall::right;

    for (int k = -window; k <= window; ++k)
    {
        const double along = k * travel;
        const double height = std::sqrt (1.0 - along * along / (scanRadius * scanRadius)) * verticalRadius;
        tipPosition[(size_t) (k + window)] = along * sinError / cosError;
        tipHeight[(size_t) (k + window)] = right ? -height : height;
    }

    const double never = right ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();

    for (int j = 2 * window + 1; j < paddedLength (2 * window + 1); ++j)
    {
        tipPosition[(size_t) j] = 0.0;
        tipHeight[(size_t) j] = never;
    }

    lastRadius = radius;
}

void WallTracer::setWindow (int newWindow) noexcept
{
    window = newWindow;
    slots = 2 * window + 1;
    vectors = paddedLength (slots) / lanes;
    windowOffset = (ringLength - 1) / 2 - window;
    interiorLimit = window > 2 ? 2 * window - 1 : 0;
}

void WallTracer::write (double wall) noexcept
{
    ring[(size_t) writeIndex] = wall;
    ring[(size_t) (writeIndex + ringLength)] = wall;

    if (++writeIndex == ringLength)
        writeIndex = 0;
}

double WallTracer::trace (double wall, double radius) noexcept
{
    write (wall);
    return traceWritten (std::max (innermostRadius, radius));
}

double WallTracer::traceWritten (double radius) noexcept
{
    if (std::abs (radius - lastRadius) >= radiusStep || geometryDirty)
        updateGeometry (radius);

    const int centre = (ringLength - 1) / 2;

    if (window == 0)
        return wallAt (centre);

    const double t = restingHeight (searchContact (windowStart(), tipPosition.data(), tipHeight.data(), contactSlots(), slots));
    const double slow = lowPass.tick (t);
    return t - slow + followWithFlight (slow);
}

inline double WallTracer::restingHeight (int best) const noexcept
{
    // The tip rests where it first touches the wall: the lowest point of wall minus tip height
    // for the right wall, the highest of wall plus tip height for the left one.
    const double* contacts = contactSlots();
    const double bestValue = contacts[best];
    double t = wallSide == Wall::right ? bestValue + verticalRadius : bestValue - verticalRadius;

    // Between two samples: the extreme of the parabola through the contact and its neighbours.
    if (window > 2 && best > 0 && best < 2 * window)
    {
        const double before = contacts[best - 1];
        const double after = contacts[best + 1];
        const double curvature = after + before - 2.0 * bestValue;

        if (curvature != 0.0)
        {
            const double delta = -(after - before) / (2.0 * curvature);

            if (delta >= -1.0 && delta <= 1.0)
                t += (after - before) * delta / 4.0;
        }
    }

    return t;
}

#if defined(__x86_64__)
/** Both walls side by side, the left in the low lane and the right in the high lane of one
    128-bit vector: the low pass and the flight run on both at once, and the flight's decisions
    are masks, not branches, since they follow the wall's noise, which no branch predictor does.
    Every lane computes what the single-sample form computes, in its order. */
struct WallTracer::Pair
{
    WallTracer& left;
    WallTracer& right;

    static __m128d pick (__m128d mask, __m128d a, __m128d b) noexcept { return _mm_or_pd (_mm_and_pd (mask, a), _mm_andnot_pd (mask, b)); }
    static __m128d lanes (double l, double r) noexcept { return _mm_set_pd (r, l); }
    static __m128d mask (bool l, bool r) noexcept { return _mm_castsi128_pd (_mm_set_epi64x (r ? -1 : 0, l ? -1 : 0)); }

    // The state in registers, written back at the end of a block and around what the lanes do
    // not cover: a wall with no window traces one sample at a time.
    __m128d x1, x2, y1, y2, previous, secondPrevious, position, velocity, inContact;

    void load() noexcept
    {
        x1 = lanes (left.lowPass.x1, right.lowPass.x1);
        x2 = lanes (left.lowPass.x2, right.lowPass.x2);
        y1 = lanes (left.lowPass.y1, right.lowPass.y1);
        y2 = lanes (left.lowPass.y2, right.lowPass.y2);
        previous = lanes (left.flight.previous, right.flight.previous);
        secondPrevious = lanes (left.flight.secondPrevious, right.flight.secondPrevious);
        position = lanes (left.flight.position, right.flight.position);
        velocity = lanes (left.flight.velocity, right.flight.velocity);
        inContact = mask (left.flight.inContact, right.flight.inContact);
    }

    void store() noexcept
    {
        const auto put = [] (__m128d v, double& l, double& r)
        {
            l = _mm_cvtsd_f64 (v);
            r = _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v));
        };

        put (x1, left.lowPass.x1, right.lowPass.x1);
        put (x2, left.lowPass.x2, right.lowPass.x2);
        put (y1, left.lowPass.y1, right.lowPass.y1);
        put (y2, left.lowPass.y2, right.lowPass.y2);
        put (previous, left.flight.previous, right.flight.previous);
        put (secondPrevious, left.flight.secondPrevious, right.flight.secondPrevious);
        put (position, left.flight.position, right.flight.position);
        put (velocity, left.flight.velocity, right.flight.velocity);
        const int contact = _mm_movemask_pd (inContact);
        left.flight.inContact = (contact & 1) != 0;
        right.flight.inContact = (contact & 2) != 0;
    }

    /** The searches the kernel inlines: SSE2's loop, or AVX2's unrolled for windows of up to
        sixteen vectors. */
    struct Sse2Search
    {
        template <bool lowest>
        static int find (WallTracer& w) noexcept
        {
            return findContactSse2<lowest> (w.windowStart(), w.tipPosition.data(), w.tipHeight.data(), w.contactSlots(), w.slots);
        }
    };

    struct WideSearch
    {
        template <bool lowest>
        static int find (WallTracer& w) noexcept
        {
            return findContactWideOf<lowest> (w.windowStart(), w.tipPosition.data(), w.tipHeight.data(), w.contactSlots(), w.slots, w.vectors);
        }
    };

    template <typename Search>
    static void trace (WallTracer& l, WallTracer& r, const double* leftWalls, const double* rightWalls, const double* radii, double* leftPositions, double* rightPositions, int count) noexcept
    {
        Pair pair { l, r, {}, {}, {}, {}, {}, {}, {}, {}, {} };
        pair.load();

        const __m128d b0 = lanes (l.lowPass.b0, r.lowPass.b0), b1 = lanes (l.lowPass.b1, r.lowPass.b1), b2 = lanes (l.lowPass.b2, r.lowPass.b2);
        const __m128d a1 = lanes (l.lowPass.A1, r.lowPass.A1), a2 = lanes (l.lowPass.A2, r.lowPass.A2);
        const __m128d rate = lanes (l.rate, r.rate), step = lanes (l.flightStep, r.flightStep), stepTerm = lanes (l.flightStepTerm, r.flightStepTerm);
        const __m128d isLeft = mask (true, false), signBit = _mm_set1_pd (-0.0);
        const __m128d one = _mm_set1_pd (1.0), two = _mm_set1_pd (2.0), half = _mm_set1_pd (0.5), quarter = _mm_set1_pd (0.25);

        for (int i = 0; i < count; ++i)
        {
            l.write (leftWalls[i]);
            r.write (rightWalls[i]);
            const double radius = std::max (innermostRadius, radii[i]);

            if (std::abs (radius - l.lastRadius) >= radiusStep || l.geometryDirty)
                l.updateGeometry (radius);

            if (std::abs (radius - r.lastRadius) >= radiusStep || r.geometryDirty)
                r.updateGeometry (radius);

            if (l.window == 0 || r.window == 0)
            {
                pair.store();
                leftPositions[i] = l.traceWritten (radius);
                rightPositions[i] = r.traceWritten (radius);
                pair.load();
                continue;
            }

            const int bestLeft = Search::template find<false> (l);
            const int bestRight = Search::template find<true> (r);

            // restingHeight: the contact, and the parabola's extreme where its conditions hold.
            // The neighbours of an edge slot are read but not used.
            const double* cl = l.contactSlots();
            const double* cr = r.contactSlots();
            const __m128d best = lanes (cl[bestLeft], cr[bestRight]);
            const __m128d before = lanes (cl[bestLeft - 1], cr[bestRight - 1]);
            const __m128d after = lanes (cl[bestLeft + 1], cr[bestRight + 1]);
            const __m128d interior = mask ((unsigned) (bestLeft - 1) < (unsigned) l.interiorLimit, (unsigned) (bestRight - 1) < (unsigned) r.interiorLimit);
            const __m128d curvature = _mm_sub_pd (_mm_add_pd (after, before), _mm_mul_pd (two, best));
            const __m128d difference = _mm_sub_pd (after, before);
            const __m128d delta = _mm_div_pd (_mm_xor_pd (difference, signBit), _mm_mul_pd (two, curvature));
            const __m128d between = _mm_and_pd (_mm_and_pd (interior, _mm_cmpneq_pd (curvature, _mm_setzero_pd())),
                                                _mm_and_pd (_mm_cmpge_pd (delta, _mm_xor_pd (one, signBit)), _mm_cmple_pd (delta, one)));
            __m128d t = _mm_add_pd (best, lanes (-l.verticalRadius, r.verticalRadius));
            t = pick (between, _mm_add_pd (t, _mm_mul_pd (_mm_mul_pd (difference, delta), quarter)), t);

            // The low pass, as Biquad::tick.
            const __m128d slow = _mm_add_pd (_mm_add_pd (_mm_add_pd (_mm_add_pd (_mm_mul_pd (b0, t), _mm_mul_pd (b1, pair.x1)), _mm_mul_pd (b2, pair.x2)), _mm_mul_pd (a1, pair.y1)), _mm_mul_pd (a2, pair.y2));
            pair.x2 = pair.x1;
            pair.x1 = t;
            pair.y2 = pair.y1;
            pair.y1 = slow;

            // followWithFlight: the left wall leaves when the contact falls below the free path
            // and lands when it rises above the flight; the right wall the other way round.
            const __m128d velocityNow = _mm_mul_pd (_mm_mul_pd (_mm_sub_pd (slow, pair.secondPrevious), rate), half);
            const __m128d freePath = _mm_add_pd (_mm_add_pd (pair.previous, _mm_div_pd (velocityNow, rate)), stepTerm);
            const __m128d flyingVelocity = _mm_add_pd (pair.velocity, step);
            const __m128d flyingPosition = _mm_add_pd (pair.position, _mm_add_pd (_mm_div_pd (flyingVelocity, rate), stepTerm));
            const __m128d leaves = pick (isLeft, _mm_cmplt_pd (slow, freePath), _mm_cmpgt_pd (slow, freePath));
            const __m128d lands = pick (isLeft, _mm_cmpgt_pd (slow, flyingPosition), _mm_cmplt_pd (slow, flyingPosition));
            const __m128d touching = pick (pair.inContact, _mm_andnot_pd (leaves, _mm_castsi128_pd (_mm_set1_epi32 (-1))), lands);
            const __m128d stylus = pick (touching, slow, pick (pair.inContact, freePath, flyingPosition));

            pair.position = pick (pair.inContact, pick (leaves, freePath, pair.position), flyingPosition);
            pair.velocity = pick (pair.inContact, pick (leaves, velocityNow, pair.velocity), flyingVelocity);
            pair.inContact = touching;
            pair.secondPrevious = pair.previous;
            pair.previous = slow;

            const __m128d out = _mm_add_pd (_mm_sub_pd (t, slow), stylus);
            leftPositions[i] = _mm_cvtsd_f64 (out);
            rightPositions[i] = _mm_cvtsd_f64 (_mm_unpackhi_pd (out, out));
        }

        pair.store();
    }

    // Each form has the searches inlined, since the walls' state would otherwise leave the
    // registers around every call. The wide one is built for AVX2 alone and called only where
    // the processor has it; the arithmetic in the lanes stays plain adds and multiplies, never
    // fused.
    __attribute__ ((flatten)) static void traceSse2 (WallTracer& l, WallTracer& r, const double* leftWalls, const double* rightWalls, const double* radii, double* leftPositions, double* rightPositions, int count) noexcept
    {
        trace<Sse2Search> (l, r, leftWalls, rightWalls, radii, leftPositions, rightPositions, count);
    }

    __attribute__ ((target ("avx2"), flatten)) static void traceWide (WallTracer& l, WallTracer& r, const double* leftWalls, const double* rightWalls, const double* radii, double* leftPositions, double* rightPositions, int count) noexcept
    {
        trace<WideSearch> (l, r, leftWalls, rightWalls, radii, leftPositions, rightPositions, count);
    }
};
#endif

void WallTracer::traceWalls (WallTracer& left, WallTracer& right, const double* leftWalls, const double* rightWalls, const double* radii, double* leftPositions, double* rightPositions, int count) noexcept
{
#if defined(__x86_64__)
    if (left.wallSide == Wall::left && right.wallSide == Wall::right)
    {
        if (left.search == Search::widest && right.search == Search::widest)
            return Pair::traceWide (left, right, leftWalls, rightWalls, radii, leftPositions, rightPositions, count);

        if (left.search != Search::plain && right.search != Search::plain)
            return Pair::traceSse2 (left, right, leftWalls, rightWalls, radii, leftPositions, rightPositions, count);
    }
#endif

    for (int i = 0; i < count; ++i)
    {
        leftPositions[i] = left.trace (leftWalls[i], radii[i]);
        rightPositions[i] = right.trace (rightWalls[i], radii[i]);
    }
}

double WallTracer::followWithFlight (double position) noexcept
{
    double stylus = position;

    if (flight.inContact)
    {
        const double velocity = (position - flight.secondPrevious) * rate / 2.0;
        const double freePath = flight.previous + velocity / rate + flightStepTerm;
        const bool leaves = wallSide == Wall::left ? position < freePath : position > freePath;

        if (leaves)
        {
            flight.position = freePath;
            flight.velocity = velocity;
            flight.inContact = false;
            stylus = freePath;
        }
    }
    else
    {
        flight.velocity += flightStep;
        flight.position += flight.velocity / rate + flightStepTerm;
        stylus = flight.position;

        const bool lands = wallSide == Wall::left ? position > stylus : position < stylus;

        if (lands)
        {
            flight.inContact = true;
            stylus = position;
        }
    }

    flight.secondPrevious = flight.previous;
    flight.previous = position;
    return stylus;
}

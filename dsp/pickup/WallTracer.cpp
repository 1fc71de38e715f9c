#include "dsp/pickup/WallTracer.h"

#include "dsp/core/MathConstants.h"
#include "dsp/core/WideVectors.h"
#include "dsp/disc/DiscSpeeds.h"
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
constexpr double widestContactHalfWidth = 1.6970562748477143e-05; // 12 sqrt (2) um
constexpr double slowestRevolutionSeconds = 3.5999999999999996; // 60 / 16 2/3 in doubles
constexpr double radiusStep = 1.0e-4;
constexpr double lowPassHz = 462.0;

// The tip and contact arrays are padded to whole AVX vectors; a window's vectors read up to
// this many slots past its end.
constexpr int avxLanes = 4;

int paddedLength (int n) noexcept { return (n + avxLanes - 1) / avxLanes * avxLanes; }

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
    static_assert (vectors * avxLanes <= 64);
    __m256d c[(size_t) vectors];

    for (int v = 0; v < vectors; ++v)
    {
        c[v] = _mm256_add_pd (_mm256_add_pd (_mm256_loadu_pd (wall + avxLanes * v), _mm256_load_pd (position + avxLanes * v)), _mm256_load_pd (height + avxLanes * v));
        _mm256_store_pd (contact + avxLanes * v, c[v]);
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
        found |= (uint64_t) _mm256_movemask_pd (_mm256_cmp_pd (c[v], target, _CMP_EQ_OQ)) << (avxLanes * v);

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
    return findContactWideOf<lowest> (wall, position, height, contact, n, paddedLength (n) / avxLanes);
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

    if ((size_t) (2 * length + avxLanes) > ring.getCapacity() || (size_t) (length + avxLanes) > tipPosition.getCapacity())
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

    grow (ring, 2 * capacity + avxLanes);
    grow (tipPosition, capacity + avxLanes);
    grow (tipHeight, capacity + avxLanes);
    grow (contact, capacity + avxLanes + contactGuard);
}

void WallTracer::resizeRing (int newLength)
{
    if (newLength == ringLength)
        return;

    if ((size_t) (2 * newLength + avxLanes) > ring.getCapacity() || (size_t) (newLength + avxLanes) > tipPosition.getCapacity())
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

    if (slots <= acrossSlots)
    {
        for (size_t k = 0; k < (size_t) slots; ++k)
        {
            std::fill_n (tipWide.begin() + (long) (8 * k), 4, tipPosition[k]);
            std::fill_n (tipWide.begin() + (long) (8 * k + 4), 4, tipHeight[k]);
        }
    }

    lastRadius = radius;
}

void WallTracer::setWindow (int newWindow) noexcept
{
    window = newWindow;
    slots = 2 * window + 1;
    vectors = paddedLength (slots) / avxLanes;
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

    return followContact (restingHeight (searchContact (windowStart(), tipPosition.data(), tipHeight.data(), contactSlots(), slots)));
}

double WallTracer::followContact (double t) noexcept
{
    const double previous = lowPass.y1, secondPrevious = lowPass.y2;
    const double slow = lowPass.tick (t);
    return t - slow + followWithFlight (slow, previous, secondPrevious);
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
/** Both walls over a chunk of samples in two passes. First each wall alone writes its samples
    and finds their resting heights, with the window and its search fixed over each run of
    samples at one geometry. Then both walls side by side, the left in the low lane and the
    right in the high lane of one 128-bit vector, low-pass the heights and let the stylus fly;
    once a stylus is off its wall, the flight's decisions are masks, not branches, since they
    follow the wall's noise, which no branch predictor does. Every lane computes what the
    single-sample form computes, in its order. */
struct WallTracer::Pair
{
    static constexpr int chunk = 64;

    /** A chunk's resting heights, left and right wall in the lanes, after the two before the
        chunk. A wall traced without a window gives its output instead. */
    struct Heights
    {
        static constexpr int before = 4;
        alignas (16) double values[before + 2 * chunk];
        bool direct[chunk][2];
        bool anyDirect;

        // The lowest and highest radius of the chunk, each no smaller than the innermost.
        double nearest, farthest;

        double* t() noexcept { return values + before; }
        const double* t() const noexcept { return values + before; }

        /** Finds the chunk's nearest and farthest radius. */
        void spanRadii (const double* radii, int count) noexcept
        {
            const __m128d innermost = _mm_set1_pd (innermostRadius);
            __m128d low = _mm_set1_pd (std::numeric_limits<double>::infinity()), high = innermost;
            int j = 0;

            for (; j + 2 <= count; j += 2)
            {
                const __m128d r = _mm_max_pd (_mm_loadu_pd (radii + j), innermost);
                low = _mm_min_pd (low, r);
                high = _mm_max_pd (high, r);
            }

            nearest = std::min (low[0], low[1]);
            farthest = std::max (high[0], high[1]);

            if (j < count)
            {
                nearest = std::min (nearest, std::max (innermostRadius, radii[j]));
                farthest = std::max (farthest, std::max (innermostRadius, radii[j]));
            }
        }

        /** Whether every radius of the chunk keeps the geometry drawn at drawnRadius: the
            distance rounds monotonically, so the extremes answer for those between them. */
        bool fitsAll (double drawnRadius) const noexcept
        {
            return std::abs (nearest - drawnRadius) < radiusStep && std::abs (farthest - drawnRadius) < radiusStep;
        }
    };

    WallTracer& left;
    WallTracer& right;

    // The state in registers, written back at the end of a chunk; the low pass's inputs travel
    // in the heights before the chunk.
    __m128d y1, y2, position, velocity, inContact;

    static __m128d lanes (double l, double r) noexcept { return _mm_set_pd (r, l); }

    void load (Heights& h) noexcept
    {
        _mm_store_pd (h.t() - 4, lanes (left.lowPass.x2, right.lowPass.x2));
        _mm_store_pd (h.t() - 2, lanes (left.lowPass.x1, right.lowPass.x1));
        y1 = lanes (left.lowPass.y1, right.lowPass.y1);
        y2 = lanes (left.lowPass.y2, right.lowPass.y2);
        position = lanes (left.flight.position, right.flight.position);
        velocity = lanes (left.flight.velocity, right.flight.velocity);
        inContact = _mm_castsi128_pd (_mm_set_epi64x (right.flight.inContact ? -1 : 0, left.flight.inContact ? -1 : 0));
    }

    void store (const Heights& h, int count) noexcept
    {
        const auto put = [] (__m128d v, double& l, double& r)
        {
            l = v[0];
            r = v[1];
        };

        put (_mm_load_pd (h.t() + 2 * count - 2), left.lowPass.x1, right.lowPass.x1);
        put (_mm_load_pd (h.t() + 2 * count - 4), left.lowPass.x2, right.lowPass.x2);
        put (y1, left.lowPass.y1, right.lowPass.y1);
        put (y2, left.lowPass.y2, right.lowPass.y2);
        put (position, left.flight.position, right.flight.position);
        put (velocity, left.flight.velocity, right.flight.velocity);
        left.flight.inContact = (_mm_movemask_pd (inContact) & 1) != 0;
        right.flight.inContact = (_mm_movemask_pd (inContact) & 2) != 0;
    }

    /** restingHeight from the contact and its neighbours, on a double or on vectors of them
        (by reference, which keeps the AVX form out of the calling convention): neighbours that
        repeat the contact give no curvature, so the contact stands. */
    template <typename Value>
    static void restFrom (const Value& before, const Value& best, const Value& after, const Value& radius, Value& rest) noexcept
    {
        const Value zero {}, one = zero + 1.0;
        const Value curvature = (after + before) - 2.0 * best;
        const Value difference = after - before;
        const Value delta = -difference / (2.0 * curvature);
        const Value t = best + radius;
        rest = ((curvature != zero) & (delta >= -one) & (delta <= one)) ? t + difference * delta * 0.25 : t;
    }

    /** A slot's contact heights for four samples, one to a lane: the wall from base, the tip's
        offset and height from tip. */
    __attribute__ ((target ("avx2"), always_inline)) static inline __m256d contactsAt (const double* base, const double* tip, int k) noexcept
    {
        return _mm256_add_pd (_mm256_add_pd (_mm256_loadu_pd (base + k), _mm256_load_pd (tip + 8 * k)), _mm256_load_pd (tip + 8 * k + 4));
    }

    /** Four samples of one wall written into the ring at once, then their resting heights, one
        to a lane of an AVX vector, for a window of few slots, unrolled: each lane keeps the
        running extreme as the plain search does, the slot before it and the slot after it. The
        heights go to every other double from t. The ring's length, the window's offset and the
        signed tip radius come from the caller, which holds them where stores to the ring do not
        reach. */
    template <bool lowest, int slots>
    __attribute__ ((target ("avx2"))) static void restFour (const WallTracer& w, const StereoFrame* walls, double* ring, int writeIndex, int length, int offset, double radiusSigned, double* t) noexcept
    {
        static_assert (slots % 2 == 1 && slots >= 3 && slots <= acrossSlots);

        // The walls of frames 0 2 1 3 in each half from the unpack, put in order.
        const __m256d a = _mm256_loadu_pd (&walls[0].left), b = _mm256_loadu_pd (&walls[2].left);
        const __m256d written = _mm256_permute4x64_pd (lowest ? _mm256_unpackhi_pd (a, b) : _mm256_unpacklo_pd (a, b), 0xd8);
        _mm256_storeu_pd (ring + writeIndex, written);
        _mm256_storeu_pd (ring + writeIndex + length, written);

        const double* base = ring + writeIndex + 1 + offset;
        const double* tip = w.tipWide.data();
        const __m256d first = contactsAt (base, tip, 0);
        __m256d best = first, before = first, after = first, previous = first;

        // Masks from vector comparisons select with no further step.
        using WideMask = decltype (__m256d {} < __m256d {});
        WideMask updated = ~WideMask {};

#pragma GCC unroll 24
        for (int k = 1; k < slots; ++k)
        {
            const __m256d c = contactsAt (base, tip, k);
            after = updated ? c : after;
            updated = lowest ? c < best : c > best;
            before = updated ? previous : before;
            best = lowest ? _mm256_min_pd (c, best) : _mm256_max_pd (c, best); // c where updated
            previous = c;
        }

        // Neighbours refine the contact in wider windows where it is neither the first slot
        // (the extreme moved off it, which a NaN never does) nor the last.
        if constexpr (slots > 5)
        {
            const auto moved = (WideMask) _mm256_cmp_pd (best, first, _CMP_NEQ_OQ);
            const WideMask interior = moved & ~updated;
            before = interior ? before : best;
            after = interior ? after : best;
        }

        const __m256d radius = _mm256_set1_pd (radiusSigned);
        __m256d rest;

        // Neighbours that repeat the contact leave restFrom nothing to add, infinities and NaNs
        // included.
        if constexpr (slots > 5)
            restFrom (before, best, after, radius, rest);
        else
            rest = best + radius;

        const __m128d low = _mm256_castpd256_pd128 (rest), high = _mm256_extractf128_pd (rest, 1);
        _mm_storel_pd (t, low);
        _mm_storeh_pd (t + 2, low);
        _mm_storel_pd (t + 4, high);
        _mm_storeh_pd (t + 6, high);
    }

    /** Bit j set for each sample j from i to count whose radius keeps the geometry drawn at
        lastRadius. */
    static uint64_t fittingFrom (const double* radii, int i, int count, double lastRadius) noexcept
    {
        const __m128d innermost = _mm_set1_pd (innermostRadius), last = _mm_set1_pd (lastRadius), step = _mm_set1_pd (radiusStep);
        const __m128d magnitude = _mm_castsi128_pd (_mm_set1_epi64x (std::numeric_limits<int64_t>::max()));
        uint64_t bits = 0;
        int j = i;

        for (; j + 2 <= count; j += 2)
        {
            const __m128d distance = _mm_and_pd (_mm_sub_pd (_mm_max_pd (_mm_loadu_pd (radii + j), innermost), last), magnitude);
            bits |= (uint64_t) _mm_movemask_pd (_mm_cmplt_pd (distance, step)) << j;
        }

        if (j < count && std::abs (std::max (innermostRadius, radii[j]) - lastRadius) < radiusStep)
            bits |= uint64_t { 1 } << j;

        return bits;
    }

    /** One wall's resting heights from sample i on, which has its geometry, while the geometry
        holds: each sample is written before its search. Returns the first sample that needs
        new geometry, or count. The heights go to lane 0 or 1. Where the window has fourSlots
        slots, four samples at a time go through restFour if the window starts three slots or
        more into the ring, so that writing them ahead overwrites none of the slots the first
        one reads. */
    template <bool lowest, int fourSlots, typename Find>
    static int rest (WallTracer& w, const StereoFrame* walls, const double* radii, Heights& h, int lane, int i, int count, Find find) noexcept
    {
        static_assert (chunk <= 64);
        double* const ring = w.ring.data();
        const int length = w.ringLength, offset = w.windowOffset;
        const auto interiorLimit = (unsigned) w.interiorLimit;
        const double radius = lowest ? w.verticalRadius : -w.verticalRadius;
        const double* contact = w.contactSlots();
        const bool byFour = fourSlots > 0 && offset >= 3;
        const uint64_t fitting = h.fitsAll (w.lastRadius) ? ~uint64_t { 0 } : fittingFrom (radii, i, count, w.lastRadius);
        int writeIndex = w.writeIndex;
        const double* const wall = &walls[0].left + lane;
        double* const t = h.t() + lane;

        for (;;)
        {
            if (byFour && i + 4 <= count && writeIndex + 4 <= length && ((fitting >> (i + 1)) & 7) == 7)
            {
                // Where the whole chunk fits, every step of four that stays short of the chunk's
                // end and the ring's.
                const int steps = fitting == ~uint64_t { 0 } ? std::min (count - i, length - writeIndex) / 4 : 1;

                for (int step = 0; step < steps; ++step)
                {
                    if constexpr (fourSlots > 0)
                        restFour<lowest, fourSlots> (w, walls + i, ring, writeIndex, length, offset, radius, t + 2 * i);

                    i += 4;
                    writeIndex += 4;
                }

                if (writeIndex == length)
                    writeIndex = 0;
            }
            else
            {
                ring[writeIndex] = ring[writeIndex + length] = wall[2 * i];

                if (++writeIndex == length)
                    writeIndex = 0;

                const int b = find (ring + writeIndex + offset);
                const bool interior = (unsigned) (b - 1) < interiorLimit;
                restFrom (contact[interior ? b - 1 : b], contact[b], contact[interior ? b + 1 : b], radius, t[2 * i]);
                ++i;
            }

            if (i == count || ((fitting >> i) & 1) == 0)
                break;
        }

        w.writeIndex = writeIndex;
        return i;
    }

    /** As rest for a wall with no window: the output is the wall at the centre. */
    static int restCentres (WallTracer& w, const StereoFrame* walls, const double* radii, Heights& h, int lane, int i, int count) noexcept
    {
        const int centre = (w.ringLength - 1) / 2;
        h.anyDirect = true;

        for (;;)
        {
            w.write ((&walls[i].left)[lane]);
            h.t()[2 * i + lane] = w.wallAt (centre);
            h.direct[i][lane] = true;

            if (++i == count || std::abs (std::max (innermostRadius, radii[i]) - w.lastRadius) >= radiusStep)
                break;
        }

        return i;
    }

    /** One wall's resting heights over a chunk: the geometry redrawn where the radius asks,
        each run at one geometry searched with the search made for its window. */
    template <typename Search, bool lowest>
    static void restAll (WallTracer& w, const StereoFrame* walls, const double* radii, Heights& h, int count) noexcept
    {
        const int lane = lowest ? 1 : 0;

        for (int i = 0; i < count;)
        {
            const double radius = std::max (innermostRadius, radii[i]);

            if (std::abs (radius - w.lastRadius) >= radiusStep || w.geometryDirty)
                w.updateGeometry (radius);

            i = w.window == 0 ? restCentres (w, walls, radii, h, lane, i, count) : Search::template run<lowest> (w, walls, radii, h, lane, i, count);
        }
    }

    /** The searches the heights inline: SSE2's loop, or AVX2's, four samples at a time for
        narrow windows and one at a time unrolled for windows of up to sixteen vectors. */
    struct Sse2Search
    {
        template <bool lowest>
        static int run (WallTracer& w, const StereoFrame* walls, const double* radii, Heights& h, int lane, int i, int count) noexcept
        {
            const double *position = w.tipPosition.data(), *height = w.tipHeight.data();
            double* contact = w.contactSlots();
            const int slots = w.slots;
            return rest<lowest, 0> (w, walls, radii, h, lane, i, count, [=] (const double* wall)
                                    { return findContactSse2<lowest> (wall, position, height, contact, slots); });
        }
    };

    struct WideSearch
    {
        template <bool lowest, int vectors, int fourSlots>
        static int runWith (WallTracer& w, const StereoFrame* walls, const double* radii, Heights& h, int lane, int i, int count) noexcept
        {
            const double *position = w.tipPosition.data(), *height = w.tipHeight.data();
            double* contact = w.contactSlots();
            const int slots = w.slots;
            return rest<lowest, fourSlots> (w, walls, radii, h, lane, i, count, [=] (const double* wall)
                                            { return findContactWide<lowest, vectors> (wall, position, height, contact, slots); });
        }

        template <bool lowest, int vectors = 1>
        static int run (WallTracer& w, const StereoFrame* walls, const double* radii, Heights& h, int lane, int i, int count) noexcept
        {
            if constexpr (vectors > 16)
            {
                return Sse2Search::run<lowest> (w, walls, radii, h, lane, i, count);
            }
            else if (w.vectors == vectors)
            {
                // A narrow window of this many vectors has one of two odd slot counts, each with
                // its own four-sample search.
                constexpr int widerSlots = 4 * vectors - 1, narrowerSlots = widerSlots - 2;

                if constexpr (widerSlots > acrossSlots)
                    return runWith<lowest, vectors, 0> (w, walls, radii, h, lane, i, count);
                else if constexpr (narrowerSlots < 3)
                    return runWith<lowest, vectors, widerSlots> (w, walls, radii, h, lane, i, count);
                else
                    return w.slots == widerSlots ? runWith<lowest, vectors, widerSlots> (w, walls, radii, h, lane, i, count)
                                                 : runWith<lowest, vectors, narrowerSlots> (w, walls, radii, h, lane, i, count);
            }
            else
            {
                return run<lowest, vectors + 1> (w, walls, radii, h, lane, i, count);
            }
        }
    };

    /** Lane by lane a where the mask is set, else b. */
    static __m128d select (__m128d mask, __m128d a, __m128d b) noexcept { return _mm_or_pd (_mm_and_pd (mask, a), _mm_andnot_pd (mask, b)); }

    /** Both walls' low pass and flight over the chunk's resting heights. While both styli stay
        on their walls, which is nearly always, the flight's state stands still and only the
        low pass carries from one sample to the next; the branch that leaves that path is
        taken where a stylus leaves its wall or flies. Writes (mid, side) where midSide asks. */
    template <bool midSide>
    void follow (const Heights& h, StereoFrame* positions, int count) noexcept
    {
        const WallTracer &l = left, &r = right;
        const __m128d b0 = lanes (l.lowPass.b0, r.lowPass.b0), b1 = lanes (l.lowPass.b1, r.lowPass.b1), b2 = lanes (l.lowPass.b2, r.lowPass.b2);
        const __m128d a1 = lanes (l.lowPass.A1, r.lowPass.A1), a2 = lanes (l.lowPass.A2, r.lowPass.A2);
        const __m128d rates = lanes (l.rate, r.rate), step = lanes (l.flightStep, r.flightStep), stepTerm = lanes (l.flightStepTerm, r.flightStepTerm);
        const double* const heights = h.t();
        bool bothOnWalls = _mm_movemask_pd (inContact) == 3;

        // The right lane negated, so that one comparison asks each wall's own question.
        const __m128d flip = lanes (0.0, -0.0);

        for (int i = 0; i < count; ++i)
        {
            const __m128d t = _mm_load_pd (heights + 2 * i);

            // The low pass, as Biquad::tick; its last two outputs are the stylus's last two
            // positions on the wall.
            const __m128d slow = b0 * t + b1 * _mm_load_pd (heights + 2 * i - 2) + b2 * _mm_load_pd (heights + 2 * i - 4) + a1 * y1 + a2 * y2;

            // followWithFlight: the left wall leaves when the contact falls below the free path
            // and lands when it rises above the flight; the right wall the other way round.
            const __m128d velocityNow = (slow - y2) * rates * 0.5;
            const __m128d freePath = y1 + velocityNow / rates + stepTerm;
            const __m128d flippedSlow = _mm_xor_pd (slow, flip);
            const __m128d stays = _mm_cmpnlt_pd (flippedSlow, _mm_xor_pd (freePath, flip));
            __m128d stylus = slow;

            if (! bothOnWalls || _mm_movemask_pd (stays) != 3)
            {
                const __m128d flyingVelocity = velocity + step;
                const __m128d flyingPosition = position + (flyingVelocity / rates + stepTerm);
                const __m128d lands = _mm_cmplt_pd (_mm_xor_pd (flyingPosition, flip), flippedSlow);

                // Off the wall, or leaving it: the stylus takes the free path.
                const __m128d air = select (inContact, freePath, flyingPosition);
                const __m128d airVelocity = select (inContact, velocityNow, flyingVelocity);
                const __m128d keeps = _mm_and_pd (inContact, stays);
                inContact = select (inContact, stays, lands);
                stylus = select (inContact, slow, air);
                position = select (keeps, position, air);
                velocity = select (keeps, velocity, airVelocity);
                bothOnWalls = _mm_movemask_pd (inContact) == 3;
            }

            y2 = y1;
            y1 = slow;

            const __m128d out = (t - slow) + stylus;

            if constexpr (midSide)
            {
                // Lane 0 of the sum and of the difference with the lanes swapped.
                const __m128d swapped = _mm_shuffle_pd (out, out, 1);
                _mm_store_pd (&positions[i].left, _mm_unpacklo_pd (out + swapped, out - swapped) * 0.5);
            }
            else
            {
                _mm_store_pd (&positions[i].left, out);
            }
        }
    }

    /** The chunk one wall at a time where a wall has no window, which leaves its low pass and
        flight untouched. */
    static void followEach (WallTracer& l, WallTracer& r, const Heights& h, StereoFrame* positions, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            positions[i].left = h.direct[i][0] ? h.t()[2 * i] : l.followContact (h.t()[2 * i]);
            positions[i].right = h.direct[i][1] ? h.t()[2 * i + 1] : r.followContact (h.t()[2 * i + 1]);
        }
    }

    template <typename Search>
    static void trace (WallTracer& l, WallTracer& r, const StereoFrame* walls, const double* radii, StereoFrame* positions, int count, bool midSide) noexcept
    {
        Heights h;

        for (int done = 0; done < count; done += chunk)
        {
            const int n = std::min (chunk, count - done);
            h.anyDirect = false;
            h.spanRadii (radii + done, n);
            std::fill (&h.direct[0][0], &h.direct[0][0] + 2 * n, false);
            restAll<Search, false> (l, walls + done, radii + done, h, n);
            restAll<Search, true> (r, walls + done, radii + done, h, n);

            if (h.anyDirect)
            {
                followEach (l, r, h, positions + done, n);

                if (midSide)
                    toMidSide (positions + done, n);
            }
            else
            {
                Pair pair { l, r, {}, {}, {}, {}, {} };
                pair.load (h);

                if (midSide)
                    pair.follow<true> (h, positions + done, n);
                else
                    pair.follow<false> (h, positions + done, n);

                pair.store (h, n);
            }
        }
    }

    // Each form has the searches inlined, since the walls' state would otherwise leave the
    // registers around every call. The wide one is built for AVX2 alone and called only where
    // the processor has it; the arithmetic in the lanes stays plain adds and multiplies, never
    // fused.
    __attribute__ ((flatten)) static void traceSse2 (WallTracer& l, WallTracer& r, const StereoFrame* walls, const double* radii, StereoFrame* positions, int count, bool midSide) noexcept
    {
        trace<Sse2Search> (l, r, walls, radii, positions, count, midSide);
    }

    __attribute__ ((target ("avx2"), flatten)) static void traceWide (WallTracer& l, WallTracer& r, const StereoFrame* walls, const double* radii, StereoFrame* positions, int count, bool midSide) noexcept
    {
        trace<WideSearch> (l, r, walls, radii, positions, count, midSide);
    }
};
#endif

void WallTracer::traceWalls (WallTracer& left, WallTracer& right, const StereoFrame* walls, const double* radii, StereoFrame* positions, int count) noexcept
{
    tracePair (left, right, walls, radii, positions, count, false);
}

void WallTracer::traceWallsMidSide (WallTracer& left, WallTracer& right, const StereoFrame* walls, const double* radii, StereoFrame* midSide, int count) noexcept
{
    tracePair (left, right, walls, radii, midSide, count, true);
}

void WallTracer::tracePair (WallTracer& left, WallTracer& right, const StereoFrame* walls, const double* radii, StereoFrame* out, int count, bool midSide) noexcept
{
#if defined(__x86_64__)
    if (left.wallSide == Wall::left && right.wallSide == Wall::right)
    {
        if (left.search == Search::widest && right.search == Search::widest)
            return Pair::traceWide (left, right, walls, radii, out, count, midSide);

        if (left.search != Search::plain && right.search != Search::plain)
            return Pair::traceSse2 (left, right, walls, radii, out, count, midSide);
    }
#endif

    for (int i = 0; i < count; ++i)
        out[i] = { left.trace (walls[i].left, radii[i]), right.trace (walls[i].right, radii[i]) };

    if (midSide)
        toMidSide (out, count);
}

void WallTracer::toMidSide (StereoFrame* frames, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        frames[i] = { (frames[i].left + frames[i].right) / 2.0, (frames[i].left - frames[i].right) / 2.0 };
}

double WallTracer::followWithFlight (double position, double previous, double secondPrevious) noexcept
{
    double stylus = position;

    if (flight.inContact)
    {
        const double velocity = (position - secondPrevious) * rate / 2.0;
        const double freePath = previous + velocity / rate + flightStepTerm;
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

    return stylus;
}

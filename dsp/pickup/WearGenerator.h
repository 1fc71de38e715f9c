#pragma once

#include "dsp/core/WideVectors.h"
#include "dsp/filters/BiquadCascade.h"
#include "dsp/filters/FirstOrderSection.h"
#include "dsp/lathe/MovingSum.h"
#include "dsp/pickup/SerialSeed.h"

#include <emmintrin.h>

/** Groove wear on one wall: bursts of scraping where the wall accelerates hard, and a smoothing
    of the wall where the worn stylus no longer follows it.

    The amount is signed: the left wall gets -amount, the right wall +amount, so only the right
    wall is smoothed. Audio thread; prepare allocates only beyond the reserved rate.
*/
class WearGenerator
{
public:
    WearGenerator();

    /** With a given random state, which two generators may share. */
    explicit WearGenerator (SerialSeed randomState);

    /** Makes prepare allocation-free up to this rate. */
    void reserve (double maxRate);

    /** Does nothing when the rate is unchanged. */
    void prepare (double newRate);
    void reset() noexcept;

    /** Back to the first draw from a new random state: reset, with no burst under way. */
    void restart (SerialSeed randomState) noexcept;

    void setAmount (double signedAmount) noexcept { amount = signedAmount; }
    double getAmount() const noexcept { return amount; }

    /** The displacement (m) to add to the unscaled wall value. */
    double process (double wallMetres) noexcept;

    /** Both walls' generators over a block, the same as process on each per frame (left into
        out[i].left): the walls run side by side, the analysis in passes over the frames. */
    static void processWalls (WearGenerator& left, WearGenerator& right, const StereoFrame* walls, StereoFrame* out, int numFrames) noexcept;

    /** The block form on 128-bit vectors even where the processor has wider ones, for comparing
        the two. */
    void useNarrowVectors() noexcept { wide = false; }

private:
    static constexpr int passFrames = 64;

    static int averageLength (double rate) noexcept;

    /** processWalls after the first frame: the walls' analysis, then their filters, in passes
        of up to passFrames frames. The wide form is built for AVX2 alone and called only where
        the processor has it; its lanes do the same plain adds and multiplies. */
    static void passes (WearGenerator& left, WearGenerator& right, const StereoFrame* walls, StereoFrame* out, int numFrames, bool wideVectors) noexcept;
    __attribute__ ((flatten)) static void passesSse2 (WearGenerator& left, WearGenerator& right, const StereoFrame* walls, StereoFrame* out, int numFrames) noexcept;
    __attribute__ ((target ("avx2"), flatten)) static void passesWide (WearGenerator& left, WearGenerator& right, const StereoFrame* walls, StereoFrame* out, int numFrames) noexcept;

    /** The accelerations of both walls (left in the left lanes) into their moving sums, in
        place: each value becomes the sum after its push. */
    static void pushAccelerations (WearGenerator& left, WearGenerator& right, StereoFrame* values, int numFrames) noexcept;

    /** Up to passFrames frames of both walls up to their filters: the scaled walls x, the follow
        factors u and the bursts that enter the burst filters. */
    static void analyse (WearGenerator& left, WearGenerator& right, const StereoFrame* walls, int numFrames, __m128d* x, __m128d* u, __m128d* burst, bool wideVectors) noexcept;

    bool first = true;
    double lastX = 0.0, lastVelocity = 0.0;
    double rate = 0.0;
    double amount = 0.0;
    MovingAverage accelerations;
    SerialSeed seed;

    /** The squared force summed over a random interval of frames. */
    struct Burst
    {
        int count = 0, interval = 0;
        double sumOfSquares = 0.0;
    };

    /** One frame of the sum: the burst that ends an interval, else 0. */
    double nextBurst (Burst& state, double force) noexcept;

    Burst burstState;
    StereoFrame sums[passFrames]; // the left wall's holds both walls' accelerations over a pass
    MonoFirstOrderSection smoother;
    MonoCascade burstFilter { 2 };
    bool wide = processorHasWideVectors();
};

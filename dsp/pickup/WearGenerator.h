#pragma once

#include "dsp/filters/BiquadCascade.h"
#include "dsp/filters/FirstOrderSection.h"
#include "dsp/lathe/MovingSum.h"
#include "dsp/pickup/SerialSeed.h"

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

    void setAmount (double signedAmount) noexcept { amount = signedAmount; }
    double getAmount() const noexcept { return amount; }

    /** The displacement (m) to add to the unscaled wall value. */
    double process (double wallMetres) noexcept;

    /** Both walls' generators over a block, the same as process on each per frame (left into
        out[i].left): each wall's analysis runs in passes over the frames, and the walls' filters
        side by side. */
    static void processWalls (WearGenerator& left, WearGenerator& right, const StereoFrame* walls, StereoFrame* out, int numFrames) noexcept;

private:
    static constexpr int passFrames = 64;

    static int averageLength (double rate) noexcept;

    /** Up to passFrames frames of one wall up to its filters: the scaled wall x, the follow
        factor u and the burst that enters the burst filter. */
    void analyse (const StereoFrame* walls, double StereoFrame::*wall, int numFrames, double* x, double* u, double* burst) noexcept;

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
    MonoFirstOrderSection smoother;
    MonoCascade burstFilter { 2 };
};

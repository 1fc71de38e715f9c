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

    /** Makes prepare allocation-free up to this rate. */
    void reserve (double maxRate);

    /** Does nothing when the rate is unchanged. */
    void prepare (double newRate);
    void reset() noexcept;

    void setAmount (double signedAmount) noexcept { amount = signedAmount; }
    double getAmount() const noexcept { return amount; }

    /** The displacement (m) to add to the unscaled wall value. */
    double process (double wallMetres) noexcept;

private:
    static int averageLength (double rate) noexcept;

    bool first = true;
    double lastX = 0.0, lastVelocity = 0.0;
    double rate = 0.0;
    double amount = 0.0;
    MovingAverage accelerations;
    SerialSeed seed;
    int count = 0, interval = 0;
    double sumOfSquares = 0.0;
    MonoFirstOrderSection smoother;
    MonoCascade burstFilter { 2 };
};

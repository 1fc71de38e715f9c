#pragma once

#include "dsp/core/StereoFrame.h"
#include "dsp/filters/Biquad.h"
#include "dsp/lathe/PickupType.h"
#include "dsp/pickup/SerialSeed.h"

#include <algorithm>
#include <limits>

/** Clicks on one groove wall: a scratch at a random spot that the stylus meets again on the
    following revolutions, each time with a new level and colour. Audio thread.
*/
class ClickGenerator
{
public:
    ClickGenerator();

    /** With a given random state. */
    explicit ClickGenerator (SerialSeed randomState);

    void prepare (double newRate) noexcept;
    void reset() noexcept;

    /** Back to the first draw from a new random state: reset, with no click scheduled. */
    void restart (SerialSeed randomState) noexcept;

    /** 2 Hifi, 3 Club, 4 Midfi: how strongly the amount acts. */
    void setType (PickupType pickupType) noexcept { type = pickupType; }
    void setRpm (double newRpm) noexcept { rpm = newRpm; }
    void setAmount (double newAmount) noexcept { amount = newAmount; }
    double getAmount() const noexcept { return amount; }

    /** One sample of wall displacement (m). */
    double process() noexcept;

    /** Both walls' generators over a block, the same as process on each per frame (left into
        out[i].left): between clicks their filters only ring, side by side. */
    static void processWalls (ClickGenerator& left, ClickGenerator& right, StereoFrame* out, int count) noexcept;

    /** Frames until the next click, and how many times the current spot comes round again. */
    int getCountdown() const noexcept { return countdown; }
    int getRepeatsLeft() const noexcept { return repeatsLeft; }

private:
    void scheduleNext() noexcept;

    /** Frames before the next process that starts a click. */
    int quietFrames() const noexcept { return amount > 0.0 ? std::max (countdown, 0) : std::numeric_limits<int>::max(); }
    void skip (int frames) noexcept;

    double rate = 44100.0;
    double rpm = 100.0 / 3.0;
    PickupType type = PickupType::club;
    int countdown = 0;
    int repeatsLeft = 0;
    SerialSeed seed; // its value scales the timing jitter
    MonoBiquad clickFilter;
    double amount = 0.1;
};

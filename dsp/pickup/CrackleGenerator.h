#pragma once

#include "dsp/core/StereoFrame.h"
#include "dsp/filters/Biquad.h"
#include "dsp/lathe/PickupType.h"
#include "dsp/pickup/SerialSeed.h"

#include <algorithm>

/** Crackle on one groove wall: short pulses at random gaps whose rate grows with the groove
    speed, the amount and a shallow groove, in three width classes and three level classes per
    pickup type. Audio thread.
*/
class CrackleGenerator
{
public:
    CrackleGenerator();

    /** With given random states for the timing and the levels' normal draws. */
    CrackleGenerator (SerialSeed timingState, SerialSeed gaussianState);

    void prepare (double newRate) noexcept;
    void reset() noexcept;

    /** Back to the first draw from new random states: reset, with no event scheduled. */
    void restart (SerialSeed timingState, SerialSeed gaussianState) noexcept;

    /** 2 Hifi, 3 Club, 4 Midfi; any other type gets neutral statistics. */
    void setType (PickupType pickupType) noexcept { type = pickupType; }
    void setRpm (double newRpm) noexcept { rpm = newRpm; }
    void setAmount (double newAmount) noexcept { amount = newAmount; }
    double getAmount() const noexcept { return amount; }

    /** One sample of wall displacement (m); halfWidth is the groove's (negative) half-width and
        radius its radius, both in metres. */
    double process (double halfWidth, double radius) noexcept;

    /** Both walls' generators over a block, the same as process on each per frame (left into
        out[i].left): between events their filters only ring, side by side. */
    static void processWalls (CrackleGenerator& left, CrackleGenerator& right, const double* halfWidths, const double* radii, StereoFrame* out, int count) noexcept;

    /** A level in dB for the scaled amount g: a level class by the type's odds, then a normal
        draw with the class's spread around its mean. */
    double drawLevel (double g) noexcept;

    /** Frames until the next event starts. */
    int getCountdown() const noexcept { return countdown; }

private:
    /** Frames before the next process that starts an event. */
    int quietFrames() const noexcept { return std::max (countdown, 0); }

    /** Draws the gap to the next event and shapes this one's pulse; returns the scaled amount. */
    double startEvent (double halfWidth, double radius) noexcept;
    double drawNormal() noexcept;

    double rate = 44100.0;
    double rpm = 100.0 / 3.0;
    PickupType type = PickupType::hifi;
    int countdown = 0;
    SerialSeed timing, gaussian;
    double spare = 0.0;
    bool hasSpare = false;
    MonoBiquad pulseFilter;
    double pulseGain = 1.0;
    double amount = 0.1;
};

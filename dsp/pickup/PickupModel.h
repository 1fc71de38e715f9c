#pragma once

#include <cstdint>

/** Plays the cut groove back as a record-player pickup.

    This pickup traces perfectly: its lateral and vertical motion are the mid and side of the
    two walls with the groove's half-width taken off, with no delay, noise or distortion.
    The lathe calls it once per lathe-rate frame on the audio thread.
*/
class PickupModel
{
public:
    struct Motion
    {
        double mid, side; // metres
    };

    void prepare (double rate) noexcept { preparedRate = rate; }
    void reset() noexcept {}

    /** Types 2-4 (Hifi, Club, Midfi); seedBase = the engine's seed + 5. */
    void setType (int type, int seedBase, double rate) noexcept
    {
        currentType = type;
        seed = seedBase;
        preparedRate = rate;
    }

    void setRpm (double newRpm) noexcept { rpm = newRpm; }
    void setDisplacementScale (double metresPerUnit) noexcept { displacementScale = metresPerUnit; }

    /** One frame of the inner (left) and outer (right) wall, the radius and the (negative)
        half-width; live while the host plays or the lathe runs free. */
    Motion process (double leftWall, double rightWall, double radius, double halfWidth, bool live) noexcept
    {
        const double left = leftWall - halfWidth;
        const double right = rightWall + halfWidth;
        return { (left + right) * 0.5, (left - right) * 0.5 };
    }

    /** Keeps the pickup's buffers fed while it is not heard. */
    void feedIdle (double leftWall, double rightWall) noexcept {}

    /** Lathe-rate frames from the groove to the pickup's output. */
    uint32_t latency() const noexcept { return 0; }

    double getDistortionRatio() const noexcept { return 0.0; }
    double getNoiseRatio() const noexcept { return 0.0; }

private:
    double preparedRate = 44100.0, rpm = 33.333333333333336, displacementScale = 1.1140846016432676e-05;
    int currentType = 3, seed = 0;
};

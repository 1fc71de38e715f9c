#pragma once

#include "dsp/filters/Biquad.h"
#include "dsp/filters/FirstOrderSection.h"

#include <array>

struct StereoBlock;

/** The cutting side's networks, heard when the lathe monitors its feedback coil: the
    recording curve into the cutter, the ultrasonic band driving a biased saturation, the
    amplifier's band limit and the playback curve back out, and a clipper for the moment the
    circuit breaker cuts the drive.

    Every constant is drawn from the engine's seed with 1 % tolerances, so each instance's
    simulated hardware differs slightly but reproducibly. design replaces coefficients only;
    process runs on the audio thread.
*/
class CuttingNetworks
{
public:
    CuttingNetworks();

    /** seed = the engine's seed + 8. Allocation-free. */
    void design (double rate, int seed) noexcept;

    /** Clears every section's state. */
    void reset() noexcept;

    /** In place. clip: the breaker has tripped in "Action" and the drive is clipped. */
    void process (StereoBlock& block, bool clip) noexcept;

private:
    static constexpr int numBandLimitSections = 3;

    std::array<MonoBiquad, 2> recording, playback;
    std::array<std::array<MonoBiquad, numBandLimitSections>, 2> bandLimit;
    std::array<MonoFirstOrderSection, 2> ultrasonicHighPass, kilohertzHighPass;
    double gainA = 1.0, gainB = 0.0, saturationNorm = 0.0;
    StereoBiquad bassStep;
    StereoFirstOrderSection smoother;
    StereoBiquad shelfUp, shelfDown;
};

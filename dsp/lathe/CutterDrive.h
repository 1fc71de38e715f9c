#pragma once

#include "dsp/core/StereoFrame.h"
#include "dsp/core/WideVectors.h"
#include "dsp/filters/Biquad.h"
#include "dsp/filters/FirstOrderSection.h"
#include "dsp/lathe/PublishedFrame.h"
#include "dsp/lathe/VelocityMeter.h"

#include <atomic>

/** The drive current, in amperes, that a cut velocity in m/s asks of the cutter head.

    The current rises with the velocity up to 45.04 A at 6.99 m/s and is held there beyond:
    the fitted curve falls again past its peak, which would hide the worst overloads. */
double cutterCurrent (double velocityMetresPerSecond) noexcept;
StereoFrame cutterCurrents (StereoFrame velocityMetresPerSecond) noexcept;

/** The cutter head's drive: the displayed currents, the head temperature, and the circuit
    breaker that guards it.

    Runs per lathe frame on the audio thread. The breaker mode is written between blocks by the
    parameter handler; the published values (currents, temperature, tripped flag) are read by
    the editor's data query on another thread.
*/
class CutterDrive
{
public:
    enum class BreakerMode
    {
        off,
        indication,
        action
    };

    CutterDrive();

    /** Designs the filters for the lathe rate; the head cools down to the ambient temperature. */
    void prepare (double rate) noexcept;

    /** Clears the current meter. Temperature and breaker keep their state. */
    void reset() noexcept;

    /** "Off" keeps a tripped flag but stops further trips and lifts the muting of "Action". */
    void setBreakerMode (BreakerMode mode) noexcept;
    BreakerMode getBreakerMode() const noexcept;

    /** Tripped = 0, overload smoother cleared, the head at the ambient temperature. */
    void resetBreaker() noexcept;

    /** The breaker has tripped in "Action": the cut stops and the output is silent. */
    bool stopsTheCut() const noexcept { return tripped && action; }

    /** Per frame: the current meter of an instantaneous velocity pair (m/s). */
    void meterCurrents (StereoFrame velocity) noexcept;

    /** Per frame, after the velocity: heats or cools the head and checks for an overload on the
        held RMS velocity. Returns true when the breaker is tripped. */
    bool update (StereoFrame velocity, StereoFrame heldRmsVelocity) noexcept;

    /** Per block: meterCurrents and update of each frame in turn, the frames from the first one
        that a trip in "Action" stops on updated as silence. Returns that frame's index, or
        count when the cut runs on. */
    int process (const VelocityMeter::Frame* measured, int count) noexcept;

    /** Ends a block: makes its last values visible to readers on other threads. */
    void publish() noexcept;

    /** Whether the block form runs in AVX's instruction forms. */
    bool usesWideVectors() const noexcept { return wide; }

    /** The block form in SSE2's forms even where the processor has AVX, for comparing the two. */
    void useNarrowVectors() noexcept { wide = false; }

    StereoFrame getCurrents() const noexcept { return publishedCurrents.load(); }
    double getTemperature() const noexcept { return publishedTemperature.load (std::memory_order_relaxed); }
    bool isTripped() const noexcept { return publishedTripped.load (std::memory_order_relaxed); }

private:
    /** The head's state, which one step of heat updates. */
    struct Head
    {
        double temperature;
        bool tripped;
        MonoFirstOrderSection overloadSmoother;
    };

    template <bool Action, bool Enabled>
    static void heat (Head& head, StereoFrame current, StereoFrame heldRmsVelocity, double cooling, double heating) noexcept;

    template <bool Action, bool Enabled>
    int processBlock (const VelocityMeter::Frame* measured, int count) noexcept;

    template <bool Action, bool Enabled>
    int processWide (const VelocityMeter::Frame* measured, int count) noexcept;

    template <bool Action, bool Enabled>
    int processPairs (const VelocityMeter::Frame* measured, int count) noexcept;

    bool heat (StereoFrame current, StereoFrame heldRmsVelocity) noexcept;

    bool enabled = false, action = false, tripped = false;
    double temperature = 25.0;
    double coolingPerFrame = 0.0, heatingPerFrame = 0.0;
    StereoBiquad currentMeter;
    MonoFirstOrderSection overloadSmoother;
    PublishedFrame publishedCurrents;
    std::atomic<double> publishedTemperature { 25.0 };
    std::atomic<bool> publishedTripped { false };
    bool wide = processorHasWideVectors();
};

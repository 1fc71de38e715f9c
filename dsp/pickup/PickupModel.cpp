/*
 * Turns the wall positions of a record groove, frame by frame, into the motion of a cartridge, and
 * meters the distortion and noise picked up on the way. A block passes through drawDefects (wear,
 * dust, noise), playStages (wow, scanning loss, tracer, coils) and finishHeard (meters,
 * cartridge), with the drawn, stage and heard arrays carrying the frames between them. The play
 * method takes one frame through the same steps and also carries out a change of type. Setters
 * redesign at once or raise geometryPending, which processing answers after a hold has run down.
 * Room is taken by reserve before prepare, and setType supplies the rate for the type's own
 * filters.
 */
#include "dsp/pickup/PickupModel.h"

#include "dsp/core/Decibels.h"
#include "dsp/core/MathConstants.h"
#include "dsp/disc/DiscSpeeds.h"
#include "dsp/filters/BiquadLanes.h"
#include "dsp/filters/FilterDesign.h"
#include "dsp/filters/RiaaDesign.h"
#include "dsp/pickup/NoiseLoopTables.h"
#include "dsp/pickup/PeakingSection.h"
#include "dsp/pickup/PickupTable.h"
#include "dsp/pickup/Tonearm.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Multiplied by rpm / referenceRpm when a loop is loaded, so the loops turn with the record: at 45
// RPM the speed is 1.35 and 2700 values pass per second.
constexpr double noiseLoopValuesPerSecond = 2000.0; // at 33 1/3 RPM
// The room the constructor takes for each loop. A longer noise table needs this raised too,
// because the tables are loaded from noexcept code that can run during processing.
constexpr int longestNoiseLoop = 7751;
// How long a change of type waits before the rebuild. At a rate of 48000 the hold is 7200 frames.
constexpr double pickupHoldSeconds = 0.15;
// Corner of the second-order low-passes that average the squared signals. They use a Q of 0.5, so
// the averaged power does not overshoot after a jump.
constexpr double meterPowerHz = 13.7648;
constexpr double meterSettlingSeconds = 0.3;
// Smallest divisor in the meters' ratios. With no signal and no error the ratio becomes 0 /
// 2.5e-13 = 0 instead of 0 / 0, whose NaN would stay in the recursive smoothers.
constexpr double powerFloor = 2.5e-13;

// A noise recorded as a velocity, in metres per unit: 4e-5 / pi.
constexpr double noiseVelocityUnit = 4.0e-5 / pi;

// Picks the design function in designEqualiser. Only peak goes through peakingSection, so a peak
// at or above half the rate turns into a section that passes the signal unchanged.
enum class EqShape
{
    lowShelf,
    highShelf,
    peak
};

// A section of one of the model's own equalisers: the coils' pre-emphasis (at the lathe
// rate) or the surface equaliser (its frequencies move with the speed). extraGainDb scales the
// whole section.
struct EqSection
{
    PickupType type;
    // False puts the section in the coils' pre-emphasis, whose inverse runs after the saturators;
    // true puts it in the surface equaliser, which has no inverse.
    bool surface;
    EqShape shape;
    // The frequency is in Hz before designEqualiser scales it. The value gainDb belongs to the
    // shelf or peak alone, and an extraGainDb of zero leaves the designed coefficients untouched.
    double frequencyHz, q, gainDb, extraGainDb;
};

// Rows of the same type and surface value enter the cascade in the order they stand here. Each
// type has two coil rows; hifi has three surface rows, club and midfi four. The lane loops are
// built for just these counts, and any other count falls back to the stage-after-stage path.
const EqSection equalisers[] {
    { PickupType::hifi, false, EqShape::lowShelf, 650.0, 0.6, -17.0, -10.0 },
    { PickupType::hifi, false, EqShape::lowShelf, 100.0, 0.5, -12.0, 0.0 },
    { PickupType::hifi, true, EqShape::lowShelf, 165.0, 0.8, 18.0, 0.0 },
    { PickupType::hifi, true, EqShape::highShelf, 14500.0, 0.5, -10.0, 0.0 },
    { PickupType::hifi, true, EqShape::peak, 350.0, 0.5, 5.0, 0.0 },
    { PickupType::club, false, EqShape::lowShelf, 300.0, 0.7, -16.0, 0.0 },
    { PickupType::club, false, EqShape::lowShelf, 100.0, 0.5, -12.0, 0.0 },
    { PickupType::club, true, EqShape::lowShelf, 165.0, 0.8, 18.0, 0.0 },
    { PickupType::club, true, EqShape::highShelf, 9000.0, 0.5, -7.0, 0.0 },
    { PickupType::club, true, EqShape::peak, 350.0, 0.5, 5.0, 0.0 },
    { PickupType::club, true, EqShape::peak, 713.0, 0.5, 8.6, 0.0 },
    { PickupType::midfi, false, EqShape::lowShelf, 700.0, 0.5, -40.0, 15.0 },
    { PickupType::midfi, false, EqShape::lowShelf, 100.0, 0.5, -12.0, 0.0 },
    { PickupType::midfi, true, EqShape::highShelf, 3905.0, 0.5, -3.4, 0.0 },
    { PickupType::midfi, true, EqShape::peak, 17200.0, 1.78, -7.4, 0.0 },
    { PickupType::midfi, true, EqShape::lowShelf, 212.0, 0.7, -6.1, 0.0 },
    { PickupType::midfi, true, EqShape::peak, 123.0, 0.27, 6.9, 3.0 },
};

// The rest of each type's own data: the coils' curves (scale in 1/m) and the dust and noise
// levels.
struct PickupData
{
    // Passed to the saturators' setCurve, one scale and bias per coil. Left and right differ, so
    // the two channels are bent unequally even by equal input.
    double scaleLeft, scaleRight, biasLeft, biasRight;
    // The corner is moved with the square root of the speed in updateFilters. The gains are in
    // decibels and are combined there with noiseVelocityUnit, which brings the noise to the same
    // metres as the walls.
    double dustCornerHz, dustGainDb, loopGainDb, whiteNoiseGainDb;
};

// The result of pickupEntry is dereferenced unchecked, so the type has to be one with a stylus.
// Both callers test isPickup first. The table is built on the first call and shared afterwards,
// which is why a reference can be returned.
const PickupData& dataFor (PickupType type) noexcept
{
    constexpr double k = 1000.0 * pi;
    static const double club = decibelsToGain (9.0), midfi = decibelsToGain (14.0);
    static const PickupData data[3] {
        { k / 0.8, k / 0.65, -0.01, 0.0095, 8000.0, 0.0, -25.0, -55.0 },
        { k / club, k / (0.85 * club), -0.01, 0.01, 5000.0, 2.6, -30.0, -54.4 },
        { k / (0.525 * midfi), k / (0.725 * midfi), -0.01, 0.003, 6000.0, 2.0, -30.0, -54.4 },
    };

    return *pickupEntry (type, data);
}

// Scaling just the three feed-forward coefficients changes the level by the same factor at every
// frequency and leaves the poles, and with them the ringing, as designed.
BiquadCoefficients scaled (BiquadCoefficients c, double gain) noexcept
{
    c.b0 *= gain;
    c.b1 *= gain;
    c.b2 *= gain;
    return c;
}

/** The type's equaliser sections into a cascade; scale turns Hz into the normalised frequency. */
void designEqualiser (StereoCascade& cascade, PickupType type, bool surface, double scale) noexcept
{
    // The rows are counted first so that the cascade has its length before any section is written.
    // The second loop filters with the same test, so i ends at count, and a type without matching
    // rows gives an empty cascade.
    int count = 0;

    for (const auto& s : equalisers)
        count += s.type == type && s.surface == surface ? 1 : 0;

    cascade.setCount (count);
    int i = 0;

    for (const auto& s : equalisers)
    {
        if (s.type != type || s.surface != surface)
            continue;

        // The caller decides what the frequency follows. The coils pass 1 / rate, so 650 Hz at
        // 48000 becomes 0.01354; the surface passes sqrt (speed) / rate, so 165 Hz is designed as
        // about 192 Hz at 45 RPM.
        const double fn = s.frequencyHz * scale;
        const double gain = decibelsToGain (s.gainDb);
        MonoBiquad section;

        switch (s.shape)
        {
            case EqShape::lowShelf:
                section = lowShelf (fn, s.q, gain);
                break;
            case EqShape::highShelf:
                section = highShelf (fn, s.q, gain);
                break;
            case EqShape::peak:
                section = peakingSection (fn, s.q, gain);
                break;
        }

        // Gain on one section scales the whole chain. On a coil section it sets how hard the
        // saturators are driven: midfi's 15 dB raises the signal in front of them, and the inverse
        // section takes the same 15 dB away behind them.
        cascade[i++].setCoefficients (s.extraGainDb != 0.0 ? scaled (section, decibelsToGain (s.extraGainDb)) : section.getCoefficients());
    }
}

BiquadCoefficients riaaNetwork (RiaaKind kind, double rate) noexcept
{
    BiquadCoefficients section;
    designRiaaSection (section, kind, rate, 0.0);
    return section;
}

double mean (StereoFrame f) noexcept { return 0.5 * (f.left + f.right); }

// The walls the stylus meets, from the wall positions and the (negative) half-width: walls
// that cross are traced as one wall at their mid-point.
StereoFrame tracedWalls (double a, double b, double halfWidth) noexcept
{
    // The half-width is negative, so subtracting it from a moves that wall outwards. With a = 2, b
    // = 6 and a half-width of -25 the result is { 27, -19 }; with a = 6 and b = 2 both become 4
    // and the result is { 29, -21 }.
    if (a > b)
        a = b = 0.5 * (a + b);

    return { a - halfWidth, b + halfWidth };
}

// A StereoFrame also serves as a mid and side pair, with mid in left and side in right. The
// halving is done here and not in toLeftRight, so the two undo each other: (3, 1) becomes (2, 1)
// and then (3, 1) again.
StereoFrame toMidSide (StereoFrame leftRight) noexcept
{
    return { 0.5 * (leftRight.left + leftRight.right), 0.5 * (leftRight.left - leftRight.right) };
}

StereoFrame toLeftRight (StereoFrame midSide) noexcept
{
    return { midSide.left + midSide.right, midSide.left - midSide.right };
}

// The state of a section that has long been fed a constant input.
void settle (StereoBiquad& section, StereoFrame input) noexcept
{
    // The feedback coefficients are added in the recursion, hence the minus signs: a constant x
    // gives y = (b0 + b1 + b2) x + (A1 + A2) y. With a feed-forward sum of 0.1 and a feedback sum
    // of 0.9 the gain is 0.1 / 0.1 = 1. A1 + A2 must not be one.
    const double dcGain = (section.b0 + section.b1 + section.b2) / (1.0 - section.A1 - section.A2);
    section.x1 = section.x2 = input;
    section.y1 = section.y2 = input * dcGain;
}
} // namespace

PickupModel::PickupModel()
{
    // The room is taken up front because updateFilters, which loads the loops, can run inside
    // process at the instant of a switch.
    noiseLoopLeft.reserve (longestNoiseLoop);
    noiseLoopRight.reserve (longestNoiseLoop);
    wearLeft.setAmount (0.0);
    wearRight.setAmount (0.0);
    restartDefects();
}

// A negative base counts as zero, and base 0 starts at state 1. The product is unsigned, so a
// large base wraps without undefined behaviour, and the mask keeps the low 31 bits.
uint32_t PickupModel::firstDefectState (int seedBase) noexcept
{
    // Seeds never share a state: each takes its own run of consecutive ones.
    return ((uint32_t) std::max (seedBase, 0) * randomStates + 1u) & 0x7fffffffu;
}

// In the order in which the members once drew them one by one.
void PickupModel::restartDefects() noexcept
{
    // The generators use the nine states from first to first + 8, so randomStates has to be at
    // least nine for neighbouring seeds to stay apart. Swapping two offsets would change how every
    // seed sounds.
    const auto first = firstDefectState (seedBase);
    whiteNoiseSeed = { 1.0, first };
    crackleLeft.restart ({ 1.0, first + 1 }, { 1.0, first + 2 });
    crackleRight.restart ({ 1.0, first + 3 }, { 1.0, first + 4 });
    clicksLeft.restart ({ 1.0, first + 5 });
    clicksRight.restart ({ 1.0, first + 6 });
    wearLeft.restart ({ 1.0, first + 7 });
    wearRight.restart ({ 1.0, first + 8 });
}

// Takes the memory for the highest rate that prepare will be given, so that later changes of rate
// stay within it.
void PickupModel::reserve (double maxLatheRate)
{
    tracer.reserve (maxLatheRate);
    // The dry signal waits exactly as long as the tracer does, so its room follows the tracer's
    // latency at that rate.
    dryDelay.reserve (tracer.latencyFor (maxLatheRate));
    wow.reserve (maxLatheRate);
    wearLeft.reserve (maxLatheRate);
    wearRight.reserve (maxLatheRate);
}

// Sets up what depends on the rate alone. Filters that also depend on the type are designed by
// setType and setRpm from the rate member, which is not touched here.
void PickupModel::prepare (double latheRate)
{
    tracer.prepare (latheRate);
    saturatorLeft.prepare (latheRate);
    saturatorRight.prepare (latheRate);
    // Lines the dry signal up with the traced one. The delta output and the distortion meter
    // subtract the two frame by frame, and any offset between them would read as distortion.
    dryDelay.setLength (tracer.getLatency());

    for (auto* filter : { &errorPowerFilter, &signalPowerFilter, &noisePowerFilter })
        filter->setCoefficients (lowPass2 (meterPowerHz / latheRate, 0.5));

    distortionSmoother.setCoefficients (settlingLowPass (meterSettlingSeconds, latheRate));
    noiseSmoother.setCoefficients (settlingLowPass (meterSettlingSeconds, latheRate));

    // One second in whole frames, rounded to the nearest: a rate of 44100 gives 44100 steps.
    meterRampLength = (int) std::floor (latheRate + 0.5);
    // Starts at the end the ramp is heading for, so preparing alone starts no fade. A later reset
    // or rebuild sets it to zero.
    meterRampPos = meterRampDown ? 0 : meterRampLength;

    // The dry and the wet decoder need identical coefficients, as do the weightings below, so that
    // what is left after the subtraction comes from the signals and not from the filters.
    dryDecoder.setCoefficients (riaaNetwork (RiaaKind::playbackFromAmplitude, latheRate));
    wetDecoder.setCoefficients (riaaNetwork (RiaaKind::playbackFromAmplitude, latheRate));

    for (auto* weighting : { &aWeightDry, &aWeightWet, &aWeightNoise })
        weighting->designAWeighting (latheRate);

    // The loops are shaped as a recording is and the meter decodes them as playback does, so the
    // noise is measured through the same curve as the signal.
    noiseLoopLeft.prepare (latheRate);
    noiseLoopRight.prepare (latheRate);
    noiseLoopShaper.setCoefficients (riaaNetwork (RiaaKind::recordingInAmplitude, latheRate));
    noiseMeterDecoder.setCoefficients (riaaNetwork (RiaaKind::playbackFromAmplitude, latheRate));

    crackleLeft.prepare (latheRate);
    crackleRight.prepare (latheRate);
    clicksLeft.prepare (latheRate);
    clicksRight.prepare (latheRate);
    wearLeft.prepare (latheRate);
    wearRight.prepare (latheRate);

    holdLength = (int) std::floor (pickupHoldSeconds * latheRate + 0.5);
    // A full hold means that nothing is waiting. With a switch pending the hold counts as already
    // run down, and the next frame makes the rebuild.
    holdPos = switchPending ? 0 : holdLength;

    // The wow has to be rebuilt just when its rate differs; setRpm takes care of changes in speed.
    if (latheRate != wow.getRate())
        wow.rebuild (latheRate, rpm);
}

// Returns all running state to the start of playback and keeps the designs. The pending rebuild
// comes first because it designs filters and clears some of the same state.
void PickupModel::reset() noexcept
{
    // A rebuild still waiting for the audio thread is made now: the reset at the start of
    // playback would otherwise drop a type change made while the transport stood.
    if (geometryPending)
    {
        // Compared with what was last designed, since setType raises the flag even when it is
        // given the type and seed already in use.
        if (currentType != requestedType || designedSeedBase != seedBase)
            updateStylusGeometry();

        geometryPending = false;
        switchPending = false;
    }

    tracer.reset();
    cartridge.reset();
    scanningLoss.reset();
    saturatorPreEq.reset();
    saturatorPostEq.reset();
    saturatorLeft.rest();
    saturatorRight.rest();

    for (auto* weighting : { &aWeightDry, &aWeightWet, &aWeightNoise })
        weighting->reset();

    for (auto* section : { &dryDecoder, &wetDecoder, &errorPowerFilter, &signalPowerFilter, &noisePowerFilter, &noiseLoopShaper, &noiseMeterDecoder, &whiteNoiseShaper, &dustShaper })
        section->reset();

    surfaceEq.reset();
    distortionSmoother.reset();
    noiseSmoother.reset();
    lastSignalPower = {};
    distortionRatio.store (0.0, std::memory_order_relaxed);
    noiseRatio.store (0.0, std::memory_order_relaxed);
    dryDelay.clear();
    noiseLoopLeft.reset();
    noiseLoopRight.reset();
    // Every playback draws the same defects for the same seed.
    restartDefects();
    wow.reset();

    // The flag can still be set if the last frame played was the instant of a switch. The hold
    // then counts up from zero again, as it would have done in play.
    holdPos = switchPending ? 0 : holdLength;
    geometryPending = false;
    // Until a frame has been played, setType rebuilds at once, as there is no sound yet for a hold
    // to protect.
    started = false;
    // The next measured block settles the signal power on its first frame, and the distortion
    // reading fades in from zero over the ramp.
    primeMeters = true;
    meterRampPos = 0;
}

// The rate, type and seed are stored before anything is rebuilt, because updateStylusGeometry and
// restartDefects read the members and not the arguments.
void PickupModel::setType (PickupType type, int newSeedBase, double latheRate) noexcept
{
    const bool rateChanged = latheRate != rate;
    const bool seedChanged = newSeedBase != seedBase;
    rate = latheRate;
    requestedType = type;
    seedBase = newSeedBase;

    // Another seed is another disc: its defects start from their first draw.
    if (seedChanged)
        restartDefects();

    // A new rate makes every design wrong at once and cannot wait. Otherwise only the flag is
    // raised, and the rebuild happens in play once the hold has counted down to zero.
    if (rateChanged || ! started)
        updateStylusGeometry();
    else
        geometryPending = true;
}

void PickupModel::setRpm (double newRpm) noexcept
{
    // The tracer's speed is held at or above slowestRpm.
    tracer.setRpm (std::max (slowestRpm, newRpm));

    // Compared with the old speed, so rpm may be stored only afterwards. A rate of zero means the
    // wow has not been prepared yet; prepare will then build it with the stored rpm.
    if (newRpm != rpm && wow.getRate() > 0.0)
        wow.rebuild (wow.getRate(), newRpm);

    rpm = newRpm;

    for (auto* crackle : { &crackleLeft, &crackleRight })
        crackle->setRpm (rpm);

    for (auto* clicks : { &clicksLeft, &clicksRight })
        clicks->setRpm (rpm);

    // Runs last because it reads the stored rpm. It returns early when the speed is unchanged.
    updateFilters();
}

void PickupModel::setWear (bool active, double amount) noexcept
{
    wearActive = active;
    // The two walls wear in opposite directions. The right side keeps the sign of the amount,
    // which is why getDefects reads the amount back from there.
    wearLeft.setAmount (-amount);
    wearRight.setAmount (amount);
}

void PickupModel::setDust (bool active, double gain) noexcept
{
    dustActive = active;
    dustGain = gain;
}

void PickupModel::setCrackleAmount (double amount) noexcept
{
    crackleLeft.setAmount (amount);
    crackleRight.setAmount (amount);
}

void PickupModel::setClicksAmount (double amount) noexcept
{
    clicksLeft.setAmount (amount);
    clicksRight.setAmount (amount);
}

void PickupModel::setNoise (bool active, double gain) noexcept
{
    // Besides the white noise, this flag switches the noise loops and the modulated form of the
    // wow. One gain serves both noises: before the shaper for the white noise, after it for the
    // loops.
    noiseActive = active;
    noiseGain = gain;
}

PickupModel::Defects PickupModel::getDefects() const noexcept
{
    // Crackle and clicks are reported from their left generators, since both sides are given the
    // same amount.
    return { deltaOutput, wearActive, wearRight.getAmount(), dustActive, dustGain, crackleLeft.getAmount(), clicksLeft.getAmount(), noiseActive, noiseGain };
}

// The wow's base delay and the tracer's latency lie one behind the other. The dry signal leaves
// after the wow and waits in dryDelay for the tracer's share, so one figure holds for both paths.
uint32_t PickupModel::latency() const noexcept
{
    return tracer.getLatency() + (uint32_t) wow.getBaseDelay();
}

uint32_t PickupModel::latencyFor (double latheRate) const noexcept
{
    return tracer.latencyFor (latheRate) + (uint32_t) WowDelay::baseDelayFor (latheRate);
}

// Rebuilds everything that belongs to the type. A type without a stylus keeps the previous tracer,
// coil curves and coil equaliser, but the filters are still redesigned and the coils' history is
// cleared. It can run inside process, at the instant of a switch.
void PickupModel::updateStylusGeometry() noexcept
{
    if (isPickup (requestedType))
    {
        const auto arm = Tonearm::forType (requestedType);
        tracer.setArmGeometry (arm.armLength, arm.overhang, arm.offsetDegrees);

        switch (requestedType)
        {
            case PickupType::hifi:
                tracer.setStylusRadii (3.8e-6, 3.8e-6, true);
                tracer.getLeft().setAccelerationLimit (753.9822368615503);
                tracer.getRight().setAccelerationLimit (753.9822368615503);
                break;

            case PickupType::club:
                tracer.setStylusRadii (1.3e-5, 2.5e-5, false);
                tracer.setAccelerationLimits (8e-5, 315.0, 1.1);
                break;

            case PickupType::latheInput:
            case PickupType::latheFeedback: // no stylus: kept out above
                break;

            case PickupType::midfi:
                tracer.setStylusRadii (8e-6, 1.8e-5, false);
                tracer.setAccelerationLimits (7e-5, 315.0, 0.8);
                break;
        }

        const auto& data = dataFor (requestedType);
        saturatorLeft.setCurve (data.scaleLeft, data.biasLeft);
        saturatorRight.setCurve (data.scaleRight, data.biasRight);

        // The coils see the groove through an equaliser that the inverse undoes after them.
        designEqualiser (saturatorPreEq, requestedType, false, 1.0 / rate);

        // Section i undoes section i of the pre-emphasis. The order need not be reversed, because
        // linear sections with fixed coefficients give the same response in any order. Without
        // saturation between them the pair would cancel.
        saturatorPostEq.setCount (saturatorPreEq.getCount());

        for (int i = 0; i < saturatorPreEq.getCount(); ++i)
            saturatorPostEq[i].setCoefficients (saturatorPreEq[i].getCoefficients().inverse());
    }

    // Has to be stored before updateFilters, which designs for currentType. Together with
    // designedSeedBase it tells play and reset whether a rebuild is still needed.
    currentType = requestedType;
    designedSeedBase = seedBase;
    updateFilters();

    // The meters start again as after a reset, so that the jump from one pickup to the other is
    // not read as distortion.
    primeMeters = true;
    meterRampPos = 0;

    // The stored history was made by the old coefficients and would ring through the new ones.
    saturatorPreEq.reset();
    saturatorPostEq.reset();
    saturatorLeft.rest();
    saturatorRight.rest();
}

// Designs what depends on type, rate, speed or seed. It replaces coefficients without resetting
// filter state, so a change of speed carries on from the sound in progress.
void PickupModel::updateFilters() noexcept
{
    const FilterInputs inputs { currentType, rate, rpm, seedBase };

    // Both setRpm and a rebuild end here, so the inputs are compared to save the work when nothing
    // has changed.
    if (inputs == filtersDesignedFor)
        return;

    filtersDesignedFor = inputs;
    const double speed = rpm / referenceRpm;
    // Corner frequencies follow the square root of the speed, while the loops follow the speed
    // itself: at 45 RPM the corners rise by 1.16 and the loops run 1.35 times as fast.
    const double o = std::sqrt (speed);

    if (isPickup (currentType))
    {
        const auto& data = dataFor (currentType);
        // A Q of 1 / sqrt (2) gives a flat passband with no peak at the corner. The level and the
        // conversion to metres sit in the coefficients, so the shaping costs no extra
        // multiplication.
        dustShaper.setCoefficients (scaled (lowPass2 (data.dustCornerHz * o / rate, 1.0 / std::sqrt (2.0)), decibelsToGain (data.dustGainDb) * noiseVelocityUnit));
        designEqualiser (surfaceEq, currentType, true, o / rate);

        // The factor 2^-15 maps a table value of 16384 to 0.5. The 20 dB come on top of the type's
        // own level: hifi's -25 dB makes -5 dB in all, before the conversion to metres.
        const double loopGain = decibelsToGain (data.loopGainDb) * std::ldexp (1.0, -15) * decibelsToGain (20.0) * noiseVelocityUnit;
        const auto left = noiseLoopTable (currentType, 0);
        const auto right = noiseLoopTable (currentType, 1);
        noiseLoopLeft.load (left.values, left.count, loopGain, noiseLoopValuesPerSecond * speed);
        noiseLoopRight.load (right.values, right.count, loopGain, noiseLoopValuesPerSecond * speed);

        whiteNoiseShaper.setCoefficients (scaled (riaaNetwork (RiaaKind::recordingInAmplitude, rate), decibelsToGain (data.whiteNoiseGainDb) * noiseVelocityUnit));
    }

    for (auto* crackle : { &crackleLeft, &crackleRight })
        crackle->setType (currentType);

    for (auto* clicks : { &clicksLeft, &clicksRight })
        clicks->setType (currentType);

    // Told about types without a stylus as well, outside the test above, so these stages follow
    // each change of type.
    scanningLoss.setup (currentType, rate, rpm);
    cartridge.design (currentType, seedBase + 7, rate, o);
}

namespace
{
/** Each frame's six draws times scale, the means of the last three (left) and of the first
    three (right). */
void meansOfThree (const double* draws, double scale, StereoFrame* out, int from, int count) noexcept
{
    // Starts at from so that the two-frame version can hand over an odd last frame.
    for (int i = from; i < count; ++i)
    {
        double s[6];

        for (int k = 0; k < 6; ++k)
            s[k] = draws[6 * i + k] * scale;

        // Draws of 1 to 6 give left 5 and right 2. The wide version adds in this same order,
        // because another order could round differently.
        out[i] = { (s[3] + s[4] + s[5]) / 3.0, (s[0] + s[1] + s[2]) / 3.0 };
    }
}

#if defined(__x86_64__)
// The same two frames at a time: twelve draws in three registers, rearranged so that one sum
// of three vectors gives both frames' left and right in the order they are stored. Built for
// AVX alone; called only where the processor has AVX2 and FMA.
__attribute__ ((target ("avx"))) void meansOfThreeWide (const double* draws, double scale, StereoFrame* out, int count) noexcept
{
    using Quad = DoubleLanes4;
    int i = 0;

    // Stops one short of the end so that both frames exist. With five frames the loop takes 0 to 3
    // and the plain version below takes frame 4.
    for (; i + 1 < count; i += 2)
    {
        Quad a, b, c;
        // Copying makes no demand on the alignment of the draws, which is only that of a double.
        std::memcpy (&a, draws + 6 * i, sizeof (Quad));
        std::memcpy (&b, draws + 6 * i + 4, sizeof (Quad));
        std::memcpy (&c, draws + 6 * i + 8, sizeof (Quad));
        a = a * scale;
        b = b * scale;
        c = c * scale;

        // Per half (frame): x = draws 0 and 1, y = 2 and 3, z = 4 and 5.
        const Quad x = __builtin_shufflevector (a, b, 0, 1, 6, 7);
        const Quad y = __builtin_shufflevector (a, c, 2, 3, 4, 5);
        const Quad z = __builtin_shufflevector (b, c, 0, 1, 6, 7);
        // For the first frame the three vectors hold (d3, d0), (d4, d1) and (d5, d2), so their sum
        // is d3 + d4 + d5 on the left and d0 + d1 + d2 on the right. The upper half does the same
        // with draws 6 to 11.
        const Quad first = __builtin_shufflevector (y, x, 1, 4, 3, 6);
        const Quad second = __builtin_shufflevector (z, x, 0, 5, 2, 7);
        const Quad third = __builtin_shufflevector (z, y, 1, 4, 3, 6);
        const Quad means = (first + second + third) / 3.0;
        // Four means fill two frames at once, which relies on a StereoFrame being just its left
        // and right doubles in that order.
        std::memcpy (static_cast<void*> (out + i), &means, sizeof (means));
    }

    meansOfThree (draws, scale, out, i, count);
}
#endif
} // namespace

// The count may not exceed maxBlockFrames, since the draws stand in a fixed array with six for
// each frame. Averaging three independent draws gives a rounder distribution than a single one,
// with a third of its variance.
void PickupModel::whiteNoise (StereoFrame* out, int count) noexcept
{
    double draws[6 * maxBlockFrames];
    whiteNoiseSeed.signedUniforms (draws, 6 * count);
    const double scale = whiteNoiseSeed.value;

#if defined(__x86_64__)
    if (wide)
    {
        meansOfThreeWide (draws, scale, out, count);
        return;
    }
#endif

    meansOfThree (draws, scale, out, 0, count);
}

// Nested in PickupModel so that the loops can reach its private filters. Each loads filter state
// into lanes, runs the block and stores the state back; leaving out the store would make the next
// block start from stale history.
struct PickupModel::LaneLoops
{
    // The coils' two equaliser sections frame by frame next to each other, with the arithmetic
    // of the stage-after-stage form: from the traced (mid, side) into the coils (left, right),
    // and back out of them into (mid, side).
    template <bool sharedHistory>
    [[gnu::always_inline]] static void emphasise (StereoCascade& eq, const StereoFrame* traced, StereoFrame* coils, int count) noexcept
    {
        // The number of sections is fixed in the type, so the equaliser must have exactly two. The
        // caller, playStages, checks this.
        CascadeLanes<DoubleLanes2, 2, sharedHistory> sections;
        load (sections, eq);
        tickEach<DoubleLanes2> (
            sections, count, [traced](int f) __attribute__ ((always_inline)) { return DoubleLanes2 { traced[f].left + traced[f].right, traced[f].left - traced[f].right }; }, [coils](int f, DoubleLanes2 y) __attribute__ ((always_inline)) { coils[f] = { y[0], y[1] }; });
        store (sections, eq);
    }

    template <bool sharedHistory>
    [[gnu::always_inline]] static void deEmphasise (StereoCascade& eq, const StereoFrame* coils, StereoFrame* midSide, int count) noexcept
    {
        CascadeLanes<DoubleLanes2, 2, sharedHistory> sections;
        load (sections, eq);
        tickEach<DoubleLanes2> (
            sections, count, [coils](int f) __attribute__ ((always_inline)) { return DoubleLanes2 { coils[f].left, coils[f].right }; }, [midSide](int f, DoubleLanes2 y) __attribute__ ((always_inline)) { midSide[f] = toMidSide ({ y[0], y[1] }); });
        store (sections, eq);
    }

    [[gnu::always_inline]] static void emphasise (StereoCascade& eq, const StereoFrame* traced, StereoFrame* coils, int count) noexcept
    {
        // In a chain, the past outputs of one section are the past inputs of the next, so a single
        // copy can serve both. The test finds out whether the stored state really agrees; if not,
        // each section keeps its own history.
        if (sharesHistory (eq, 2))
            emphasise<true> (eq, traced, coils, count);
        else
            emphasise<false> (eq, traced, coils, count);
    }

    [[gnu::always_inline]] static void deEmphasise (StereoCascade& eq, const StereoFrame* coils, StereoFrame* midSide, int count) noexcept
    {
        if (sharesHistory (eq, 2))
            deEmphasise<true> (eq, coils, midSide, count);
        else
            deEmphasise<false> (eq, coils, midSide, count);
    }

    // Ordinary functions around the inlined templates. The same body is compiled here for the base
    // processor and below for AVX.
    static void emphasiseNarrow (StereoCascade& eq, const StereoFrame* traced, StereoFrame* coils, int count) noexcept { emphasise (eq, traced, coils, count); }
    static void deEmphasiseNarrow (StereoCascade& eq, const StereoFrame* coils, StereoFrame* midSide, int count) noexcept { deEmphasise (eq, coils, midSide, count); }

#if defined(__x86_64__)
    // Built for AVX alone, without FMA, so every lane keeps the plain arithmetic; called only
    // where the processor has AVX2 and FMA.
    __attribute__ ((target ("avx"))) static void emphasiseWide (StereoCascade& eq, const StereoFrame* traced, StereoFrame* coils, int count) noexcept { emphasise (eq, traced, coils, count); }
    __attribute__ ((target ("avx"))) static void deEmphasiseWide (StereoCascade& eq, const StereoFrame* coils, StereoFrame* midSide, int count) noexcept { deEmphasise (eq, coils, midSide, count); }
#endif

    // The dry and the wet signal side by side in four lanes (dry left and right, wet left and
    // right) through the A-weighting, the decoder and the power filters, and the noise in two;
    // every lane does the arithmetic of the stage-after-stage form, so the meters read the
    // same to the bit. The two sets of lanes run in loops of their own, each small enough to
    // keep its state in registers.
    template <bool live, bool sharedHistory>
    [[gnu::always_inline]] static void runMeters (PickupModel& p, int from, int count) noexcept
    {
        using Quad = DoubleLanes4;
        using Pair = DoubleLanes2;
        const Quad sumThenDifference { 1.0, -1.0, 1.0, -1.0 }, zeros {};
        // Multiplying by the inverse, as updateDistortionMeter does, and not dividing, keeps the
        // rounding the same in both forms.
        const double inverseScale = 1.0 / p.displacementScale;

        // Error power in lanes 0 and 1, signal power in 2 and 3.
        Quad powers[maxBlockFrames];
        Pair noisePowers[maxBlockFrames];

        {
            CascadeLanes<Quad, 3, sharedHistory> weighting;
            BiquadLanes<Quad> decoder;
            load (weighting, p.aWeightDry, p.aWeightWet);
            load (decoder, p.dryDecoder, p.wetDecoder);

            inTwos (
                count, [&](int i, auto frames) __attribute__ ((always_inline)) {
                    // The size comes from the type of the argument, so it is a constant. Frames
                    // run in pairs, and an odd last one comes with n = 1.
                    constexpr size_t n = frames.value;
                    Quad x[n];

                    for (size_t j = 0; j < n; ++j)
                    {
                        const auto dry = p.heard.dry[from + i + (int) j], wet = p.heard.wet[from + i + (int) j];
                        x[j] = Quad { dry.left, dry.right, wet.left, wet.right };
                    }

                    weighting.ticks (x);

                    // Both pairs to left and right; -0 adds nothing to the dry lanes, not even a sign.
                    for (size_t j = 0; j < n; ++j)
                    {
                        const auto wear = p.heard.wear[from + i + (int) j];
                        x[j] = __builtin_shufflevector (x[j], x[j], 0, 0, 2, 2) + __builtin_shufflevector (x[j], x[j], 1, 1, 3, 3) * sumThenDifference + Quad { -0.0, -0.0, wear.left, wear.right };
                    }

                    decoder.ticks (x);

                    for (size_t j = 0; j < n; ++j)
                    {
                        const Quad y = x[j] * inverseScale;
                        // Lanes 2 and 3 subtract zero and keep the wet signal, lanes 0 and 1
                        // become wet minus dry. For y = (1, 2, 4, 7) the result is (3, 5, 4, 7),
                        // and squaring gives error power and signal power together.
                        const Quad difference = __builtin_shufflevector (y, y, 2, 3, 2, 3) - __builtin_shufflevector (y, zeros, 0, 1, 4, 5);
                        powers[i + (int) j] = difference * difference;
                    }
                });

            store (weighting, p.aWeightDry, p.aWeightWet);
            store (decoder, p.dryDecoder, p.wetDecoder);
        }

        // When not live the noise filters are left as they are, and the last noise reading stands.
        if constexpr (live)
        {
            BiquadLanes<Pair> noiseDecoder;
            CascadeLanes<Pair, 3, sharedHistory> noiseWeighting;
            // The noise is decoded first and weighted afterwards, the reverse of the signal above.
            // This is the order of updateNoiseMeter, and swapping it would alter the rounding.
            load (noiseDecoder, p.noiseMeterDecoder);
            load (noiseWeighting, p.aWeightNoise);

            inTwos (
                count, [&](int i, auto frames) __attribute__ ((always_inline)) {
                    constexpr size_t n = frames.value;
                    Pair noise[n];

                    // Sum and difference of the loops' walls; a difference is the sum with the
                    // negated value, exactly.
                    const Pair plusMinus { 1.0, -1.0 };

                    for (size_t j = 0; j < n; ++j)
                    {
                        const Pair loops = toLanes (p.heard.loops[from + i + (int) j]);
                        const Pair lefts { loops[0], loops[0] }, rights { loops[1], loops[1] };
                        // The loops are added to the mid and side signal, so they need the sum and
                        // difference. The surface was added to the walls and is left and right
                        // already.
                        noise[j] = (lefts + rights * plusMinus) + toLanes (p.heard.surface[from + i + (int) j]);
                    }

                    noiseDecoder.ticks (noise);

                    for (auto& v : noise)
                        v = v * inverseScale;

                    noiseWeighting.ticks (noise);

                    for (size_t j = 0; j < n; ++j)
                        noisePowers[i + (int) j] = noise[j] * noise[j];
                });

            store (noiseDecoder, p.noiseMeterDecoder);
            store (noiseWeighting, p.aWeightNoise);
        }

        if (p.primeMeters)
        {
            // Frame zero of the block, before averaging. Settling the filter on it spares the
            // start a divisor that climbs from zero, under which any small error would read as
            // huge distortion.
            const StereoFrame first { powers[0][2], powers[0][3] };

            if (first.left == 0.0 && first.right == 0.0)
                p.signalPowerFilter.reset();
            else
                settle (p.signalPowerFilter, first);
        }

        // The power filters over the block first, each in a loop of its own, then the ratios
        // and their smoothers, which leaves every loop few enough values for the registers.
        {
            BiquadLanes<Quad> power;
            load (power, p.errorPowerFilter, p.signalPowerFilter);
            tickInPlace (power, powers, count);
            store (power, p.errorPowerFilter, p.signalPowerFilter);
        }

        if constexpr (live)
        {
            BiquadLanes<Pair> noisePower;
            load (noisePower, p.noisePowerFilter);
            tickInPlace (noisePower, noisePowers, count);
            store (noisePower, p.noisePowerFilter);
        }

        const Pair floor { powerFloor, powerFloor };
        auto& distortion = p.distortionSmoother;
        auto& noiseSmoother = p.noiseSmoother;
        // The smoothers' state lives in locals during the loops, so it can stay in registers, and
        // is written back at the end.
        double distortionIn = distortion.x1, distortionOut = distortion.y1;
        double noiseIn = noiseSmoother.x1, noiseOut = noiseSmoother.y1;
        const int rampLength = p.meterRampLength;
        int rampPos = p.meterRampPos;

        // One frame's distortion ratio before the ramp, its noise ratio, and both smoothers'
        // step: the arithmetic every path below shares.
        const auto ratioOf = [floor](const Quad& power4) __attribute__ ((always_inline))
        {
            // The comparison copies the operand order of std::max in updateDistortionMeter, so
            // both forms pick the same operand even for a NaN.
            const Pair signal { power4[2], power4[3] };
            const Pair parts = Pair { power4[0], power4[1] } / (signal < floor ? floor : signal);
            return 0.5 * (parts[0] + parts[1]);
        };
        const auto noiseRatioOf = [](const Pair& noise, const Quad& power4) __attribute__ ((always_inline))
        {
            // The divisor is the larger of noise and signal, so the ratio stays at or below one:
            // noise 2e-6 against signal 8e-6 gives 0.25, and the two swapped give 1.
            const double v = 0.5 * (noise[0] + noise[1]);
            const double s = 0.5 * (power4[2] + power4[3]);
            const double w = v < s ? s : v;
            return v / (powerFloor < w ? w : powerFloor);
        };
        const auto smooth = [&](double ratio, [[maybe_unused]] double noise) __attribute__ ((always_inline))
        {
            // The output is updated before the stored input, because the b1 term needs the input
            // of the frame before.
            distortionOut = distortion.b0 * ratio + distortion.b1 * distortionIn + distortion.A1 * distortionOut;
            distortionIn = ratio;

            if constexpr (live)
            {
                noiseOut = noiseSmoother.b0 * noise + noiseSmoother.b1 * noiseIn + noiseSmoother.A1 * noiseOut;
                noiseIn = noise;
            }
        };

        if (rampPos > 0 && rampPos == rampLength && ! p.meterRampDown)
        {
            // The ramp stays at full length, where its factor is exactly one: the ratios of two
            // frames at a time first, then only the smoothers frame by frame.
            double ratios[maxBlockFrames], noiseRatios[maxBlockFrames];
            const Quad floor4 = Quad {} + powerFloor;

            inTwos (
                count, [&](int i, auto frames) __attribute__ ((always_inline)) {
                    if constexpr (frames.value == 2)
                    {
                        const Quad errors = __builtin_shufflevector (powers[i], powers[i + 1], 0, 1, 4, 5);
                        const Quad signals = __builtin_shufflevector (powers[i], powers[i + 1], 2, 3, 6, 7);
                        const Quad parts = errors / (signals < floor4 ? floor4 : signals);

                        // Each frame's pair summed in its lower lane.
                        const Quad sums = parts + __builtin_shufflevector (parts, parts, 1, 0, 3, 2);
                        // Lanes 0 and 2 hold the sums of the first and the second frame; lanes 1
                        // and 3 repeat them and are ignored.
                        ratios[i] = 0.5 * sums[0];
                        ratios[i + 1] = 0.5 * sums[2];

                        if constexpr (live)
                        {
                            const Quad noise = __builtin_shufflevector (noisePowers[i], noisePowers[i + 1], 0, 1, 2, 3);
                            const Quad v = 0.5 * (noise + __builtin_shufflevector (noise, noise, 1, 0, 3, 2));
                            const Quad m = 0.5 * (signals + __builtin_shufflevector (signals, signals, 1, 0, 3, 2));
                            const Quad w = v < m ? m : v;
                            const Quad noiseParts = v / (floor4 < w ? w : floor4);
                            noiseRatios[i] = noiseParts[0];
                            noiseRatios[i + 1] = noiseParts[2];
                        }
                    }
                    else
                    {
                        ratios[i] = ratioOf (powers[i]);

                        if constexpr (live)
                            noiseRatios[i] = noiseRatioOf (noisePowers[i], powers[i]);
                    }
                });

            for (int i = 0; i < count; ++i)
                smooth (ratios[i], live ? noiseRatios[i] : 0.0);
        }
        else
        {
            for (int i = 0; i < count; ++i)
            {
                double ratio = 0.0;

                if (rampPos > 0)
                {
                    ratio = ratioOf (powers[i]);

                    // At full length the factor is exactly one.
                    if (rampPos != rampLength)
                        ratio *= (double) rampPos / rampLength;
                }

                // The position moves after it has been used, so the first frame after a restart
                // reads zero. Ramping down ends at zero, and the reading then decays through the
                // smoother.
                rampPos = p.meterRampDown ? std::max (0, rampPos - 1) : std::min (rampLength, rampPos + 1);
                smooth (ratio, live ? noiseRatioOf (noisePowers[i], powers[i]) : 0.0);
            }
        }

        // Needs at least one frame; finishHeard returns early on an empty block.
        const Quad last = powers[count - 1];
        p.lastSignalPower = { last[2], last[3] };
        p.meterRampPos = rampPos;
        distortion.x1 = distortionIn;
        distortion.y1 = distortionOut;
        // A single value that depends on no other memory, so relaxed ordering is enough: a reader
        // gets an old or a new number, but not a torn one.
        p.distortionRatio.store (distortionOut, std::memory_order_relaxed);

        if constexpr (live)
        {
            noiseSmoother.x1 = noiseIn;
            noiseSmoother.y1 = noiseOut;
            p.noiseRatio.store (noiseOut, std::memory_order_relaxed);
        }
    }

    // The surface of a block: the dust and the white noise each through its shaper, summed,
    // through the surface equaliser; every section frame by frame next to the others, with the
    // arithmetic of the stage-after-stage form. Where both sources play, their shapers share
    // four lanes (dust left and right, noise left and right).
    template <size_t eqSections, bool dust, bool white, bool sharedHistory>
    [[gnu::always_inline]] static void shapeSurface (PickupModel& p, const StereoFrame* crackle, const StereoFrame* clicks, const StereoFrame* noise, StereoFrame* surface, int count) noexcept
    {
        using Quad = DoubleLanes4;
        using Pair = DoubleLanes2;
        BiquadLanes<Quad> shapers;
        BiquadLanes<Pair> dustShaper, whiteShaper;
        CascadeLanes<Pair, eqSections, sharedHistory> eq;

        // Calls transfer with each set of lanes and the sections they run.
        auto eachSection = [&] (auto transfer)
        {
            if constexpr (dust && white)
                transfer (shapers, p.dustShaper, p.whiteNoiseShaper);
            else if constexpr (dust)
                transfer (dustShaper, p.dustShaper);
            else if constexpr (white)
                transfer (whiteShaper, p.whiteNoiseShaper);

            transfer (eq, p.surfaceEq);
        };

        eachSection ([] (auto& lanes, auto&... sections)
                     { load (lanes, sections...); });

        // Copied to locals so that the compiler need not assume that writes to the surface might
        // change them.
        const double dustGain = p.dustGain, noiseGain = p.noiseGain;

        // The dust's right channel is the negated sum; times -1 is that negation exactly.
        const Pair rightNegated { 1.0, -1.0 };

        inTwos (
            count, [&](int i, auto frames) __attribute__ ((always_inline)) {
                constexpr size_t n = frames.value;
                Pair s[n] {};

                if constexpr (dust && white)
                {
                    Quad x[n];

                    for (size_t j = 0; j < n; ++j)
                    {
                        const int k = i + (int) j;
                        const Pair d = (toLanes (crackle[k]) + toLanes (clicks[k])) * rightNegated, w = noiseGain * toLanes (noise[k]);
                        x[j] = Quad { d[0], d[1], w[0], w[1] };
                    }

                    shapers.ticks (x);

                    // The dust gain comes after its shaper and the noise gain before its own, as
                    // in the plain shapeSurface. Moving either would change the rounding, and how
                    // a change of gain passes through the filter.
                    for (size_t j = 0; j < n; ++j)
                        s[j] = Pair { dustGain * x[j][0], dustGain * x[j][1] } + Pair { x[j][2], x[j][3] };
                }
                else if constexpr (dust)
                {
                    Pair x[n];

                    for (size_t j = 0; j < n; ++j)
                    {
                        const int k = i + (int) j;
                        x[j] = (toLanes (crackle[k]) + toLanes (clicks[k])) * rightNegated;
                    }

                    dustShaper.ticks (x);

                    for (size_t j = 0; j < n; ++j)
                        s[j] = dustGain * x[j];
                }
                else if constexpr (white)
                {
                    Pair x[n];

                    for (size_t j = 0; j < n; ++j)
                        x[j] = noiseGain * toLanes (noise[i + (int) j]);

                    whiteShaper.ticks (x);

                    // Added to the zeroed sum instead of assigned, like the plain form, where a
                    // result of -0 also turns into +0.
                    for (size_t j = 0; j < n; ++j)
                        s[j] = s[j] + x[j];
                }

                // Runs even with neither source playing, so the equaliser's tail dies away
                // naturally after dust or noise is switched off.
                eq.ticks (s);

                for (size_t j = 0; j < n; ++j)
                    surface[i + (int) j] = { s[j][0], s[j][1] };
            });

        eachSection ([] (auto& lanes, auto&... sections)
                     { store (lanes, sections...); });
    }

    template <size_t eqSections, bool sharedHistory>
    [[gnu::always_inline]] static void shapeSurfaceOf (PickupModel& p, const StereoFrame* crackle, const StereoFrame* clicks, const StereoFrame* noise, StereoFrame* surface, int count) noexcept
    {
        // Null pointers say which sources are off. The clicks are not tested, since drawDefects
        // sets crackle and clicks together. Choosing here keeps the choice out of the loop.
        if (crackle != nullptr && noise != nullptr)
            shapeSurface<eqSections, true, true, sharedHistory> (p, crackle, clicks, noise, surface, count);
        else if (crackle != nullptr)
            shapeSurface<eqSections, true, false, sharedHistory> (p, crackle, clicks, noise, surface, count);
        else if (noise != nullptr)
            shapeSurface<eqSections, false, true, sharedHistory> (p, crackle, clicks, noise, surface, count);
        else
            shapeSurface<eqSections, false, false, sharedHistory> (p, crackle, clicks, noise, surface, count);
    }

    template <size_t eqSections>
    [[gnu::always_inline]] static void shapeSurfaceOf (PickupModel& p, const StereoFrame* crackle, const StereoFrame* clicks, const StereoFrame* noise, StereoFrame* surface, int count) noexcept
    {
        if (sharesHistory (p.surfaceEq, (int) eqSections))
            shapeSurfaceOf<eqSections, true> (p, crackle, clicks, noise, surface, count);
        else
            shapeSurfaceOf<eqSections, false> (p, crackle, clicks, noise, surface, count);
    }

    /** For an equaliser of three or four sections. */
    static void shapeSurfaceNarrow (PickupModel& p, const StereoFrame* crackle, const StereoFrame* clicks, const StereoFrame* noise, StereoFrame* surface, int count) noexcept
    {
        // Any count but three is taken for four, so the caller has to rule out the rest, as
        // drawDefects does.
        if (p.surfaceEq.getCount() == 3)
            shapeSurfaceOf<3> (p, crackle, clicks, noise, surface, count);
        else
            shapeSurfaceOf<4> (p, crackle, clicks, noise, surface, count);
    }

#if defined(__x86_64__)
    __attribute__ ((target ("avx"))) static void shapeSurfaceWide (PickupModel& p, const StereoFrame* crackle, const StereoFrame* clicks, const StereoFrame* noise, StereoFrame* surface, int count) noexcept
    {
        if (p.surfaceEq.getCount() == 3)
            shapeSurfaceOf<3> (p, crackle, clicks, noise, surface, count);
        else
            shapeSurfaceOf<4> (p, crackle, clicks, noise, surface, count);
    }
#endif

    // The weightings share their sections' history unless something other than running them has
    // set a section's state.
    [[gnu::always_inline]] static void runMetersOf (PickupModel& p, int from, int count, bool live) noexcept
    {
        // The noise weighting counts only when live, because it is not run otherwise. If any
        // tested chain has separate histories, all of them take the longer form.
        if (! sharesHistory (p.aWeightDry, 3) || ! sharesHistory (p.aWeightWet, 3) || (live && ! sharesHistory (p.aWeightNoise, 3)))
        {
            if (live)
                runMeters<true, false> (p, from, count);
            else
                runMeters<false, false> (p, from, count);
        }
        else if (live)
        {
            runMeters<true, true> (p, from, count);
        }
        else
        {
            runMeters<false, true> (p, from, count);
        }
    }

    static void runMetersNarrow (PickupModel& p, int from, int count, bool live) noexcept { runMetersOf (p, from, count, live); }

#if defined(__x86_64__)
    // Built for AVX alone, without FMA, so every lane keeps the plain arithmetic; called only
    // where the processor has AVX2 and FMA.
    __attribute__ ((target ("avx"))) static void runMetersWide (PickupModel& p, int from, int count, bool live) noexcept { runMetersOf (p, from, count, live); }
#endif
};

PickupModel::Motion PickupModel::process (double leftWall, double rightWall, double radius, double halfWidth, bool live) noexcept
{
    // One frame the plain way, a stage after another, which the block form is held to.
    drawDefects (&leftWall, &rightWall, &radius, &halfWidth, 0, 1, live);
    // If a switch is due at this frame, drawDefects has drawn nothing, and play returns before it
    // reads the drawn arrays.
    const auto played = play (leftWall, rightWall, radius, halfWidth, live, 0);
    Motion motion { played.out.left, played.out.right };

    if (played.heard)
    {
        heard.dry[0] = played.dry;
        heard.wet[0] = played.wet;
        heard.wear[0] = played.wear;
        heard.loops[0] = played.loops;
        heard.surface[0] = played.surface;
        // The distortion meter has to come first: the noise meter divides by the signal power that
        // it leaves behind.
        updateDistortionMeter (0, 1);

        if (live)
            updateNoiseMeter (0, 1);

        primeMeters = false;
        const auto out = cartridge.process (played.out);
        motion = { out.left, out.right };
    }

    return motion;
}

void PickupModel::process (const double* leftWalls, const double* rightWalls, const double* radii, const double* halfWidths, int count, bool live, Motion* motions) noexcept
{
    // The member arrays hold maxBlockFrames frames, so longer input is cut up. The cuts are not
    // audible, as all state carries over between blocks.
    for (int done = 0; done < count; done += maxBlockFrames)
    {
        const int n = std::min (maxBlockFrames, count - done);
        processBlock (leftWalls + done, rightWalls + done, radii + done, halfWidths + done, n, live, motions + done);
    }
}

// Splits a block around a switch. With eight frames and a hold of three, frames 0 to 2 play the
// old pickup, frame 3 goes through play, which rebuilds, and frames 4 to 7 play the new one.
void PickupModel::processBlock (const double* leftWalls, const double* rightWalls, const double* radii, const double* halfWidths, int count, bool live, Motion* motions) noexcept
{
    for (int from = 0; from < count;)
    {
        // The instant of a switch rebuilds the pickup and passes the groove as it is: the frames
        // before it have finished with what they started with.
        if (geometryPending && holdPos == 0)
        {
            const auto played = play (leftWalls[from], rightWalls[from], radii[from], halfWidths[from], live, from);
            motions[from] = { played.out.left, played.out.right };
            ++from;
            continue;
        }

        // At least one frame is drawn here, because a pending switch with the hold at zero was
        // handled above. The loop therefore moves on every time.
        const int end = drawDefects (leftWalls, rightWalls, radii, halfWidths, from, count, live);
        playStages (radii, from, end, live);
        finishHeard (from, end - from, live, motions);
        from = end;
    }
}

void PickupModel::playStages (const double* radii, int from, int end, bool live) noexcept
{
    // play's steps, each over the frames in turn: no stage feeds back into an earlier one. The
    // frames hold no instant, so the hold counts the same way through all of them.
    switchPending = geometryPending;
    started = true;
    const int n = end - from;

    for (int i = from; i < end; ++i)
    {
        // Wear and surface are added to the walls before anything is filtered, so the stylus
        // traces them as part of the groove.
        const auto groove = drawnGroove[i];
        double d = groove.left, e = groove.right;
        StereoFrame wear, surface;

        if (wearActive)
        {
            wear = drawnWear[i];
            d += wear.left;
            e += wear.right;
        }

        if (live)
        {
            surface = drawnSurface[i];
            d += surface.left;
            e += surface.right;
        }

        // Kept for the meters, which need the defects by themselves. Zero frames are stored when a
        // source is off.
        heard.wear[i] = wear;
        heard.surface[i] = surface;
        stageWalls[i] = { d, e };
    }

    if (noiseActive)
        wow.processModulated (stageWalls + from, n);
    else
        wow.process (stageWalls + from, n);

    scanningLoss.process (stageWalls + from, radii + from, n);

    // toMidSide two frames at a time, with both lefts in one pair of lanes and both rights in
    // another.
    int k = from;

    for (; k + 1 < end; k += 2)
    {
        using Pair = DoubleLanes2;
        const Pair a = toLanes (stageWalls[k]), b = toLanes (stageWalls[k + 1]);
        const Pair lefts = __builtin_shufflevector (a, b, 0, 2), rights = __builtin_shufflevector (a, b, 1, 3);
        // The same sums and products as toMidSide, lane by lane, so an odd last frame taken by
        // that function below rounds no differently.
        const Pair mids = 0.5 * (lefts + rights), sides = 0.5 * (lefts - rights);
        heard.dry[k] = { mids[0], sides[0] };
        heard.dry[k + 1] = { mids[1], sides[1] };
    }

    if (k < end)
        heard.dry[k] = toMidSide (stageWalls[k]);

    // The dry signal branches off after the wow and the scanning loss. The distortion meter
    // therefore counts what the tracer and the coils do, and not those two stages.
    dryDelay.process (heard.dry + from, n);
    tracer.trace (stageWalls + from, radii + from, stageTraced + from, n);

    // The coils in the walls' room, which the tracer no longer needs.
    auto* coils = stageWalls;
    // The lane loops assume two sections each. An equaliser that has not been designed yet, or has
    // another length, takes the general path.
    const bool sideBySide = saturatorPreEq.getCount() == 2 && saturatorPostEq.getCount() == 2;

    if (sideBySide)
    {
#if defined(__x86_64__)
        if (wide)
            LaneLoops::emphasiseWide (saturatorPreEq, stageTraced + from, coils + from, n);
        else
#endif
            LaneLoops::emphasiseNarrow (saturatorPreEq, stageTraced + from, coils + from, n);
    }
    else
    {
        for (int i = from; i < end; ++i)
            coils[i] = toLeftRight (stageTraced[i]);

        saturatorPreEq.process (coils + from, n);
    }

    CoilSaturator::process (saturatorLeft, saturatorRight, coils + from, n);

    if (sideBySide)
    {
#if defined(__x86_64__)
        if (wide)
            LaneLoops::deEmphasiseWide (saturatorPostEq, coils + from, heard.wet + from, n);
        else
#endif
            LaneLoops::deEmphasiseNarrow (saturatorPostEq, coils + from, heard.wet + from, n);
    }
    else
    {
        saturatorPostEq.process (coils + from, n);

        for (int i = from; i < end; ++i)
            heard.wet[i] = toMidSide (coils[i]);
    }

    // The loops are added behind the coils and left out of the delta output. This matches the
    // condition in drawDefects, without which drawnLoops would hold old values.
    const bool loops = live && noiseActive && ! deltaOutput;

    for (int i = from; i < end; ++i)
    {
        heard.loops[i] = loops ? drawnLoops[i] : StereoFrame {};
        // The delta output is the tracer's error alone: traced minus dry, without the coils or the
        // loops.
        heard.out[i] = deltaOutput ? stageTraced[i] - heard.dry[i] : heard.wet[i] + heard.loops[i];
    }

    // The same as n single steps in play. While a switch is pending, drawDefects limits n to the
    // hold, so it lands on zero exactly at the frame of the switch.
    holdPos = switchPending ? std::max (0, holdPos - n) : std::min (holdLength, holdPos + n);
}

void PickupModel::finishHeard (int from, int count, bool live, Motion* motions) noexcept
{
    // An empty block has no last frame for the meters to keep.
    if (count == 0)
        return;

    // The block loop holds the A-weighting's three sections, which prepare designs.
    if (aWeightDry.getCount() != 3 || aWeightWet.getCount() != 3 || aWeightNoise.getCount() != 3)
    {
        updateDistortionMeter (from, count);

        if (live)
            updateNoiseMeter (from, count);
    }
#if defined(__x86_64__)
    else if (wide)
    {
        LaneLoops::runMetersWide (*this, from, count, live);
    }
#endif
    else
    {
        LaneLoops::runMetersNarrow (*this, from, count, live);
    }

    primeMeters = false;

    auto* out = heard.out + from;
    // Works in place on heard.out. The meters have run already and read the separate dry and wet
    // arrays, so the cartridge does not affect them.
    cartridge.process (out, count);

    for (int k = 0; k < count; ++k)
        motions[from + k] = { out[k].left, out[k].right };
}

// Draws the frames up to the block's end or up to a pending switch, and returns where it stopped.
// Each frame must be drawn once and in order, because every draw moves the generators on.
int PickupModel::drawDefects (const double* leftWalls, const double* rightWalls, const double* radii, const double* halfWidths, int from, int count, bool live) noexcept
{
    // A pending rebuild happens at the frame where the hold has run down.
    const int end = geometryPending ? std::min (count, from + holdPos) : count;
    const int n = end - from;

    // No frames are left before a due switch. Nothing is drawn, so the generators stand still for
    // the frame that passes the groove.
    if (n <= 0)
        return from;

    // tracedWalls two frames at a time, with a select for the crossing.
    int k = from;

    for (; k + 1 < end; k += 2)
    {
        using Pair = DoubleLanes2;
        Pair a { leftWalls[k], leftWalls[k + 1] }, b { rightWalls[k], rightWalls[k + 1] };
        const Pair halfWidth { halfWidths[k], halfWidths[k + 1] }, mid = 0.5 * (a + b);
        // A mask for each frame, so one pair of walls can be crossed while its neighbour is not.
        // Equal walls do not count as crossed, as in tracedWalls.
        const auto crossed = a > b;
        a = crossed ? mid : a;
        b = crossed ? mid : b;
        const Pair inner = a - halfWidth, outer = b + halfWidth;
        drawnGroove[k] = { inner[0], outer[0] };
        drawnGroove[k + 1] = { inner[1], outer[1] };
    }

    if (k < end)
        drawnGroove[k] = tracedWalls (leftWalls[k], rightWalls[k], halfWidths[k]);

    if (wearActive)
        WearGenerator::processWalls (wearLeft, wearRight, drawnGroove + from, drawnWear + from, n);

    // Wear belongs to the groove and is drawn either way; dust and noise are drawn only when live.
    if (! live)
        return end;

    auto* surface = drawnSurface + from;
    const StereoFrame* crackle = nullptr;
    const StereoFrame* clicks = nullptr;
    StereoFrame* noise = nullptr;

    if (dustActive)
    {
        // The scratch rows are fixed: 0 for noise, 1 for crackle, 2 for clicks. All three can be
        // in use at once, so none may be shared.
        CrackleGenerator::processWalls (crackleLeft, crackleRight, halfWidths + from, radii + from, defectScratch[1], n);
        ClickGenerator::processWalls (clicksLeft, clicksRight, defectScratch[2], n);
        crackle = defectScratch[1];
        clicks = defectScratch[2];
    }

    if (noiseActive)
    {
        noise = defectScratch[0];
        whiteNoise (noise, n);
    }

    // The types' equalisers have three or four sections; a single frame takes the plain way.
    const int eqSections = surfaceEq.getCount();

    // An equaliser of another length, as before the first design, also goes this way, because the
    // lane loops exist for three and four sections alone.
    if (n == 1 || eqSections < 3 || eqSections > 4)
        shapeSurface (crackle, clicks, noise, surface, n);
#if defined(__x86_64__)
    else if (wide)
        LaneLoops::shapeSurfaceWide (*this, crackle, clicks, noise, surface, n);
#endif
    else
        LaneLoops::shapeSurfaceNarrow (*this, crackle, clicks, noise, surface, n);

    // Drawn only when they will be heard, so the loops hold their position while the delta output
    // is on.
    if (noiseActive && ! deltaOutput)
    {
        auto* loops = drawnLoops + from;
        NoiseLoop::nextWalls (noiseLoopLeft, noiseLoopRight, loops, n);

        // Through the shaper and times the gain in one pass.
        BiquadLanes<DoubleLanes2> shaper;
        load (shaper, noiseLoopShaper);
        const double gain = noiseGain;

        tickEach<DoubleLanes2> (
            shaper, n, [loops](int f) __attribute__ ((always_inline)) { return DoubleLanes2 { loops[f].left, loops[f].right }; }, [ loops, gain ](int f, DoubleLanes2 y) __attribute__ ((always_inline)) { loops[f] = gain * StereoFrame { y[0], y[1] }; });

        store (shaper, noiseLoopShaper);
    }

    return end;
}

// The reference form of the lane version, one stage after another. It overwrites noise with the
// shaped values. The surface is zeroed when there is no dust, since the noise is added to it.
void PickupModel::shapeSurface (const StereoFrame* crackle, const StereoFrame* clicks, StereoFrame* noise, StereoFrame* surface, int count) noexcept
{
    if (crackle != nullptr)
    {
        for (int i = 0; i < count; ++i)
            surface[i] = { crackle[i].left + clicks[i].left, -(crackle[i].right + clicks[i].right) };

        dustShaper.process (surface, surface, count);

        for (int i = 0; i < count; ++i)
            surface[i] = dustGain * surface[i];
    }
    else
    {
        std::fill (surface, surface + count, StereoFrame {});
    }

    if (noise != nullptr)
    {
        for (int i = 0; i < count; ++i)
            noise[i] = noiseGain * noise[i];

        whiteNoiseShaper.process (noise, noise, count);

        for (int i = 0; i < count; ++i)
            surface[i] += noise[i];
    }

    surfaceEq.process (surface, count);
}

// Frame i of the drawn arrays must have been filled by drawDefects, except at the instant of a
// switch, which returns before reading them. The steps and their arithmetic match playStages and
// have to be changed together with it.
PickupModel::Played PickupModel::play (double a, double b, double radius, double halfWidth, bool live, int i) noexcept
{
    const auto groove = tracedWalls (a, b, halfWidth);
    double d = groove.left, e = groove.right;

    if (geometryPending)
    {
        switchPending = true;

        if (holdPos == 0)
        {
            // With the type and seed unchanged the rebuild is skipped, and only the flag is
            // cleared.
            if (currentType != requestedType || designedSeedBase != seedBase)
                updateStylusGeometry();

            geometryPending = false;
        }
    }
    else
    {
        switchPending = false;
    }

    started = true;

    // The instant of a switch passes the groove itself.
    if (switchPending && holdPos == 0)
    {
        // The wow and the dry delay still take this frame, so their lines gain no gap. The tracer,
        // the coils and the meters are left out.
        StereoFrame dry = toMidSide (wow.process ({ d, e }));
        dryDelay.process (&dry, 1);
        Played passed {};
        // There is no traced signal to compare with at this frame, so the delta output is silent.
        passed.out = deltaOutput ? StereoFrame {} : dry;
        passed.heard = false;
        return passed;
    }

    StereoFrame wear;

    if (wearActive)
    {
        wear = drawnWear[i];
        d += wear.left;
        e += wear.right;
    }

    StereoFrame surface;

    if (live)
    {
        surface = drawnSurface[i];
        d += surface.left;
        e += surface.right;
    }

    StereoFrame walls = noiseActive ? wow.processModulated ({ d, e }) : wow.process ({ d, e });
    walls = scanningLoss.process (walls, radius);

    StereoFrame dry = toMidSide (walls);
    dryDelay.process (&dry, 1);

    const StereoFrame traced = tracer.trace (walls.left, walls.right, radius);

    StereoFrame coils = saturatorPreEq.process (toLeftRight (traced));
    coils = { saturatorLeft.process (coils.left), saturatorRight.process (coils.right) };

    Played played;
    played.heard = true;
    played.dry = dry;
    played.wear = wear;
    played.surface = surface;
    played.wet = toMidSide (saturatorPostEq.process (coils));
    played.out = played.wet;

    if (live && noiseActive && ! deltaOutput)
    {
        played.loops = drawnLoops[i];
        played.out += played.loops;
    }

    // Replaces whatever was set above, including the coils' output.
    if (deltaOutput)
        played.out = traced - dry;

    if (switchPending)
        holdPos = std::max (0, holdPos - 1);
    else
        holdPos = std::min (holdLength, holdPos + 1);

    return played;
}

// Weights, decodes, scales and squares the dry and the wet signal, then smooths the ratio of error
// power to signal power. It leaves signalPower filled for updateNoiseMeter.
void PickupModel::updateDistortionMeter (int from, int count) noexcept
{
    // No stage feeds back into an earlier one, so each runs over the block; every frame sees
    // the arithmetic of the frame-by-frame order.
    auto* wet = weighted;

    for (int i = 0; i < count; ++i)
    {
        reference[i] = heard.dry[from + i];
        wet[i] = heard.wet[from + i];
    }

    aWeightDry.process (reference, count);
    aWeightWet.process (wet, count);

    for (int i = 0; i < count; ++i)
    {
        reference[i] = toLeftRight (reference[i]);
        // The wear went into the walls before dry and wet parted, so it is in both and would
        // largely cancel. Adding it to the wet side once more is what makes it count as
        // distortion.
        wet[i] = toLeftRight (wet[i]) + heard.wear[from + i];
    }

    dryDecoder.process (reference, reference, count);
    wetDecoder.process (wet, wet, count);

    for (int i = 0; i < count; ++i)
    {
        reference[i] = reference[i] * (1.0 / displacementScale);
        wet[i] = wet[i] * (1.0 / displacementScale);
        const StereoFrame error = wet[i] - reference[i];
        errorPower[i] = error * error;
        signalPower[i] = wet[i] * wet[i];
    }

    // Must come before the power filters run, as it sets the state that they start from.
    if (primeMeters)
    {
        if (signalPower[0].left == 0.0 && signalPower[0].right == 0.0)
            signalPowerFilter.reset();
        else
            settle (signalPowerFilter, signalPower[0]);
    }

    errorPowerFilter.process (errorPower, errorPower, count);
    signalPowerFilter.process (signalPower, signalPower, count);
    lastSignalPower = signalPower[count - 1];

    double smoothed = 0.0;

    for (int i = 0; i < count; ++i)
    {
        double ratio = 0.0;

        if (meterRampPos > 0)
        {
            // The ratio is taken per channel and then averaged, so a quiet channel with much error
            // counts as much as a loud one. Ratios of 0.1 and 0.3 give 0.2.
            ratio = 0.5 * (errorPower[i].left / std::max (signalPower[i].left, powerFloor) + errorPower[i].right / std::max (signalPower[i].right, powerFloor));
            ratio *= (double) meterRampPos / meterRampLength;
        }

        meterRampPos = meterRampDown ? std::max (0, meterRampPos - 1) : std::min (meterRampLength, meterRampPos + 1);
        smoothed = distortionSmoother.tick (ratio);
    }

    distortionRatio.store (smoothed, std::memory_order_relaxed);
}

// Reads signalPower by position in the block, so updateDistortionMeter must have run over the same
// frames first.
void PickupModel::updateNoiseMeter (int from, int count) noexcept
{
    auto* noise = noisePower;

    for (int i = 0; i < count; ++i)
        noise[i] = toLeftRight (heard.loops[from + i]) + heard.surface[from + i];

    noiseMeterDecoder.process (noise, noise, count);

    for (int i = 0; i < count; ++i)
        noise[i] = noise[i] * (1.0 / displacementScale);

    aWeightNoise.process (noise, count);

    for (int i = 0; i < count; ++i)
        noise[i] = noise[i] * noise[i];

    noisePowerFilter.process (noise, noise, count);

    double smoothed = 0.0;

    for (int i = 0; i < count; ++i)
    {
        const double v = mean (noise[i]);
        // With the larger of noise and signal below the line, the ratio cannot pass one even when
        // the groove is silent.
        const double w = std::max (v, mean (signalPower[i]));
        smoothed = noiseSmoother.tick (v / std::max (powerFloor, w));
    }

    noiseRatio.store (smoothed, std::memory_order_relaxed);
}

// Keeps the wow, the tracer and the dry delay supplied while nothing is played. No defects are
// drawn, and the hold, the meters and the cartridge stay as they are.
void PickupModel::feedIdle (double leftWall, double rightWall) noexcept
{
    StereoFrame dry = toMidSide ({ leftWall, rightWall });
    dryDelay.process (&dry, 1);
    tracer.feedIdle (wow.process ({ leftWall, rightWall }));
}

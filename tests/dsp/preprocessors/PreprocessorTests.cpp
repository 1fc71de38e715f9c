#include "EngineHarness.h"

#include "dsp/filters/FrequencyGrid.h"

#include <gtest/gtest.h>

#include <complex>
#include <functional>
#include <map>
#include <tuple>

namespace
{
constexpr double preprocessorRate = 44100.0;

/** The engine at 44.1 kHz with the pre-processors on and every filter off; the gain of a
    filter is measured against the same engine with that filter off, so the samplers cancel. */
std::unique_ptr<LatheEngine> makePreprocessingEngine (double sampleRate = preprocessorRate)
{
    auto engine = makeNullEngine (sampleRate, Quality::eco);
    engine->setPreprocessorsActive (true);
    engine->reset();
    return engine;
}

/** Amplitude of a sine on (left, right) through the pre-processing engine so configured, read
    on the mid (or, with side set, the side) of the output. */
double measuredAmplitude (const std::function<void (LatheEngine&)>& configure, double frequencyHz, double leftGain, double rightGain, bool side, double sampleRate)
{
    const double seconds = std::max (0.3, 6.0 / frequencyHz);
    auto engine = makePreprocessingEngine (sampleRate);

    if (configure)
        configure (*engine);

    engine->reset();
    const auto frames = (size_t) (2.0 * seconds * sampleRate) + engine->getLatencySamples();
    const auto output = runEngine (*engine, makeSine (frequencyHz, sampleRate, frames, leftGain, rightGain));

    std::vector<double> signal (output.size());

    for (size_t i = 0; i < output.size(); ++i)
        signal[i] = side ? (output[i].left - output[i].right) * 0.5 : (output[i].left + output[i].right) * 0.5;

    return sineAmplitude (signal, frequencyHz, sampleRate, seconds);
}

/** Gain at a frequency of what the configuration does to a sine on (left, right), read on the
    mid (or, with side set, the side) of the output. */
double measuredGain (const std::function<void (LatheEngine&)>& configure, double frequencyHz, double leftGain, double rightGain, bool side, double sampleRate = preprocessorRate)
{
    // The engine is deterministic, so the reference with every filter off is measured once per
    // sine and shared by the configurations measured against it.
    static std::map<std::tuple<double, double, double, bool, double>, double> references;
    const auto key = std::make_tuple (frequencyHz, leftGain, rightGain, side, sampleRate);
    auto reference = references.find (key);

    if (reference == references.end())
        reference = references.emplace (key, measuredAmplitude ({}, frequencyHz, leftGain, rightGain, side, sampleRate)).first;

    return measuredAmplitude (configure, frequencyHz, leftGain, rightGain, side, sampleRate) / reference->second;
}

/** Digital frequency as the prototype sees it after the prewarped bilinear transform. */
double prewarped (double frequencyHz, double cutoffHz)
{
    return std::tan (M_PI * frequencyHz / preprocessorRate) / std::tan (M_PI * cutoffHz / preprocessorRate);
}

//==============================================================================
TEST (ExcursionHighPass, SlopesFollowTheirPrototypesAt30Hz)
{
    using Prototype = std::function<std::complex<double> (std::complex<double>)>;
    const Prototype prototypes[] = {
        [] (std::complex<double> s)
        { return s * s / (s * s + 1.3679890560875514 * s + 1.0); },
        [] (std::complex<double> s)
        { return s / (s + 1.0) * s * s / (s * s + 0.9794319294809012 * s + 1.0); },
    };

    for (int slope = 0; slope < 2; ++slope)
    {
        for (const double f : { 15.0, 30.0, 60.0, 200.0 })
        {
            const auto gain = measuredGain ([slope] (LatheEngine& e)
                                            { e.setExcursionHighPass (true, 30.0, static_cast<ExcursionHighPass::Slope> (slope)); },
                                            f,
                                            0.5,
                                            0.5,
                                            false);
            const auto expected = std::abs (prototypes[slope]({ 0.0, prewarped (f, 30.0) }));
            EXPECT_NEAR (toDecibels (gain), toDecibels (expected), 0.02) << "slope " << slope << " at " << f << " Hz";
        }
    }
}

TEST (ExcursionHighPass, SteepSlopeIsMinus3dBAtCutoffAnd60dBDownInItsStopBand)
{
    const auto configure = [] (LatheEngine& e)
    { e.setExcursionHighPass (true, 30.0, ExcursionHighPass::Slope::dB24); };
    EXPECT_NEAR (toDecibels (measuredGain (configure, 30.0, 0.5, 0.5, false)), -3.01, 0.03);
    EXPECT_NEAR (toDecibels (measuredGain (configure, 1000.0, 0.5, 0.5, false)), 0.0, 0.01);
    EXPECT_LT (toDecibels (measuredGain (configure, 30.0 / 3.4184683510176046, 0.5, 0.5, false)), -59.9);
    EXPECT_LT (toDecibels (measuredGain (configure, 5.0, 0.5, 0.5, false)), -59.9);
}

//==============================================================================
TEST (EllipticalHighPass, FiltersTheSideLikeAButterworthHighPass)
{
    // Near the cutoff the 50 ms Hann-windowed phase compensation has a magnitude of its own
    // (-0.15 dB at 100 Hz for 12 dB/octave): these are the IIR times that FIR's magnitude,
    // worked out apart from this code. Its group delay comes from a 1e-9 rad/s difference of
    // phases, whose rounding moves the 18 dB/octave value by up to 0.03 dB.
    const struct
    {
        int slope;
        double frequency, expectedDb;
    } nearCutoff[] = { { 1, 50.0, -7.041 }, { 1, 100.0, -3.023 }, { 2, 50.0, -12.502 }, { 2, 100.0, -3.162 }, { 3, 50.0, -18.187 }, { 3, 100.0, -3.260 } };

    for (const auto& c : nearCutoff)
    {
        const auto gain = measuredGain ([&c] (LatheEngine& e)
                                        { e.setEllipticalHighPass (true, 100.0, static_cast<EllipticalHighPass::Slope> (c.slope)); },
                                        c.frequency,
                                        0.5,
                                        -0.5,
                                        true);
        EXPECT_NEAR (toDecibels (gain), c.expectedDb, 0.04) << "slope " << c.slope << " at " << c.frequency << " Hz";
    }

    // Higher up the compensation is flat and the side follows the Butterworth high pass.
    for (const int slope : { 1, 2, 3 })
    {
        for (const double f : { 200.0, 1000.0 })
        {
            const auto gain = measuredGain ([slope] (LatheEngine& e)
                                            { e.setEllipticalHighPass (true, 100.0, static_cast<EllipticalHighPass::Slope> (slope)); },
                                            f,
                                            0.5,
                                            -0.5,
                                            true);
            const double w = prewarped (f, 100.0);
            const double expected = 1.0 / std::sqrt (1.0 + std::pow (w, -2.0 * slope));
            EXPECT_NEAR (toDecibels (gain), toDecibels (expected), 0.05) << "slope " << slope << " at " << f << " Hz";
        }
    }
}

TEST (EllipticalHighPass, MonoProgrammePassesUnchanged)
{
    auto plain = makePreprocessingEngine();
    auto filtered = makePreprocessingEngine();
    filtered->setEllipticalHighPass (true, 150.0, EllipticalHighPass::Slope::dB18);
    filtered->reset();

    const auto input = makeNoise (8000, 3, true);

    const auto expected = runEngine (*plain, input);
    const auto output = runEngine (*filtered, input);

    for (size_t i = 0; i < input.size(); ++i)
    {
        ASSERT_NEAR (output[i].left, expected[i].left, 1e-12) << i;
        ASSERT_NEAR (output[i].right, expected[i].right, 1e-12) << i;
    }
}

//==============================================================================
TEST (VelocityLowPass, FollowsThePrototypeMagnitude)
{
    using Prototype = std::function<double (double)>; // x = f / cutoff
    const Prototype prototypes[] = {
        [] (double x)
        { return 1.0 / std::sqrt (1.0 + x * x); },
        [] (double x)
        { return 1.0 / std::sqrt (1.0 + std::pow (x, 4.0)); },
        [] (double x)
        { return 1.0 / std::sqrt (1.0 + std::pow (x, 6.0)); },
    };

    const struct
    {
        double cutoff;
        double frequency;
    } points[] = { { 8000.0, 2000.0 }, { 8000.0, 8000.0 }, { 8000.0, 16000.0 }, { 35000.0, 20000.0 } };

    for (int slope = 0; slope < 3; ++slope)
    {
        for (const auto& p : points)
        {
            const auto gain = measuredGain ([slope, &p] (LatheEngine& e)
                                            { e.setVelocityLowPass (true, p.cutoff, static_cast<VelocityLowPass::Slope> (slope)); },
                                            p.frequency,
                                            0.5,
                                            0.2,
                                            false);
            const auto expected = prototypes[slope](p.frequency / p.cutoff);
            EXPECT_NEAR (toDecibels (gain), toDecibels (expected), 0.1) << "slope " << slope << ", cutoff " << p.cutoff << " at " << p.frequency;
        }
    }
}

// The cutoffs are kept in Hz: a new host rate redesigns the filters and rebuilds their FIRs.
TEST (VelocityLowPass, NewSampleRateKeepsTheCutoffInHz)
{
    const auto configure = [] (LatheEngine& e)
    {
        e.prepare (44100.0, 1);
        e.setVelocityLowPass (true, 8000.0, VelocityLowPass::Slope::dB12);
        e.setEllipticalHighPass (true, 100.0, EllipticalHighPass::Slope::dB12);
        e.prepare (96000.0, 1);
    };

    EXPECT_NEAR (toDecibels (measuredGain (configure, 8000.0, 0.5, 0.5, false, 96000.0)), -3.01, 0.1);
    EXPECT_NEAR (toDecibels (measuredGain (configure, 100.0, 0.5, -0.5, true, 96000.0)), -3.01, 0.35);
}

//==============================================================================
TEST (PreprocessorResponse, MidSeesBothFiltersAndSideAlsoTheEllipticalHighPass)
{
    auto engine = makePreprocessingEngine();
    engine->setExcursionHighPass (true, 30.0, ExcursionHighPass::Slope::dB12);
    engine->setVelocityLowPass (true, 8000.0, VelocityLowPass::Slope::dB12);
    engine->setEllipticalHighPass (true, 100.0, EllipticalHighPass::Slope::dB12);

    const FrequencyGrid grid ({ 30.0, 100.0, 8000.0 }, preprocessorRate);
    std::vector<std::complex<double>> mid, side;
    engine->getPreprocessorResponse (grid, mid, side);
    ASSERT_EQ (mid.size(), 3u);

    const auto highPass = [] (double x)
    { return std::abs (-x * x / (1.0 - x * x + std::complex<double> (0.0, 1.3679890560875514 * x))); };
    const auto lowPass = [] (double x)
    { return 1.0 / std::sqrt (1.0 + std::pow (x, 4.0)); };
    const auto sideHighPass = [] (double x)
    { return 1.0 / std::sqrt (1.0 + std::pow (x, -4.0)); };

    for (size_t i = 0; i < 3; ++i)
    {
        const double f = grid.getFrequencies()[i];
        const double expectedMid = highPass (f / 30.0) * lowPass (f / 8000.0);
        EXPECT_NEAR (std::abs (mid[i]), expectedMid, 1e-9) << f;
        EXPECT_NEAR (std::abs (side[i]), expectedMid * sideHighPass (f / 100.0), 1e-9) << f;
    }

    engine->setPreprocessorsActive (false);
    engine->getPreprocessorResponse (grid, mid, side);

    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE (mid[i] == 1.0 && side[i] == 1.0);
}

//==============================================================================
// The peak of an impulse through linear-phase paths, and the direct term of the excursion
// high pass, must land exactly on the reported latency in every switch position.
TEST (PreprocessorSwitches, NeverMoveTheProgrammeInTime)
{
    const struct
    {
        bool preprocessors, excursion, elliptical, velocity;
    } cases[] = {
        { false, false, false, false },
        { true, false, false, false },
        { true, true, false, false },
        { true, false, true, false },
        { true, false, false, true },
        { true, true, true, true },
        { false, true, true, true },
    };

    for (const auto& c : cases)
    {
        auto engine = makeNullEngine (preprocessorRate, Quality::precise);
        engine->setPreprocessorsActive (c.preprocessors);
        engine->setExcursionHighPass (c.excursion, 20.0, ExcursionHighPass::Slope::dB12);
        engine->setEllipticalHighPass (c.elliptical, 100.0, EllipticalHighPass::Slope::dB12);
        engine->setVelocityLowPass (c.velocity, 16000.0, VelocityLowPass::Slope::dB12);
        engine->reset();

        const size_t impulseAt = 300;
        std::vector<StereoFrame> input (impulseAt + engine->getLatencySamples() + 300);
        input[impulseAt] = { 1.0, 0.0 };
        const auto output = runEngine (*engine, input);

        size_t peak = 0;

        for (size_t i = 0; i < output.size(); ++i)
            if (std::abs (output[i].left) > std::abs (output[peak].left))
                peak = i;

        EXPECT_EQ (peak, impulseAt + engine->getLatencySamples())
            << c.preprocessors << c.excursion << c.elliptical << c.velocity;
    }
}

// Switching on must not bring back programme from when a filter was last switched off.
TEST (PreprocessorSwitches, SwitchingOnDuringSilenceStaysSilent)
{
    auto engine = makePreprocessingEngine();

    const auto switchAll = [&engine] (bool on)
    {
        engine->setPreprocessorsActive (on);
        engine->setExcursionHighPass (on, 20.0, ExcursionHighPass::Slope::dB12);
        engine->setEllipticalHighPass (on, 100.0, EllipticalHighPass::Slope::dB12);
        engine->setVelocityLowPass (on, 16000.0, VelocityLowPass::Slope::dB12);
    };

    switchAll (true);
    engine->reset();

    const auto noise = makeNoise (10000, 5, false);

    runEngine (*engine, noise);
    switchAll (false);
    const auto silenceFrames = (size_t) engine->getLatencySamples() + 15000;
    runEngine (*engine, std::vector<StereoFrame> (silenceFrames), noise.size());

    switchAll (true);
    const auto output = runEngine (*engine, std::vector<StereoFrame> (8000), noise.size() + silenceFrames);

    for (const auto& frame : output)
    {
        ASSERT_LT (std::abs (frame.left), 1e-6);
        ASSERT_LT (std::abs (frame.right), 1e-6);
    }
}
} // namespace

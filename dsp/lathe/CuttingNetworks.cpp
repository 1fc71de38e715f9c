#include "dsp/lathe/CuttingNetworks.h"

#include "dsp/core/Decibels.h"
#include "dsp/core/MathConstants.h"
#include "dsp/core/StereoBlock.h"
#include "dsp/core/TanhApprox.h"
#include "dsp/filters/AnalogSection.h"
#include "dsp/filters/ComponentTolerance.h"
#include "dsp/filters/FilterDesign.h"
#include "dsp/filters/RiaaDesign.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double tolerance = 0.01;

// The band limit: a 2.2 Hz second-order high pass, first-order high passes at 2.2 and
// 3.3 Hz, and a 23 kHz Butterworth low pass.
constexpr double subsonicHz = 2.2;
constexpr double secondSubsonicHz = 3.3;
constexpr double bandEdgeHz = 23000.0;
constexpr double ultrasonicHz = 20000.0;
constexpr double kilohertzHz = 1000.0;

// The biased saturation's drive and bias, in dB, each spread over 3 dB.
constexpr double driveDb = 10.0;
constexpr double biasDb = 22.0;
constexpr double spreadDb = 3.0;

constexpr double bassLowPassHz = 50.04872424273438; // 1 / (2 pi T1)
constexpr double bassZeroHz = 500.4872424273438; // 1 / (2 pi T2)
constexpr double bassStepDb = -1.0;
constexpr double smootherHz = 39.78873577297383; // 4 ms
constexpr double shelfHz = 1400.0;
constexpr double shelfQ = 0.5;
constexpr double shelfDb = 30.0;
constexpr double clipFloor = 1e-6;

/** The band limit's three sections at the drawn corners. Transformed with the match at the
    low pass's corner; once that lies at or past half the rate the low pass is left out and
    the high passes match at their own corner. */
void designBandLimit (std::array<MonoBiquad, 3>& sections, double f1, double f2, double fB, double rate) noexcept
{
    const double w1 = twoPi * f1, wB = twoPi * fB;
    const double t1 = 1.0 / w1, t2 = 1.0 / (twoPi * f2);
    const AnalogSection prototypes[] = { { 1.0, 0.0, 0.0, 1.0, w1, w1 * w1 },
                                         { t1 * t2, 0.0, 0.0, t1 * t2, t1 + t2, 1.0 },
                                         { 0.0, 0.0, 1.0, 1.0 / (wB * wB), std::sqrt (2.0) / wB, 1.0 } };

    const bool keepsLowPass = fB / rate < 0.5;
    const double unit = keepsLowPass ? wB : w1;

    for (size_t i = 0; i < sections.size(); ++i)
    {
        if (i == 2 && ! keepsLowPass)
        {
            sections[i].setCoefficients (BiquadCoefficients::identity());
            continue;
        }

        auto s = prototypes[i];
        s.b2 *= unit * unit;
        s.a2 *= unit * unit;
        s.b1 *= unit;
        s.a1 *= unit;
        sections[i].setCoefficients (s.toDigital (unit / twoPi / rate).getCoefficients());
    }
}
} // namespace

CuttingNetworks::CuttingNetworks()
{
    smoother.setCoefficients (FirstOrderCoefficients::identity());
}

void CuttingNetworks::design (double rate, int seed) noexcept
{
    // The networks' draws follow one another from seeds fixed by the channel.
    ComponentTolerance bandDraws ((int64_t) seed + 8, tolerance);

    for (size_t i = 0; i < 2; ++i)
    {
        const int channelSeed = seed + 13 + (int) i;
        BiquadCoefficients c;

        designRiaaSection (c, RiaaKind::recordingWithTolerance, rate, tolerance, channelSeed - 4);
        recording[i].setCoefficients (c);

        ComponentTolerance playbackDraws (channelSeed, tolerance);
        designRiaaSection (c, RiaaKind::playbackWithTolerance, rate, playbackDraws);
        playback[i].setCoefficients (c);

        const double f2 = bandDraws.draw (secondSubsonicHz);
        const double f1 = bandDraws.draw (subsonicHz);
        const double fB = bandDraws.draw (bandEdgeHz);
        designBandLimit (bandLimit[i], f1, f2, fB, rate);

        ultrasonicHighPass[i].setCoefficients (firstOrderHighPass (bandDraws.draw (ultrasonicHz) / rate));
        kilohertzHighPass[i].setCoefficients (firstOrderHighPass (bandDraws.draw (kilohertzHz) / rate));
    }

    gainA = decibelsToGain (driveDb + spreadDb * bandDraws.nextUniform());
    gainB = decibelsToGain (biasDb + spreadDb * bandDraws.nextUniform());
    saturationNorm = tanhApprox (gainB);

    // (1 + T2 s) / (1 + T1 s): the one-pole low pass at the T1 corner times the bilinear zero
    // at the T2 corner, whose pole at half the rate the low pass's zero cancels.
    const auto lowPass = onePoleLowPass (bassLowPassHz / rate);
    const double k = bassZeroHz / rate < 0.5 ? 1.0 / std::tan (twoPi * 0.5 * bassZeroHz / rate) : 0.0;
    const double g = lowPass.b0 * decibelsToGain (bassStepDb);
    bassStep.setCoefficients (BiquadCoefficients { g * (1.0 + k), g * (1.0 - k), 0.0, 1.0, lowPass.A1, 0.0 });

    smoother.setCoefficients (onePoleLowPass (smootherHz / rate));
    shelfUp.setCoefficients (lowShelf (shelfHz / rate, shelfQ, decibelsToGain (shelfDb)));
    shelfDown.setCoefficients (lowShelf (shelfHz / rate, shelfQ, decibelsToGain (-shelfDb)));
}

void CuttingNetworks::reset() noexcept
{
    for (size_t i = 0; i < 2; ++i)
    {
        recording[i].reset();
        playback[i].reset();
        ultrasonicHighPass[i].reset();
        kilohertzHighPass[i].reset();

        for (auto& section : bandLimit[i])
            section.reset();
    }

    bassStep.reset();
    smoother.reset();
    shelfUp.reset();
    shelfDown.reset();
}

void CuttingNetworks::process (StereoBlock& block, bool clip) noexcept
{
    const double clipHeadroom = decibelsToGain (shelfDb);

    for (int n = 0; n < block.count; ++n)
    {
        auto x = block.frames[n];

        if (clip)
        {
            // The drive is clipped at the level it had just before, with the lows lifted so
            // that they clip first.
            const auto envelope = smoother.tick (abs (x));
            x = shelfUp.tick (x);
            const double bl = std::max (envelope.left * clipHeadroom, clipFloor);
            const double br = std::max (envelope.right * clipHeadroom, clipFloor);
            x = { std::clamp (x.left / bl, -1.0, 1.0) * bl, std::clamp (x.right / br, -1.0, 1.0) * br };
            x = bassStep.tick (shelfDown.tick (x));
        }

        double channels[2] = { recording[0].tick (x.left), recording[1].tick (x.right) };

        for (size_t c = 0; c < 2; ++c)
        {
            const double ultrasonic = ultrasonicHighPass[c].tick (channels[c]);
            const double low = channels[c] - ultrasonic;
            const double saturated = (tanhApprox (gainA * ultrasonic + gainB) - saturationNorm) / gainA;
            double y = kilohertzHighPass[c].tick (saturated) + low;

            for (auto& section : bandLimit[c])
                y = section.tick (y);

            channels[c] = playback[c].tick (y);
        }

        block.frames[n] = { channels[0], channels[1] };
    }
}

#include "dsp/pickup/CartridgeResponse.h"

#include "dsp/core/Decibels.h"
#include "dsp/core/MathConstants.h"
#include "dsp/filters/BiquadLanes.h"
#include "dsp/filters/ComponentTolerance.h"
#include "dsp/pickup/PeakingSection.h"
#include "dsp/pickup/PickupTable.h"

#include <cmath>

namespace
{
enum class Shape
{
    peak,
    highShelf,
    lowShelf,
    highPass
};

// One section as the cartridge's data sheet gives it. Gains are in dB and drawn in dB; a high
// pass's Q is given in dB too. Every value but a fixed Q is drawn, in the order gain, Q,
// frequency.
struct Section
{
    PickupType type;
    bool vertical;
    int index; // within its cascade
    Shape shape;
    double frequencyHz, q, gainDb;
    bool qFixed, qInDb;
};

// Every cartridge's sections in the order they are designed, which is the order of the draws.
const Section sections[] {
    { PickupType::hifi, false, 0, Shape::peak, 3200.0, 1.4, -1.0, false, false },
    { PickupType::hifi, false, 1, Shape::peak, 4700.0, 1.4, -1.0, false, false },
    { PickupType::hifi, false, 2, Shape::highShelf, 7000.0, 0.7, 1.5, false, false },
    { PickupType::hifi, true, 0, Shape::peak, 3200.0, 1.4, -1.0, false, false },
    { PickupType::hifi, true, 1, Shape::peak, 4700.0, 1.4, -1.0, false, false },
    { PickupType::hifi, true, 2, Shape::highShelf, 7000.0, 0.7, 1.5, false, false },
    { PickupType::hifi, false, 3, Shape::highPass, 8.496, 1.5, 0.0, false, true },
    { PickupType::hifi, false, 4, Shape::peak, 15.8, 1.0, -3.0, false, false },
    { PickupType::hifi, true, 3, Shape::highPass, 9.375, 8.5, 0.0, true, true },
    { PickupType::club, false, 0, Shape::peak, 20000.0, 3.0, 4.0, false, false },
    { PickupType::club, true, 0, Shape::peak, 22000.0, 3.0, 7.0, false, false },
    { PickupType::club, false, 1, Shape::highPass, 12.74, 10.0, 0.0, false, true },
    { PickupType::club, true, 1, Shape::highPass, 15.08, 9.5, 0.0, false, true },
    { PickupType::midfi, false, 0, Shape::peak, 16000.0, 2.0, 4.0, false, false },
    { PickupType::midfi, true, 0, Shape::peak, 18000.0, 3.0, 4.7, false, false },
    { PickupType::midfi, false, 1, Shape::lowShelf, 2000.0, 0.5, -0.8, true, false },
    { PickupType::midfi, true, 1, Shape::lowShelf, 2000.0, 0.5, -0.8, true, false },
    { PickupType::midfi, false, 2, Shape::highPass, 8.2, 11.0, 0.0, false, true },
    { PickupType::midfi, true, 2, Shape::highPass, 9.4, 12.2, 0.0, false, true },
};

struct Cartridge
{
    double tolerance;
    int lateralCount, verticalCount;
    double crosstalkDb; // between the coils
};

const Cartridge cartridges[3] { { 0.01, 5, 4, -25.0 }, { 0.025, 2, 2, -23.0 }, { 0.02, 3, 3, -22.0 } };

MonoBiquad drawSection (const Section& s, ComponentTolerance& draws, double rate, double speedFactor) noexcept
{
    const double gain = s.shape == Shape::highPass ? 0.0 : decibelsToGain (draws.draw (s.gainDb));
    const double qValue = s.qFixed ? s.q : draws.draw (s.q);
    const double q = s.qInDb ? decibelsToGain (qValue) : qValue;
    const double fn = draws.draw (s.frequencyHz) * speedFactor / rate;

    switch (s.shape)
    {
        case Shape::peak:
            return peakingSection (fn, q, gain);
        case Shape::highShelf:
            return highShelf (fn, q, gain);
        case Shape::lowShelf:
            return lowShelf (fn, q, gain);
        case Shape::highPass:
            return highPass2 (fn, q);
    }

    return {};
}
/** Section k of both cascades side by side in two lanes (mid, side) for the first `pairs`
    sections, then the lateral's last `lateralOnly` alone, then the coils' mix; every section
    frame by frame next to the others, with the arithmetic of the frame-by-frame form. With
    shared history each section's input history is the output history of the one before it. */
template <int pairs, int lateralOnly, bool sharedHistory>
[[gnu::always_inline]] inline void processSideBySide (MonoCascade& lateral, MonoCascade& vertical, DoubleLanes2 fromMid, DoubleLanes2 fromSide, StereoFrame* midSide, int count) noexcept
{
    static_assert (lateralOnly <= 1);
    CascadeLanes<DoubleLanes2, (size_t) pairs, sharedHistory> both;
    MonoBiquad own = lateral[lateral.getCount() - 1];
    load (both, lateral, vertical);

    inTwos (
        count, [&](int i, auto frames) __attribute__ ((always_inline)) {
            constexpr size_t n = frames.value;
            DoubleLanes2 x[n];

            for (size_t j = 0; j < n; ++j)
                x[j] = DoubleLanes2 { midSide[i + (int) j].left, midSide[i + (int) j].right };

            // The lateral-only section's input history, the last pair's lateral output history.
            double h1 = both.sections[pairs - 1].y1[0], h2 = both.sections[pairs - 1].y2[0];
            both.ticks (x);

            for (size_t j = 0; j < n; ++j)
            {
                double mid = x[j][0];

                if constexpr (lateralOnly == 1)
                {
                    if constexpr (sharedHistory)
                    {
                        const double y = own.b0 * mid + own.b1 * h1 + own.b2 * h2 + own.A1 * own.y1 + own.A2 * own.y2;
                        h2 = h1;
                        h1 = mid;
                        own.y2 = own.y1;
                        own.y1 = y;
                        mid = y;
                    }
                    else
                    {
                        mid = own.tick (mid);
                    }
                }

                const DoubleLanes2 out = fromMid * mid + fromSide * x[j][1];
                midSide[i + (int) j] = { out[0], out[1] };
            }
        });

    store (both, lateral, vertical);

    if constexpr (lateralOnly == 1)
    {
        if constexpr (sharedHistory)
        {
            own.x1 = lateral[pairs - 1].y1;
            own.x2 = lateral[pairs - 1].y2;
        }

        lateral[pairs] = own;
    }
}

template <int pairs, int lateralOnly>
[[gnu::always_inline]] inline void processSideBySide (MonoCascade& lateral, MonoCascade& vertical, DoubleLanes2 fromMid, DoubleLanes2 fromSide, StereoFrame* midSide, int count) noexcept
{
    if (sharesHistory (lateral, pairs + lateralOnly) && sharesHistory (vertical, pairs))
        processSideBySide<pairs, lateralOnly, true> (lateral, vertical, fromMid, fromSide, midSide, count);
    else
        processSideBySide<pairs, lateralOnly, false> (lateral, vertical, fromMid, fromSide, midSide, count);
}

/** The block form for the cascade lengths the cartridges have; false for any other. */
[[gnu::always_inline]] inline bool processKnownShape (MonoCascade& lateral, MonoCascade& vertical, DoubleLanes2 fromMid, DoubleLanes2 fromSide, StereoFrame* midSide, int count) noexcept
{
    const int l = lateral.getCount(), v = vertical.getCount();

    if (l == 5 && v == 4)
        processSideBySide<4, 1> (lateral, vertical, fromMid, fromSide, midSide, count);
    else if (l == 2 && v == 2)
        processSideBySide<2, 0> (lateral, vertical, fromMid, fromSide, midSide, count);
    else if (l == 3 && v == 3)
        processSideBySide<3, 0> (lateral, vertical, fromMid, fromSide, midSide, count);
    else
        return false;

    return true;
}

bool processNarrow (MonoCascade& lateral, MonoCascade& vertical, DoubleLanes2 fromMid, DoubleLanes2 fromSide, StereoFrame* midSide, int count) noexcept
{
    return processKnownShape (lateral, vertical, fromMid, fromSide, midSide, count);
}

#if defined(__x86_64__)
// Built for AVX alone, without FMA, so every lane keeps the plain arithmetic; called only where
// the processor has AVX2 and FMA.
__attribute__ ((target ("avx"))) bool processWide (MonoCascade& lateral, MonoCascade& vertical, DoubleLanes2 fromMid, DoubleLanes2 fromSide, StereoFrame* midSide, int count) noexcept
{
    return processKnownShape (lateral, vertical, fromMid, fromSide, midSide, count);
}
#endif
} // namespace

CartridgeResponse::CartridgeResponse()
{
    setCoilAngles (pi / 4.0, pi / 4.0);
}

void CartridgeResponse::design (PickupType type, int seed, double rate, double speedFactor) noexcept
{
    const auto* cartridge = pickupEntry (type, cartridges);
    ComponentTolerance draws ((int64_t) seed + 6, cartridge != nullptr ? cartridge->tolerance : 0.0);

    if (cartridge != nullptr)
    {
        lateral.setCount (cartridge->lateralCount);
        vertical.setCount (cartridge->verticalCount);

        for (const auto& s : sections)
            if (s.type == type)
                (s.vertical ? vertical : lateral)[s.index].setCoefficients (drawSection (s, draws, rate, speedFactor));
    }

    // Two angles near 45 degrees whose mix leaks the crosstalk c from one channel to the other.
    const double c = cartridge != nullptr ? decibelsToGain (cartridge->crosstalkDb) : 0.0;
    const double h = std::sqrt (2.0 - c * c);
    const double g = pi - 2.0 * std::atan ((h + 1.0) / (1.0 - c));
    const double u = 2.0 * std::atan ((h - 1.0) / (1.0 - c)) - g;
    const double u1 = draws.nextUniform();
    const double u2 = draws.nextUniform();
    setCoilAngles (g + u * u1, g + u * u2);

    updateGridPoints (rate);
    const double d = measureLateralLoudness();
    const double e = d != 0.0 ? 1.0 / d : 1.0;

    for (auto* cascade : { &lateral, &vertical })
    {
        auto& last = (*cascade)[cascade->getCount() - 1];
        last.b0 *= e;
        last.b1 *= e;
        last.b2 *= e;
    }
}

void CartridgeResponse::process (StereoFrame* midSide, int count) noexcept
{
    const DoubleLanes2 fromMid { midFromMid, sideFromMid }, fromSide { midFromSide, sideFromSide };
#if defined(__x86_64__)
    if (wide ? processWide (lateral, vertical, fromMid, fromSide, midSide, count) : processNarrow (lateral, vertical, fromMid, fromSide, midSide, count))
        return;
#else
    if (processNarrow (lateral, vertical, fromMid, fromSide, midSide, count))
        return;
#endif

    for (int i = 0; i < count; ++i)
        midSide[i] = process (midSide[i]);
}

void CartridgeResponse::reset() noexcept
{
    lateral.reset();
    vertical.reset();
}

void CartridgeResponse::setCoilAngles (double a, double b) noexcept
{
    angleA = a;
    angleB = b;

    // The coils give L = sin A mid + cos A side and R = sin B mid - cos B side; the output is
    // their sum and difference over sqrt 2.
    const double norm = 1.0 / std::sqrt (2.0);
    midFromMid = (std::sin (a) + std::sin (b)) * norm;
    midFromSide = (std::cos (a) - std::cos (b)) * norm;
    sideFromMid = (std::sin (a) - std::sin (b)) * norm;
    sideFromSide = (std::cos (a) + std::cos (b)) * norm;
}

void CartridgeResponse::updateGridPoints (double rate) noexcept
{
    if (rate == gridRate)
        return;

    gridRate = rate;

    for (size_t j = 0; j < gridPoints.size(); ++j)
        gridPoints[j] = std::polar (1.0, -2.0 * pi * std::min (loudness.frequencies[j] / rate, 0.5));
}

double CartridgeResponse::measureLateralLoudness() const noexcept
{
    std::array<std::complex<double>, WeightedLoudness::count> response;

    for (size_t j = 0; j < response.size(); ++j)
    {
        std::complex<double> product = 1.0;

        for (int i = 0; i < lateral.getCount(); ++i)
            product *= lateral[i].responseAt (gridPoints[j]);

        response[j] = product;
    }

    return loudness.measure (response);
}

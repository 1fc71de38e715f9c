#include "dsp/pickup/ScanningLoss.h"

#include "dsp/core/MathConstants.h"
#include "dsp/disc/DiscSpeeds.h"
#include "dsp/filters/FilterDesign.h"

#include <cmath>

namespace
{
constexpr double referenceRadius = 0.13;
} // namespace

ScanningLoss::ScanningLoss() noexcept
{
    design();
}

void ScanningLoss::setup (PickupType pickupType, double newRate, double newRpm) noexcept
{
    type = pickupType;
    rate = newRate;
    rpm = newRpm;
    design();
}

void ScanningLoss::process (StereoFrame* frames, const double* radii, int count) noexcept
{
    // Runs of frames between two redesigns go through the section at once; the check for the
    // next redesign rides along with the section's feedback.
    for (int start = 0; start < count;)
    {
        if (movedFrom (radii[start]))
        {
            lastRadius = radii[start];
            design();
        }

        const double* const runRadii = radii + start;
        const double designedAt = lastRadius;
        start += section.processUntil (frames + start, count - start, [runRadii, designedAt] (int i)
                                       { return std::abs (runRadii[i] - designedAt) >= radiusStep; });
    }
}

void ScanningLoss::design() noexcept
{
    const double speedFactor = rpm / referenceRpm;

    if (type == PickupType::midfi)
    {
        // Corner in Hz from the groove speed in cm per revolution-second: a power law, then a
        // straight line above the joint.
        const double f = lastRadius * 100.0 * speedFactor;
        const double joint = std::pow (21.113230253851405, 0.8136696501220504);
        const double corner = f < joint ? 852.546 * std::pow (f, 1.229)
                                        : (f - joint) / (13.2 - joint) * 11000.0 + 18000.0;

        const auto p = onePoleLowPass (corner / rate);
        const auto q = lowPass2 (1.3 * corner / rate, 1.0 / std::sqrt (2.0));

        section.b0 = p.b0 * q.b0;
        section.b1 = p.b0 * q.b1 + p.b1 * q.b0;
        section.b2 = p.b0 * q.b2 + p.b1 * q.b1;
        section.b3 = p.b1 * q.b2;
        section.A1 = p.A1 + q.A1;
        section.A2 = q.A2 - p.A1 * q.A1;
        section.A3 = -p.A1 * q.A2;
        return;
    }

    const double u = lastRadius / referenceRadius * speedFactor;
    double w, b;

    if (type == PickupType::club)
    {
        w = ((38.105 * u * u - 18.39 * u + 5.869) * 1000.0 + 500.0) * pi / rate;
        b = std::sqrt (w * w + 6.0) / w / 1.05;
    }
    else
    {
        w = 109955.74287564275 / rate; // 2 pi 17500 / rate
        b = std::sqrt (w * w + 6.0) / w / u;
    }

    designShelf (b);
}

void ScanningLoss::designShelf (double b) noexcept
{
    section.b3 = section.A3 = 0.0;

    // At b <= 1 the groove is fast enough to lose nothing, and asin (1 / sqrt (b)) has no value.
    if (! (b > 1.0 && std::isfinite (b)))
    {
        section.b0 = 1.0;
        section.b1 = section.b2 = section.A1 = section.A2 = 0.0;
        return;
    }

    const double c = std::sqrt (b);
    const double d = 2.0 * std::asin (1.0 / c);
    const auto shelf = highShelf (d / (2.0 * pi), 2.0 * std::sqrt (3.0) / std::sqrt ((b + 1.0) * c * d * d + 24.0), 1.0 / b);

    section.b0 = shelf.b0;
    section.b1 = shelf.b1;
    section.b2 = shelf.b2;
    section.A1 = shelf.A1;
    section.A2 = shelf.A2;
}

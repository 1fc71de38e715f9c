#include "gui/editor/feed/DiscStatistics.h"

#include <cmath>

namespace DiscStatistics
{
Nominal nominalFor (const CutSettings& settings) noexcept
{
    return { cutGrooveWidthMetres (settings), cutLandMetres (settings) };
}

namespace
{
    // The groove's half-width term as the model keeps it: negative, width = -2 x it. Halving
    // and doubling are exact, so it comes back from the record to the bit.
    double halfWidthOf (const CoarseRecord& r) noexcept
    {
        return r.width * -0.5;
    }

    // The inner edge of the groove, and its outer edge.
    double innerEdge (const CoarseRecord& r) noexcept
    {
        return r.centreRadius + halfWidthOf (r) + r.innerExcursion;
    }

    double outerEdge (const CoarseRecord& r) noexcept
    {
        return r.outerExcursion - halfWidthOf (r) + r.centreRadius;
    }
} // namespace

void build (const CoarsePlacementModel& model, int blocksPerRevolution, double nominalWidth, std::vector<CoarseRecord>& records, juce::AudioBuffer<float>& heatMap)
{
    const auto count = juce::jmax (0, model.getBlockCount());
    const auto k = juce::jmax (1, blocksPerRevolution);

    records.resize ((size_t) count);

    if (heatMap.getNumChannels() != numHeatChannels || heatMap.getNumSamples() != count)
        heatMap.setSize (numHeatChannels, count, false, false, true);

    heatMap.clear();

    auto* excursion = heatMap.getWritePointer (excursionHeat);
    auto* width = heatMap.getWritePointer (widthHeat);
    auto* velocity = heatMap.getWritePointer (velocityHeat);
    auto* land = heatMap.getWritePointer (landHeat);

    const auto w0 = (float) nominalWidth;
    const auto widthSpan = (float) widestWidth - w0;

    for (int i = 0; i < count; ++i)
    {
        const auto b = model.blockInside (i);
        auto& r = records[(size_t) i];
        r.centreRadius = b.radius;
        r.innerExcursion = b.lateralMinimum;
        r.outerExcursion = b.lateralMaximum;
        r.width = -2.0 * (b.halfWidth + b.verticalMinimum);
        r.velocity = b.velocity;

        excursion[i] = (float) (juce::jmax (std::abs (b.lateralMaximum), std::abs (b.lateralMinimum)) / excursionFullScale);
        width[i] = ((float) r.width - w0) / widthSpan;
        velocity[i] = (float) (2.0 * b.velocity);
    }

    // Past the blocks that fit, the groove is held at the inner radius, each revolution on the
    // one before: no land there.
    const auto fitting = juce::jlimit (0, count, model.getFittingCount());

    for (int i = 0; i < count; ++i)
    {
        auto& r = records[(size_t) i];

        if (i >= fitting)
            r.land = CoarseRecord::noLand;
        else if (i >= k)
            r.land = innerEdge (records[(size_t) (i - k)]) - outerEdge (r);
        else if (i + k < fitting)
            r.land = innerEdge (r) - outerEdge (records[(size_t) (i + k)]);
        else
            r.land = CoarseRecord::noLand;

        land[i] = (float) (r.land / landFullScale);
    }
}
} // namespace DiscStatistics

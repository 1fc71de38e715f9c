#include "processor/DiscReport.h"

#include "dsp/disc/CoarsePlacementModel.h"
#include "framework/parameters/DistanceUnits.h"
#include "processor/TimeText.h"

#include <cmath>

namespace
{
// Coarse blocks per second of programme.
constexpr double blocksPerSecond = 195.0;

// Between two tracks the lathe cuts a two-second gap.
constexpr double trackGapSeconds = 2.0;

// The imperial text takes its decimals from the metric ones.
struct Unit
{
    DistanceUnitType type;
    int metricDecimals;
};

constexpr Unit diameterUnit { DistanceUnitType::centimetres, 1 };
constexpr Unit grooveUnit { DistanceUnitType::micrometres, 0 };
constexpr Unit pitchUnit { DistanceUnitType::linesPerMillimetre, 1 };

juce::String distanceText (double x, const Unit& unit, bool imperial)
{
    return formatDistance (x, unit.type, unit.metricDecimals, imperial, true);
}

/** The metric text under the key, the imperial one under key + "_imp". */
void addDistancePair (DiscReport::SideReport& report, const juce::String& key, double x, const Unit& unit)
{
    report[key] = distanceText (x, unit, false);
    report[key + "_imp"] = distanceText (x, unit, true);
}

juce::String consumptionText (const CoarsePlacementModel& model)
{
    // A side without placed blocks has used nothing, whatever its unset final radius says. An
    // over-full side shows how much more than its band it needs, though its groove stops there.
    const auto count = model.getBlockCount();
    const auto outer = model.getOuterRadius();
    const auto band = model.getInnerRadius() - outer;
    const auto ratio = count > 0 ? 100.0 * (model.getPlacedFinalRadius() - outer) / band : 0.0;
    const auto text = juce::String (std::isfinite (ratio) ? ratio : 0.0, 1);
    return (text == "-0.0" ? juce::String ("0.0") : text) + "%";
}
} // namespace

DiscReport::SideReport DiscReport::buildSideReport (const SideData& side, const CoarsePlacementModel& model)
{
    SideReport report;
    const auto length = [] (double seconds)
    { return TimeText::formatMinutesSecondsMillis (seconds); };

    if (side.sidesOn)
        report["disc_side"] = juce::String::charToString ((juce::juce_wchar) ('A' + side.index));

    report["disc_speed"] = side.speedText;
    report["disc_diameter"] = side.diameterText;
    report["content_duration"] = length (side.endSeconds - side.startSeconds);
    report["estimated_consumption"] = consumptionText (model);
    report["markers_count"] = juce::String ((int) side.markers.size());

    double previous = -1.0;
    int number = 0;

    for (const auto t : side.markers)
    {
        const auto key = "marker_" + juce::String (++number);
        const auto block = std::floor (t * blocksPerSecond);

        if (block >= 0.0 && block < (double) model.getBlockCount())
        {
            const auto diameterCm = model.blockInside ((int64_t) block).radius * 2.0 * 100.0;
            addDistancePair (report, key, diameterCm, diameterUnit);
        }
        else
        {
            report[key] = {};
            report[key + "_imp"] = {};
        }

        report[key + "_time"] = length (t);
        report[key + "_length"] = length (previous < 0.0 ? t : t - previous - trackGapSeconds);
        previous = t;
    }

    if (! side.markers.empty())
        report["marker_last_length"] = length ((side.endSeconds - side.startSeconds) - previous - trackGapSeconds);

    const auto grooveWidth = cutGrooveWidthMetres (side.cut);

    if (isFixedPitch (side.cut))
    {
        addDistancePair (report, "fixed_pitch", fixedPitchLinesPerMm (side.cut), pitchUnit);
    }
    else
    {
        const auto land = cutLandMetres (side.cut);
        addDistancePair (report, "base_pitch", 1.0 / ((grooveWidth + land) * 1000.0), pitchUnit);
        addDistancePair (report, "land", land * 1.0e6, grooveUnit);
    }

    addDistancePair (report, "groove_width", grooveWidth * 1.0e6, grooveUnit);
    return report;
}

#pragma once

#include "processor/DiscReport.h"

#include <vector>

/** Side reports as the processor delivers them, made by hand. */
namespace ReportFixtures
{
/** A side with a letter (none for sides off), variable pitch and the given markers. */
inline DiscReport::SideReport side (const char* letter, int markers, bool fixedPitch = false)
{
    DiscReport::SideReport report {
        { "disc_speed", "33 1/3" },
        { "disc_diameter", "12 \"" },
        { "content_duration", "18:20.500" },
        { "estimated_consumption", "87.5%" },
        { "markers_count", juce::String (markers) },
        { "groove_width", juce::String::fromUTF8 ("65 \xce\xbcm") },
        { "groove_width_imp", "2.56 mil" },
    };

    if (letter != nullptr)
        report["disc_side"] = letter;

    if (fixedPitch)
    {
        report["fixed_pitch"] = "6.0 R/mm";
        report["fixed_pitch_imp"] = "1.52 LPIx100";
    }
    else
    {
        report["base_pitch"] = "12.9 R/mm";
        report["base_pitch_imp"] = "3.28 LPIx100";
        report["land"] = juce::String::fromUTF8 ("13 \xce\xbcm");
        report["land_imp"] = "0.51 mil";
    }

    for (int n = 1; n <= markers; ++n)
    {
        const auto key = "marker_" + juce::String (n);
        report[key + "_time"] = "0" + juce::String (n) + ":00.000";
        report[key + "_length"] = "00:5" + juce::String (n) + ".000";
    }

    if (markers > 0)
        report["marker_last_length"] = "03:48.000";

    return report;
}

/** Four sides: two discs of two sides each. */
inline std::vector<DiscReport::SideReport> fourSides()
{
    return { side ("A", 3), side ("B", 0, true), side ("C", 1), side ("D", 2) };
}
} // namespace ReportFixtures

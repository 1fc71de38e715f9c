#pragma once

#include "dsp/disc/MarkerSet.h"
#include "processor/CutSettings.h"

#include <juce_core/juce_core.h>

#include <map>

class CoarsePlacementModel;

/** The texts of the disc report, one map per side from key to ready-formatted value, so that
    the report writer only places texts. Lengths are "mm:ss.mmm"; distances carry their unit.
*/
namespace DiscReport
{
using SideReport = std::map<juce::String, juce::String>;

/** What a side's report is made of, copied out of the processor under its locks. */
struct SideData
{
    int index = 0;
    bool sidesOn = false; // only then does the report name the side's letter
    juce::String speedText, diameterText;
    double startSeconds = 0.0, endSeconds = 0.0;
    MarkerSet markers;
    CutSettings cut;
};

/** The model is a fresh one of the side, built from a copy of its statistics. */
SideReport buildSideReport (const SideData& side, const CoarsePlacementModel& model);
} // namespace DiscReport

#pragma once

#include "gui/inspection/microscope/CoarseRecord.h"
#include "processor/CoarseModelView.h"
#include "processor/CutSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

/** A side's placement model as the disc statistics and the microscope's disc model show it:
    one CoarseRecord per block, and per block four heat-map values that the waveform view
    colours by.
*/
namespace DiscStatistics
{
/** Coarse blocks per second of side time. */
constexpr double blocksPerSecond = 195.0;

/** The heat-map channels, in the order of the page's heat-map quantities. */
enum HeatChannel
{
    excursionHeat,
    widthHeat,
    velocityHeat,
    landHeat,
    numHeatChannels
};

/** Full scale of the excursion and land maps; the width map runs from the nominal width (0)
    to widestWidth (1). */
constexpr double excursionFullScale = 8.0e-5;
constexpr double widestWidth = 1.1e-4;
constexpr double landFullScale = 1.5e-4;

/** The groove the cut settings aim for: its width, and the land below which it warns. */
struct Nominal
{
    double width;
    double landThreshold;
};

Nominal nominalFor (const CutSettings&) noexcept;

/** Fills records and heatMap (resized to the model's block count; the heat map keeps its
    memory when it already has that size) from every block of the side. Land runs from the
    inner edge of the groove a revolution earlier to the outer edge of this one; the first
    revolution measures against the next, and blocks with neither get CoarseRecord::noLand, as
    do those past the model's fitting blocks.
*/
void build (const CoarsePlacementModel& model, int blocksPerRevolution, double nominalWidth, std::vector<CoarseRecord>& records, juce::AudioBuffer<float>& heatMap);

/** What a build depends on. A model never changes once made: the same one builds the same. */
struct Inputs
{
    std::shared_ptr<const CoarsePlacementModel> model;
    int blocksPerRevolution = 0;
    double nominalWidth = 0.0;

    bool operator== (const Inputs& other) const noexcept
    {
        return model == other.model && blocksPerRevolution == other.blocksPerRevolution && nominalWidth == other.nominalWidth;
    }

    bool operator!= (const Inputs& other) const noexcept { return ! operator== (other); }
};

/** One build's result, as the page shows it; without a model it is empty. */
struct Built
{
    Inputs inputs;
    std::vector<CoarseRecord> records;
    juce::AudioBuffer<float> heatMap;
};
} // namespace DiscStatistics

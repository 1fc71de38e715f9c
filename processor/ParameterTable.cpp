/*
 * Builds the parameter manager from a constant table: installParameters walks the rows in index
 * order, makeParameter turns each into an object of the class its kind calls for, and the manager
 * receives it at that index. createParameters adds the text properties, the preset slots and the
 * factory presets. The snap specs come later, through the controller, once the processor's base
 * holds the manager. A row's position is its index, so the rows and ParameterIndex must change
 * together.
 */
#include "processor/ParameterTable.h"

#include "BinaryData.h"
#include "framework/parameters/BooleanParameter.h"
#include "framework/parameters/DecibelParameter.h"
#include "framework/parameters/DiscreteParameter.h"
#include "framework/parameters/FrequencyParameter.h"
#include "framework/state/StrictXmlReader.h"

namespace
{
// Picks the class makeParameter constructs. A new kind needs its own case there, or it ends up as
// a base Parameter.
enum class Kind
{
    plain,
    boolean,
    discrete,
    decibel,
    frequency
};

// Filled by position, so the field order is part of the table's format. A row missing at the end
// would still compile, as a zeroed one with null texts; one too many would not.
struct Row
{
    Kind kind;
    const char* id;
    const char* name;
    const char* unit;
    // In the row's own unit: percent runs 0..100, and applyWear, for one, divides by 100 itself.
    double minimum, maximum, defaultValue;
    int decimals;
    // Choices split by bars, one for each whole value from minimum to maximum: five for the disc
    // speed's 0..4. Empty for the continuous kinds.
    const char* labels;
    juce::uint32 kindFlags;
};

constexpr auto onOff = "Off|On";
// Three labels for three values in both rows that use it, though one runs 1..3 and the other 0..2.
// The processor casts the value straight to each filter's Slope, so neither range can move without
// that enum.
constexpr auto slopes6To18 = "6 dB/Oct|12 dB/Oct|18 dB/Oct";
constexpr juce::uint32 rateDependent = Parameter::kindSampleRateDependent;

// In index order. The decibel and frequency kinds fix their own decimals and kind flags.
const std::array<Row, parameterCount> rows { {
    { Kind::boolean, "HostPlayHeadSync", "Host Playhead Sync", "", 0, 1, 1, 0, onOff, 0 },
    { Kind::plain, "HostPlayheadDiscPos", "Host Playhead Disc Pos", "%", 0, 100, 0, 2, "", 0 },
    { Kind::discrete, "DiscDiameterType", "Disc Diameter", "\"", 0, 2, 2, 0, "7|10|12", 0 },
    { Kind::discrete, "DiscSpeedRPM", "DiscSpeed", "RPM", 0, 4, 0, 0, "33 1/3|45|16 2/3|22.5|78", rateDependent },
    { Kind::discrete, "GrooveWidthPreset", "Groove Width", "", 0, 1, 0, 0, "Normal|Deep", 0 },
    { Kind::discrete, "PitchModePreset", "Pitch Mode", "", 0, 1, 0, 0, "Variable Pitch|Fixed Pitch", 0 },
    { Kind::boolean, "ProcessorActive", "Preprocessors Active", "", 0, 1, 1, 0, onOff, 0 },
    { Kind::boolean, "EllipticalHPActive", "EE Active", "", 0, 1, 0, 0, onOff, 0 },
    { Kind::frequency, "EllipticalHPFreq", "EE Freq", "Hz", 40, 500, 100, 1, "", rateDependent },
    { Kind::discrete, "EllipticalHPSlope", "EE Slope", "", 1, 3, 2, 0, slopes6To18, 0 },
    { Kind::boolean, "ExcursionHPActive", "HP Active", "", 0, 1, 0, 0, onOff, 0 },
    { Kind::plain, "HPFreq", "HP Freq", "Hz", 15, 90, 30, 0, "", rateDependent },
    { Kind::discrete, "HPSlope", "HP Slope", "", 0, 2, 1, 0, "12 dB/Oct|18 dB/Oct|24 dB/Oct", 0 },
    { Kind::boolean, "VelocityLPActive", "LP Active", "", 0, 1, 0, 0, onOff, 0 },
    { Kind::frequency, "VelocityLPFreq", "LP Freq", "Hz", 10000, 35000, 17000, 1, "", rateDependent },
    { Kind::discrete, "VelocityLPSlope", "LP Slope", "", 0, 2, 2, 0, slopes6To18, 0 },
    { Kind::decibel, "InputTrim", "Input Trim", "dB", -24, 0, 0, 1, "", 0 },
    { Kind::boolean, "LatheActive", "Lathe Active", "", 0, 1, 1, 0, onOff, 0 },
    { Kind::decibel, "LatheGain", "Lathe Gain", "dB", -12, 12, 0, 1, "", 0 },
    { Kind::plain, "LatheWidth", "Lathe Width", "%", 0, 200, 100, 1, "", 0 },
    { Kind::discrete, "LatheMeterPitchType", "Meter Pitch", "", 0, 1, 0, 0, "Lines|Distance", 0 },
    { Kind::discrete, "PickupType", "Pickup Type", "", 0, 4, 0, 0, "Lathe: Input|Lathe: Feedbk|Pickup: Hifi|Pickup: Club|Pickup: Midfi", rateDependent },
    { Kind::boolean, "PickupDelta", "Pickup Delta", "", 0, 1, 0, 0, onOff, 0 },
    { Kind::boolean, "PickupWearActive", "Wear Active", "", 0, 1, 1, 0, onOff, 0 },
    { Kind::plain, "PickupWearAmount", "Wear Amount", "%", 0, 100, 10, 0, "", 0 },
    { Kind::boolean, "PickupDustActive", "Dust Active", "", 0, 1, 1, 0, onOff, 0 },
    { Kind::decibel, "PickupDustLevel", "Dust Level", "dB", -20, 20, 0, 1, "", 0 },
    { Kind::plain, "PickupCrackleAmount", "Crackle Amount", "%", 0, 100, 10, 0, "", 0 },
    { Kind::plain, "PickupClicksAmount", "Clicks Amount", "%", 0, 100, 10, 0, "", 0 },
    { Kind::boolean, "PickupNoiseActive", "Noise Active", "", 0, 1, 1, 0, onOff, 0 },
    { Kind::decibel, "PickupNoiseLevel", "Noise Level", "dB", -20, 20, 0, 1, "", 0 },
    { Kind::discrete, "PickupRIAADecode", "RIAA Decoder", "", 0, 2, 0, 0, "Normal|Placement|Velocity", 0 },
    { Kind::boolean, "PickupTrackingAngleAuto", "Auto Tracking Angle", "", 0, 1, 1, 0, onOff, 0 },
    { Kind::plain, "PickupTrackingAngleValue", "Manual Tracking Angle", "deg.", -6, 6, 0, 1, "", 0 },
    { Kind::boolean, "PickupDefectActive", "Defects Active", "", 0, 1, 1, 0, onOff, 0 },
    { Kind::plain, "LacquerUnevenness", "Lacquer Unevenness", "%", 0, 100, 0, 1, "", 0 },
    { Kind::discrete, "ImperialDistances", "Imperial Distances", "", 0, 1, 0, 0, "Metric|Imperial", Parameter::kindMeta },
    { Kind::discrete, "CircuitBreaker", "Virtual Circuit Breaker", "", 0, 2, 0, 0, "Off|Indication|Action", 0 },
    { Kind::discrete, "Quality", "Quality", "", 0, 1, 1, 0, "Eco|Precise", Parameter::kindKeepOnPresetLoad },
    { Kind::boolean, "Bypass", "Bypass", "", 0, 1, 0, 0, onOff, Parameter::kindNoUndoHistory },
    { Kind::boolean, "AutomatedPlayhead", "Automated Playhead", "", 0, 1, 0, 0, onOff, 0 },
    { Kind::plain, "AutomatedPlayheadPosition", "Automated Position", "30 min.", 0, 1, 0, 6, "", Parameter::kindNotSaved },
    { Kind::boolean, "MasterBypass", "MasterBypass", "", 0, 1, 0, 0, onOff, Parameter::kindHostBypass | Parameter::kindNotSaved | Parameter::kindNoUndoHistory },
} };

std::unique_ptr<Parameter> makeParameter (const Row& row)
{
    switch (row.kind)
    {
        case Kind::boolean:
            // The range is not passed on. A default of 1 passes the 0.5 test and means on, 0 means
            // off.
            return std::make_unique<BooleanParameter> (row.id, row.name, row.unit, row.defaultValue >= 0.5, row.labels, row.kindFlags);
        case Kind::discrete:
            // The casts drop any fraction, so a discrete row's range and default must be whole
            // numbers.
            return std::make_unique<DiscreteParameter> (row.id, row.name, row.unit, (int) row.minimum, (int) row.maximum, (int) row.defaultValue, row.labels, row.kindFlags);
        case Kind::decibel:
            return std::make_unique<DecibelParameter> (row.id, row.name, row.unit, row.minimum, row.maximum, row.defaultValue, row.decimals, row.labels, row.kindFlags);
        case Kind::frequency:
            // Takes no unit argument: the row's "Hz" is not handed on.
            return std::make_unique<FrequencyParameter> (row.id, row.name, row.minimum, row.maximum, row.defaultValue, row.decimals, row.labels, row.kindFlags);
        case Kind::plain:
            break;
    }

    // HPFreq comes here too: it is in Hz but of the plain kind, so its unit text is passed.
    return std::make_unique<Parameter> (row.id, row.name, row.unit, row.minimum, row.maximum, row.defaultValue, row.decimals, row.labels, row.kindFlags);
}
} // namespace

// Each row names its index, so the order need not follow ParameterIndex. The count stands here and
// in the header; with a row fewer, the last entry would be index 0 with a null spec.
const std::array<DefaultSnapSpec, 12> defaultSnapSpecs { {
    { hpFreqIndex, "15,30,40,50,60,70,80,90" },
    { ellipticalHPFreqIndex, "40,60,80,120,160,240,320" },
    { velocityLPFreqIndex, ":::1000L" },
    { latheGainIndex, ":::0.5" },
    { inputTrimIndex, ":::0.5" },
    { latheWidthIndex, ":::5" },
    { hostPlayheadDiscPosIndex, ":::5" },
    { pickupDustLevelIndex, ":::1" },
    { pickupCrackleAmountIndex, ":::5" },
    { pickupClicksAmountIndex, ":::5" },
    { pickupWearAmountIndex, ":::5" },
    { pickupNoiseLevelIndex, ":::1" },
} };

void installParameters (ParamManager& manager)
{
    for (int index = 0; index < parameterCount; ++index)
        manager.setParameter (index, makeParameter (rows[(size_t) index]));
}

std::unique_ptr<ParamManager> createParameters()
{
    auto manager = std::make_unique<ParamManager> (parameterCount, presetSlotCount, userPresetSlotCount);
    installParameters (*manager);

    // The side range texts of 0 s and 1 s; no markers.
    manager->setProperty ("project_begin_time_sec", "0:00:00.000");
    // One second rather than an empty span: at 48000 Hz spanInSamples makes it samples 0 to 48000.
    // The processor's constructor copies the properties into its first side, so they are set
    // before the manager is handed over.
    manager->setProperty ("project_end_time_sec", "0:00:01.000");
    manager->setProperty ("markers", {});

    // Comes after the parameters and properties are in and before the factory presets are loaded;
    // keep this order.
    manager->initPresetSlots();
    loadEmbeddedFactoryPresets (*manager);
    return manager;
}

void loadEmbeddedFactoryPresets (ParamManager& manager)
{
    // Without an element the bank keeps what it had, and the caller is not told.
    if (const auto presets = StrictXmlReader::read (BinaryData::presets_xml, (size_t) BinaryData::presets_xmlSize, (size_t) BinaryData::presets_xmlSize).element)
        manager.loadFactoryPresets (*presets);
}

void loadDefaultSnapSpecs (ParamController& controller)
{
    for (const auto& [index, spec] : defaultSnapSpecs)
        controller.loadSnapSpec (index, spec);
}

/*
 * Holds the expected parameter table as plain data and checks nothing itself. A row's position is
 * the index of its parameter, and the row gives the identity, range, step count, default and flags
 * that a test compares with what the code reports. Texts and numbers are written out here instead
 * of being read from the parameter code, so a change over there shows up as a mismatch. The flags
 * are the exception: they come from Parameter, so a renumbered flag bit changes both sides
 * together. The row count follows from the table.
 */
#pragma once

#include "framework/parameters/Parameter.h"

#include <iterator>

/** The product's parameters as a user and a host meet them, in index order. The parameter
    table's own test and the test across the format boundary both check against this list.
*/
namespace ExpectedParameters
{
/** The step count of a continuous parameter, as the parameter itself reports it. */
constexpr int continuous = 0;

// Rows are filled by position, so the field order is part of the table. A field added in the
// middle shifts every value after it, and swapped neighbours of the same type, such as id and
// name, still compile.
struct Row
{
    const char* id;
    const char* name;
    const char* unit;
    // In a stepped row the values are the whole numbers from minimum to maximum, so steps equals
    // maximum - minimum + 1: EllipticalHPSlope runs from 1 to 3 and has 3 steps.
    double minimum, maximum;
    int steps; // continuous, or the number of values
    double defaultValue;
    // For a stepped row this is the label at position defaultValue - minimum: EllipticalHPSlope
    // has default 2 and minimum 1, so it is label 1, "12 dB/Oct". For a continuous row it is the
    // number without its unit, and the count of decimals is part of the expectation: "30" and
    // "0.0" are different formats.
    const char* defaultText;
    // Bits joined with |, so one row can carry several, as MasterBypass does.
    juce::uint32 kindFlags;
    // Separated by '|', the label of the lowest value first, with as many labels as steps; empty
    // for a continuous row.
    const char* labels;
};

constexpr juce::uint32 none = 0;
constexpr juce::uint32 rateDependent = Parameter::kindSampleRateDependent;
constexpr juce::uint32 keepOnPresetLoad = Parameter::kindKeepOnPresetLoad;
constexpr juce::uint32 meta = Parameter::kindMeta;
constexpr juce::uint32 noUndoHistory = Parameter::kindNoUndoHistory;
constexpr juce::uint32 notSaved = Parameter::kindNotSaved;
constexpr juce::uint32 hostBypass = Parameter::kindHostBypass;

// Order matters: a row inserted or moved shifts the index of those after it. DiscSpeedRPM, the
// fourth row, is index 3.
inline const Row rows[] = {
    { "HostPlayHeadSync", "Host Playhead Sync", "", 0, 1, 2, 1, "On", none, "Off|On" },
    { "HostPlayheadDiscPos", "Host Playhead Disc Pos", "%", 0, 100, continuous, 0, "0.00", none, "" },
    { "DiscDiameterType", "Disc Diameter", "\"", 0, 2, 3, 2, "12", none, "7|10|12" },
    { "DiscSpeedRPM", "DiscSpeed", "RPM", 0, 4, 5, 0, "33 1/3", rateDependent, "33 1/3|45|16 2/3|22.5|78" },
    { "GrooveWidthPreset", "Groove Width", "", 0, 1, 2, 0, "Normal", none, "Normal|Deep" },
    { "PitchModePreset", "Pitch Mode", "", 0, 1, 2, 0, "Variable Pitch", none, "Variable Pitch|Fixed Pitch" },
    { "ProcessorActive", "Preprocessors Active", "", 0, 1, 2, 1, "On", none, "Off|On" },
    { "EllipticalHPActive", "EE Active", "", 0, 1, 2, 0, "Off", none, "Off|On" },
    { "EllipticalHPFreq", "EE Freq", "Hz", 40, 500, continuous, 100, "100", rateDependent, "" },
    { "EllipticalHPSlope", "EE Slope", "", 1, 3, 3, 2, "12 dB/Oct", none, "6 dB/Oct|12 dB/Oct|18 dB/Oct" },
    { "ExcursionHPActive", "HP Active", "", 0, 1, 2, 0, "Off", none, "Off|On" },
    { "HPFreq", "HP Freq", "Hz", 15, 90, continuous, 30, "30", rateDependent, "" },
    { "HPSlope", "HP Slope", "", 0, 2, 3, 1, "18 dB/Oct", none, "12 dB/Oct|18 dB/Oct|24 dB/Oct" },
    { "VelocityLPActive", "LP Active", "", 0, 1, 2, 0, "Off", none, "Off|On" },
    { "VelocityLPFreq", "LP Freq", "Hz", 10000, 35000, continuous, 17000, "17000", rateDependent, "" },
    { "VelocityLPSlope", "LP Slope", "", 0, 2, 3, 2, "18 dB/Oct", none, "6 dB/Oct|12 dB/Oct|18 dB/Oct" },
    { "InputTrim", "Input Trim", "dB", -24, 0, continuous, 0, "0.0", none, "" },
    { "LatheActive", "Lathe Active", "", 0, 1, 2, 1, "On", none, "Off|On" },
    { "LatheGain", "Lathe Gain", "dB", -12, 12, continuous, 0, "0.0", none, "" },
    { "LatheWidth", "Lathe Width", "%", 0, 200, continuous, 100, "100.0", none, "" },
    { "LatheMeterPitchType", "Meter Pitch", "", 0, 1, 2, 0, "Lines", none, "Lines|Distance" },
    { "PickupType", "Pickup Type", "", 0, 4, 5, 0, "Lathe: Input", rateDependent, "Lathe: Input|Lathe: Feedbk|Pickup: Hifi|Pickup: Club|Pickup: Midfi" },
    { "PickupDelta", "Pickup Delta", "", 0, 1, 2, 0, "Off", none, "Off|On" },
    { "PickupWearActive", "Wear Active", "", 0, 1, 2, 1, "On", none, "Off|On" },
    { "PickupWearAmount", "Wear Amount", "%", 0, 100, continuous, 10, "10", none, "" },
    { "PickupDustActive", "Dust Active", "", 0, 1, 2, 1, "On", none, "Off|On" },
    { "PickupDustLevel", "Dust Level", "dB", -20, 20, continuous, 0, "0.0", none, "" },
    { "PickupCrackleAmount", "Crackle Amount", "%", 0, 100, continuous, 10, "10", none, "" },
    { "PickupClicksAmount", "Clicks Amount", "%", 0, 100, continuous, 10, "10", none, "" },
    { "PickupNoiseActive", "Noise Active", "", 0, 1, 2, 1, "On", none, "Off|On" },
    { "PickupNoiseLevel", "Noise Level", "dB", -20, 20, continuous, 0, "0.0", none, "" },
    { "PickupRIAADecode", "RIAA Decoder", "", 0, 2, 3, 0, "Normal", none, "Normal|Placement|Velocity" },
    { "PickupTrackingAngleAuto", "Auto Tracking Angle", "", 0, 1, 2, 1, "On", none, "Off|On" },
    { "PickupTrackingAngleValue", "Manual Tracking Angle", "deg.", -6, 6, continuous, 0, "0.0", none, "" },
    { "PickupDefectActive", "Defects Active", "", 0, 1, 2, 1, "On", none, "Off|On" },
    { "LacquerUnevenness", "Lacquer Unevenness", "%", 0, 100, continuous, 0, "0.0", none, "" },
    { "ImperialDistances", "Imperial Distances", "", 0, 1, 2, 0, "Metric", meta, "Metric|Imperial" },
    { "CircuitBreaker", "Virtual Circuit Breaker", "", 0, 2, 3, 0, "Off", none, "Off|Indication|Action" },
    { "Quality", "Quality", "", 0, 1, 2, 1, "Precise", keepOnPresetLoad, "Eco|Precise" },
    { "Bypass", "Bypass", "", 0, 1, 2, 0, "Off", noUndoHistory, "Off|On" },
    { "AutomatedPlayhead", "Automated Playhead", "", 0, 1, 2, 0, "Off", none, "Off|On" },
    { "AutomatedPlayheadPosition", "Automated Position", "30 min.", 0, 1, continuous, 0, "0.000000", notSaved, "" },
    { "MasterBypass", "MasterBypass", "", 0, 1, 2, 0, "Off", hostBypass | notSaved | noUndoHistory, "Off|On" },
};

// Taken from the array's type, so it is a compile-time constant although the rows are not, and it
// follows when rows are added. The cast makes it fit signed indices.
constexpr int count = (int) std::size (rows);
} // namespace ExpectedParameters

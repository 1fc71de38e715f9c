#include "BinaryData.h"
#include "common/TemporaryHome.h"
#include "framework/settings/SettingsStore.h"
#include "processor/ParameterTable.h"

#include <gtest/gtest.h>

namespace
{
std::unique_ptr<ParamManager> makeBareTable()
{
    auto manager = std::make_unique<ParamManager> (parameterCount, presetSlotCount, userPresetSlotCount);
    installParameters (*manager);
    return manager;
}

std::unique_ptr<juce::XmlElement> parsePresetResource()
{
    return juce::parseXML (juce::String::fromUTF8 (BinaryData::presets_xml, BinaryData::presets_xmlSize));
}
} // namespace

TEST (ParameterTable, EveryParameterAsListed)
{
    const struct
    {
        int index;
        const char* id;
        const char* name;
        const char* unit;
        double minimum, maximum;
        int steps;
        double defaultValue;
        const char* defaultText;
        juce::uint32 kindFlags;
        const char* labels;
    } rows[] {
        { 0, "HostPlayHeadSync", "Host Playhead Sync", "", 0, 1, 2, 1, "On", 0, "Off|On" },
        { 1, "HostPlayheadDiscPos", "Host Playhead Disc Pos", "%", 0, 100, 0, 0, "0.00", 0, "" },
        { 2, "DiscDiameterType", "Disc Diameter", "\"", 0, 2, 3, 2, "12", 0, "7|10|12" },
        { 3, "DiscSpeedRPM", "DiscSpeed", "RPM", 0, 4, 5, 0, "33 1/3", 0x8, "33 1/3|45|16 2/3|22.5|78" },
        { 4, "GrooveWidthPreset", "Groove Width", "", 0, 1, 2, 0, "Normal", 0, "Normal|Deep" },
        { 5, "PitchModePreset", "Pitch Mode", "", 0, 1, 2, 0, "Variable Pitch", 0, "Variable Pitch|Fixed Pitch" },
        { 6, "ProcessorActive", "Preprocessors Active", "", 0, 1, 2, 1, "On", 0, "Off|On" },
        { 7, "EllipticalHPActive", "EE Active", "", 0, 1, 2, 0, "Off", 0, "Off|On" },
        { 8, "EllipticalHPFreq", "EE Freq", "Hz", 40, 500, 0, 100, "100", 0x8, "" },
        { 9, "EllipticalHPSlope", "EE Slope", "", 1, 3, 3, 2, "12 dB/Oct", 0, "6 dB/Oct|12 dB/Oct|18 dB/Oct" },
        { 10, "ExcursionHPActive", "HP Active", "", 0, 1, 2, 0, "Off", 0, "Off|On" },
        { 11, "HPFreq", "HP Freq", "Hz", 15, 90, 0, 30, "30", 0x8, "" },
        { 12, "HPSlope", "HP Slope", "", 0, 2, 3, 1, "18 dB/Oct", 0, "12 dB/Oct|18 dB/Oct|24 dB/Oct" },
        { 13, "VelocityLPActive", "LP Active", "", 0, 1, 2, 0, "Off", 0, "Off|On" },
        { 14, "VelocityLPFreq", "LP Freq", "Hz", 10000, 35000, 0, 17000, "17000", 0x8, "" },
        { 15, "VelocityLPSlope", "LP Slope", "", 0, 2, 3, 2, "18 dB/Oct", 0, "6 dB/Oct|12 dB/Oct|18 dB/Oct" },
        { 16, "InputTrim", "Input Trim", "dB", -24, 0, 0, 0, "0.0", 0, "" },
        { 17, "LatheActive", "Lathe Active", "", 0, 1, 2, 1, "On", 0, "Off|On" },
        { 18, "LatheGain", "Lathe Gain", "dB", -12, 12, 0, 0, "0.0", 0, "" },
        { 19, "LatheWidth", "Lathe Width", "%", 0, 200, 0, 100, "100.0", 0, "" },
        { 20, "LatheMeterPitchType", "Meter Pitch", "", 0, 1, 2, 0, "Lines", 0, "Lines|Distance" },
        { 21, "PickupType", "Pickup Type", "", 0, 4, 5, 0, "Lathe: Input", 0x8, "Lathe: Input|Lathe: Feedbk|Pickup: Hifi|Pickup: Club|Pickup: Midfi" },
        { 22, "PickupDelta", "Pickup Delta", "", 0, 1, 2, 0, "Off", 0, "Off|On" },
        { 23, "PickupWearActive", "Wear Active", "", 0, 1, 2, 1, "On", 0, "Off|On" },
        { 24, "PickupWearAmount", "Wear Amount", "%", 0, 100, 0, 10, "10", 0, "" },
        { 25, "PickupDustActive", "Dust Active", "", 0, 1, 2, 1, "On", 0, "Off|On" },
        { 26, "PickupDustLevel", "Dust Level", "dB", -20, 20, 0, 0, "0.0", 0, "" },
        { 27, "PickupCrackleAmount", "Crackle Amount", "%", 0, 100, 0, 10, "10", 0, "" },
        { 28, "PickupClicksAmount", "Clicks Amount", "%", 0, 100, 0, 10, "10", 0, "" },
        { 29, "PickupNoiseActive", "Noise Active", "", 0, 1, 2, 1, "On", 0, "Off|On" },
        { 30, "PickupNoiseLevel", "Noise Level", "dB", -20, 20, 0, 0, "0.0", 0, "" },
        { 31, "PickupRIAADecode", "RIAA Decoder", "", 0, 2, 3, 0, "Normal", 0, "Normal|Placement|Velocity" },
        { 32, "PickupTrackingAngleAuto", "Auto Tracking Angle", "", 0, 1, 2, 1, "On", 0, "Off|On" },
        { 33, "PickupTrackingAngleValue", "Manual Tracking Angle", "deg.", -6, 6, 0, 0, "0.0", 0, "" },
        { 34, "PickupDefectActive", "Defects Active", "", 0, 1, 2, 1, "On", 0, "Off|On" },
        { 35, "LacquerUnevenness", "Lacquer Unevenness", "%", 0, 100, 0, 0, "0.0", 0, "" },
        { 36, "ImperialDistances", "Imperial Distances", "", 0, 1, 2, 0, "Metric", 0x200, "Metric|Imperial" },
        { 37, "CircuitBreaker", "Virtual Circuit Breaker", "", 0, 2, 3, 0, "Off", 0, "Off|Indication|Action" },
        { 38, "Quality", "Quality", "", 0, 1, 2, 1, "Precise", 0x100, "Eco|Precise" },
        { 39, "Bypass", "Bypass", "", 0, 1, 2, 0, "Off", 0x10, "Off|On" },
        { 40, "AutomatedPlayhead", "Automated Playhead", "", 0, 1, 2, 0, "Off", 0, "Off|On" },
        { 41, "AutomatedPlayheadPosition", "Automated Position", "30 min.", 0, 1, 0, 0, "0.000000", 0x400, "" },
        { 42, "MasterBypass", "MasterBypass", "", 0, 1, 2, 0, "Off", 0x1410, "Off|On" },
    };

    const auto manager = makeBareTable();
    ASSERT_EQ (manager->getNumParameters(), (int) std::size (rows));

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.id);
        const auto& parameter = manager->getParameter (row.index);
        EXPECT_EQ (parameter.getID(), row.id);
        EXPECT_EQ (parameter.getName(), row.name);
        EXPECT_EQ (parameter.getUnit(), row.unit);
        EXPECT_EQ (parameter.getMinimum(), row.minimum);
        EXPECT_EQ (parameter.getMaximum(), row.maximum);
        EXPECT_EQ (parameter.getNumSteps(), row.steps);
        EXPECT_EQ (parameter.getDefaultValue(), row.defaultValue);
        EXPECT_EQ (parameter.getValue(), row.defaultValue);
        EXPECT_EQ (parameter.getCurrentValueText(), row.defaultText);
        EXPECT_EQ (parameter.getKindFlags(), row.kindFlags);
        EXPECT_EQ (parameter.getLabels().joinIntoString ("|"), row.labels);
    }
}

TEST (ParameterTable, PerSideParametersInTheOrderSidesStoreThem)
{
    const std::array<int, 15> stored { 2, 3, 4, 5, 18, 19, 10, 11, 12, 7, 8, 9, 13, 14, 15 };
    EXPECT_EQ (perSideParameterIndices, stored);
}

TEST (ParameterTable, BuiltManagerHoldsPropertiesAndNamedSlots)
{
    const auto manager = createParameters();

    EXPECT_EQ (manager->getProperties(), (PropertyMap { { "markers", "" }, { "project_begin_time_sec", "0:00:00.000" }, { "project_end_time_sec", "0:00:01.000" } }));
    EXPECT_EQ (manager->getNumPresets(), 28);
    EXPECT_EQ (manager->getFactoryPresetCount(), 8);
    EXPECT_EQ (manager->getPresetName (8), "USER001");
    EXPECT_EQ (manager->getPresetName (27), "USER020");
    EXPECT_FALSE (manager->isSelectable (8));
    EXPECT_EQ (manager->getCurrentPreset(), 0);
    EXPECT_FALSE (manager->isCurrentPresetModified());
    EXPECT_TRUE (manager->matchesInactiveSnapshot());
}

TEST (ParameterTable, PresetResourceIsFoundByItsExactName)
{
    int size = -1;
    const auto* data = BinaryData::getNamedResource ("presets_xml", size);
    ASSERT_NE (data, nullptr);
    EXPECT_EQ (size, 8201); // CR LF line ends throughout
    EXPECT_TRUE (juce::String::fromUTF8 (data, size).startsWith ("<presets>\r\n"));

    EXPECT_EQ (BinaryData::getNamedResource ("Presets_xml", size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST (ParameterTable, FactoryPresetsLoadTheValuesTheirTextHolds)
{
    const juce::StringArray names { "Default",
                                    "01 Hot 12\" 45rpm Maxi <9min",
                                    "02 Hot 12\" 33rpm Maxi <14min",
                                    "03 Nice 7\" 45rpm <4:30 min",
                                    "04 Punk 7\" 33rpm <6min",
                                    "05 Pop 12\" LP 33rpm <20min",
                                    "06 Super HiFi 12\" 45rpm <14min",
                                    "07 Classic 12\" 33rpm <18min" };
    const auto xml = parsePresetResource();
    ASSERT_NE (xml, nullptr);
    ASSERT_EQ (xml->getNumChildElements(), 8);

    for (int slot = 0; slot < 8; ++slot)
    {
        SCOPED_TRACE (slot);
        auto manager = createParameters();
        const auto& values = *xml->getChildElement (slot)->getChildByName ("QuendrelLabs");
        EXPECT_EQ (manager->getPresetName (slot), names[slot]);
        EXPECT_EQ (values.getBoolAttribute ("_Partial_"), slot > 0);

        // Away from the slot (loading the current slot would reapply its edits), and every
        // parameter off its preset value, so that one left unapplied shows.
        manager->loadPreset (slot == 0 ? 1 : 0, true);

        for (int i = 0; i < parameterCount; ++i)
        {
            auto& parameter = manager->getParameter (i);
            parameter.setValue (parameter.getValue() > parameter.getMinimum() ? parameter.getMinimum() : parameter.getMaximum(), false);
        }

        const auto before = [&]
        {
            std::vector<double> v;
            for (int i = 0; i < parameterCount; ++i)
                v.push_back (manager->getParameter (i).getValue());
            return v;
        }();

        manager->loadPreset (slot, true);

        for (int i = 0; i < parameterCount; ++i)
        {
            const auto& parameter = manager->getParameter (i);
            const auto& id = parameter.getID();
            SCOPED_TRACE (id);

            if (values.hasAttribute (id) && i != qualityIndex)
            {
                EXPECT_EQ (parameter.getCurrentValueText(), values.getStringAttribute (id));
            }
            else if (slot > 0 || i == qualityIndex)
            {
                EXPECT_EQ (parameter.getValue(), before[(size_t) i]) << "left alone";
            }
        }

        const juce::StringArray neverStored { "AutomatedPlayheadPosition", "MasterBypass" };
        const juce::StringArray leftOutOfPartials { "HostPlayHeadSync", "HostPlayheadDiscPos", "CircuitBreaker" };

        for (const auto& id : neverStored)
            EXPECT_FALSE (values.hasAttribute (id)) << id;

        for (const auto& id : leftOutOfPartials)
            EXPECT_EQ (values.hasAttribute (id), slot == 0) << id;
    }
}

TEST (ParameterTable, DefaultSlotDiffersFromTheParameterDefaultsAsItsTextSays)
{
    const auto table = makeBareTable();
    const auto manager = createParameters();

    std::vector<int> differing;

    for (int i = 0; i < parameterCount; ++i)
    {
        const auto slotValue = manager->getSlot (0).getValue (i);

        if (slotValue != table->getParameter (i).getDefaultValue())
            differing.push_back (i);

        EXPECT_EQ (manager->getParameter (i).getValue(), slotValue) << i;
        EXPECT_EQ (manager->getParameter (i).getDefaultValue(), slotValue) << i;
    }

    EXPECT_EQ (differing, (std::vector<int> { processorActiveIndex, ellipticalHPSlopeIndex, inputTrimIndex, pickupDustActiveIndex, pickupNoiseActiveIndex, circuitBreakerIndex }));
    EXPECT_EQ (manager->getParameter (inputTrimIndex).getValue(), -6.0);
    EXPECT_EQ (manager->getParameter (circuitBreakerIndex).getCurrentValueText(), "Action");
    EXPECT_EQ (manager->getParameter (ellipticalHPSlopeIndex).getCurrentValueText(), "18 dB/Oct");
}

TEST (ParameterTable, SnapSpecsFromTheSettingsFileOverrideTheDefaults)
{
    TemporaryHome home;
    SettingsStore::release();

    // A list, a negative step and a text without one readable value.
    ASSERT_TRUE (home.getMakerFolder().createDirectory());
    ASSERT_TRUE (home.getMakerFolder().getChildFile ("QVN Corvanta KVO.conf").replaceWithText (R"(<?xml version="1.0" encoding="UTF-8"?>)"
                                                                                               "\r\n<QuendrelLabs>\r\n  <snap HPFreq=\"20,45\" LatheGain=\":::-1\" VelocityLPFreq=\"fast\"/>\r\n</QuendrelLabs>\r\n"));

    ParamController controller (createParameters(), "QVN Corvanta KVO.conf");
    loadDefaultSnapSpecs (controller);

    const struct
    {
        int index;
        std::vector<double> first;
        int count;
    } cases[] {
        { hpFreqIndex, { 15, 20, 45, 90 }, 4 },
        { ellipticalHPFreqIndex, { 40, 60, 80, 120, 160, 240, 320, 500 }, 8 },
        { latheGainIndex, { -12, -11.5, -11 }, 49 },
        { velocityLPFreqIndex, { 10000, 11000, 12000 }, 26 },
        { latheWidthIndex, { 0, 5, 10 }, 41 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        const auto& points = controller.getParameter (c.index).getSnapPoints();
        ASSERT_EQ (points.size(), c.count);

        for (size_t i = 0; i < c.first.size(); ++i)
            EXPECT_NEAR (points[(int) i], c.first[i], 1.0e-4);
    }

    SettingsStore::release();
}

TEST (ParameterTable, AFactoryPresetJustSelectedIsNotModified)
{
    TemporaryHome home;
    SettingsStore::release();
    ParamController controller (createParameters(), "QVN Corvanta KVO.conf");

    // Neither the quality nor the host's bypass belongs to a preset.
    controller.setParameterFromEditor (qualityIndex, 0.0f);
    controller.setParameterFromEditor (masterBypassIndex, 1.0f);

    for (int slot = 0; slot < 8; ++slot)
    {
        SCOPED_TRACE (slot);
        controller.selectPreset (slot);
        EXPECT_FALSE (controller.isPresetModified());

        // Partial presets leave the side range alone: it does not make them differ either.
        controller.setProperty ("project_end_time_sec", "0:00:0" + juce::String (slot + 2) + ".000");
        controller.selectPreset (slot);
        EXPECT_EQ (controller.isPresetModified(), slot == 0);

        controller.setParameterFromEditor (latheGainIndex, 0.1f);
        controller.selectPreset (slot);
        EXPECT_TRUE (controller.isPresetModified());
        controller.resetCurrentPreset();
        EXPECT_FALSE (controller.isPresetModified());
    }

    SettingsStore::release();
}

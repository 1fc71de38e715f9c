/*
 * Compares the parameter table, the preset resource and the snap settings with values written down
 * here, so that an unintended change to any of them shows. Two kinds of manager are used: a bare
 * one with the parameters just installed, and the one from createParameters, which has its presets
 * and takes its values and defaults from the first slot. The tests with a controller also work on
 * a temporary home and release the SettingsStore before and after, since that store is shared and
 * could carry settings from one test into another.
 */
#include "BinaryData.h"
#include "common/ExpectedParameters.h"
#include "common/TemporaryHome.h"
#include "framework/settings/SettingsStore.h"
#include "processor/ParameterTable.h"

#include <gtest/gtest.h>

namespace
{
// Installs the parameters and loads no presets, so defaults and values are those of the table
// itself.
std::unique_ptr<ParamManager> makeBareTable()
{
    auto manager = std::make_unique<ParamManager> (parameterCount, presetSlotCount, userPresetSlotCount);
    installParameters (*manager);
    return manager;
}

// Parsed anew for each call and owned by the caller; references to its elements last as long as
// the returned document. The result is null if the text is not well formed.
std::unique_ptr<juce::XmlElement> parsePresetResource()
{
    return juce::parseXML (juce::String::fromUTF8 (BinaryData::presets_xml, BinaryData::presets_xmlSize));
}
} // namespace

TEST (ParameterTable, EveryParameterAsListed)
{
    const auto manager = makeBareTable();
    // Ends the test on a mismatch, because the loop below indexes both lists with the same
    // counter.
    ASSERT_EQ (manager->getNumParameters(), ExpectedParameters::count);

    for (int index = 0; index < ExpectedParameters::count; ++index)
    {
        const auto& row = ExpectedParameters::rows[index];
        SCOPED_TRACE (row.id);
        const auto& parameter = manager->getParameter (index);
        EXPECT_EQ (parameter.getID(), row.id);
        EXPECT_EQ (parameter.getName(), row.name);
        EXPECT_EQ (parameter.getUnit(), row.unit);
        EXPECT_EQ (parameter.getMinimum(), row.minimum);
        EXPECT_EQ (parameter.getMaximum(), row.maximum);
        EXPECT_EQ (parameter.getNumSteps(), row.steps);
        EXPECT_EQ (parameter.getDefaultValue(), row.defaultValue);
        // On a new manager the current value has to equal the default, as nothing has been loaded
        // or set.
        EXPECT_EQ (parameter.getValue(), row.defaultValue);
        EXPECT_EQ (parameter.getCurrentValueText(), row.defaultText);
        EXPECT_EQ (parameter.getKindFlags(), row.kindFlags);
        // Joined into one string, so that number, order and wording of the labels are compared at
        // once.
        EXPECT_EQ (parameter.getLabels().joinIntoString ("|"), row.labels);
    }
}

TEST (ParameterTable, PerSideParametersInTheOrderSidesStoreThem)
{
    // The order is not ascending: 18 and 19 stand between 5 and 10. It is written out because the
    // position in this list, not the index, decides which stored value belongs to which parameter.
    const std::array<int, 15> stored { 2, 3, 4, 5, 18, 19, 10, 11, 12, 7, 8, 9, 13, 14, 15 };
    EXPECT_EQ (perSideParameterIndices, stored);
}

// The 28 slots are 8 factory presets followed by 20 user slots, so slot 8 is USER001 and slot 27
// is USER020.
TEST (ParameterTable, BuiltManagerHoldsPropertiesAndNamedSlots)
{
    const auto manager = createParameters();

    EXPECT_EQ (manager->getProperties(), (PropertyMap { { "markers", "" }, { "project_begin_time_sec", "0:00:00.000" }, { "project_end_time_sec", "0:00:01.000" } }));
    EXPECT_EQ (manager->getNumPresets(), 28);
    EXPECT_EQ (manager->getFactoryPresetCount(), 8);
    EXPECT_EQ (manager->getPresetName (8), "USER001");
    EXPECT_EQ (manager->getPresetName (27), "USER020");
    // A user slot that nothing has been saved to exists and has a name but cannot be selected.
    EXPECT_FALSE (manager->isSelectable (8));
    EXPECT_EQ (manager->getCurrentPreset(), 0);
    EXPECT_FALSE (manager->isCurrentPresetModified());
    EXPECT_TRUE (manager->matchesInactiveSnapshot());
}

TEST (ParameterTable, PresetResourceIsFoundByItsExactName)
{
    // Starts at a value that neither lookup returns, so the sizes checked below must have been
    // written by the calls.
    int size = -1;
    const auto* data = BinaryData::getNamedResource ("presets_xml", size);
    ASSERT_NE (data, nullptr);
    EXPECT_EQ (size, 8201); // CR LF line ends throughout
    EXPECT_TRUE (juce::String::fromUTF8 (data, size).startsWith ("<presets>\r\n"));

    // The lookup is case-sensitive. A name that is not found gives null and sets the size to 0.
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
    // Required before the loop, which fetches each child by its number.
    ASSERT_EQ (xml->getNumChildElements(), 8);

    for (int slot = 0; slot < 8; ++slot)
    {
        SCOPED_TRACE (slot);
        // A new manager for each slot, so edits made for one preset cannot affect the next.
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
            // Moves each parameter to an end of its range other than where it stands: one above
            // its minimum goes to the minimum, one already there goes to the maximum. A switch at
            // 1 becomes 0, and one at 0 becomes 1.
            parameter.setValue (parameter.getValue() > parameter.getMinimum() ? parameter.getMinimum() : parameter.getMaximum(), false);
        }

        // Taken after the move and before the preset is loaded. It is what a parameter that the
        // preset does not mention must still hold afterwards.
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

            // Compared as text, since that is how the resource stores the value. The quality is
            // left out even where the preset names it: loading must not change it, which the other
            // branch checks.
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

        // The first preset is complete and lists these; the partial ones must not, or loading them
        // would change the playhead and breaker settings.
        for (const auto& id : leftOutOfPartials)
            EXPECT_EQ (values.hasAttribute (id), slot == 0) << id;
    }
}

TEST (ParameterTable, DefaultSlotDiffersFromTheParameterDefaultsAsItsTextSays)
{
    // The bare table supplies the defaults as installed, and the full manager those after the
    // first slot has been applied.
    const auto table = makeBareTable();
    const auto manager = createParameters();

    std::vector<int> differing;

    for (int i = 0; i < parameterCount; ++i)
    {
        const auto slotValue = manager->getSlot (0).getValue (i);

        // Exact comparison, so even a small rounding difference would add the parameter to the
        // list.
        if (slotValue != table->getParameter (i).getDefaultValue())
            differing.push_back (i);

        EXPECT_EQ (manager->getParameter (i).getValue(), slotValue) << i;
        EXPECT_EQ (manager->getParameter (i).getDefaultValue(), slotValue) << i;
    }

    // Collected in ascending index order, which is the order the expected list must keep.
    EXPECT_EQ (differing, (std::vector<int> { processorActiveIndex, ellipticalHPSlopeIndex, inputTrimIndex, pickupDustActiveIndex, pickupNoiseActiveIndex, circuitBreakerIndex }));
    EXPECT_EQ (manager->getParameter (inputTrimIndex).getValue(), -6.0);
    EXPECT_EQ (manager->getParameter (circuitBreakerIndex).getCurrentValueText(), "Action");
    EXPECT_EQ (manager->getParameter (ellipticalHPSlopeIndex).getCurrentValueText(), "18 dB/Oct");
}

TEST (ParameterTable, SnapSpecsFromTheSettingsFileOverrideTheDefaults)
{
    TemporaryHome home;
    // Done once the temporary home is in place, so that the controller below opens the store from
    // there and not one left by an earlier test.
    SettingsStore::release();

    // A list, a negative step and a text without one readable value.
    ASSERT_TRUE (home.getMakerFolder().createDirectory());
    ASSERT_TRUE (home.getMakerFolder().getChildFile ("QVN Corvanta KVO.conf").replaceWithText (R"(<?xml version="1.0" encoding="UTF-8"?>)"
                                                                                               "\r\n<QuendrelLabs>\r\n  <snap HPFreq=\"20,45\" LatheGain=\":::-1\" VelocityLPFreq=\"fast\"/>\r\n</QuendrelLabs>\r\n"));

    // The name has to match the file written above, or its snap texts would not be read.
    ParamController controller (createParameters(), "QVN Corvanta KVO.conf");
    loadDefaultSnapSpecs (controller);

    // The list "20,45" comes back as 15, 20, 45, 90, with a point added at each end. The negative
    // step still leaves 49 rising points from -12, 0.5 apart, and the unreadable text leaves 26
    // from 10000 upwards. The remaining two are not named in the file.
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
        // The count is required first, so the loop cannot index past the end; it also covers the
        // points beyond the few listed.
        ASSERT_EQ (points.size(), c.count);

        for (size_t i = 0; i < c.first.size(); ++i)
            EXPECT_NEAR (points[(int) i], c.first[i], 1.0e-4);
    }

    // Released while the temporary home still exists, so the next test does not inherit this
    // store.
    SettingsStore::release();
}

TEST (ParameterTable, AFactoryPresetJustSelectedIsNotModified)
{
    TemporaryHome home;
    SettingsStore::release();
    ParamController controller (createParameters(), "QVN Corvanta KVO.conf");

    // Neither the quality nor the host's bypass belongs to a preset.
    controller.setParameterFromEditor (qualityIndex, 0.0f);
    // Both are moved before the loop, so they would show as a modification in each slot if they
    // were counted.
    controller.setParameterFromEditor (masterBypassIndex, 1.0f);

    for (int slot = 0; slot < 8; ++slot)
    {
        SCOPED_TRACE (slot);
        controller.selectPreset (slot);
        EXPECT_FALSE (controller.isPresetModified());

        // Partial presets leave the side range alone: it does not make them differ either.
        controller.setProperty ("project_end_time_sec", "0:00:0" + juce::String (slot + 2) + ".000");
        // Selecting the current slot again keeps its edits. The end time runs from 0:00:02.000 for
        // slot 0 to 0:00:09.000 for slot 7, so it is a real change each time, but only the
        // complete first preset counts it.
        controller.selectPreset (slot);
        EXPECT_EQ (controller.isPresetModified(), slot == 0);

        controller.setParameterFromEditor (latheGainIndex, 0.1f);
        controller.selectPreset (slot);
        // A parameter that belongs to the preset does count, in partial presets too, and stays
        // counted when the slot is selected again.
        EXPECT_TRUE (controller.isPresetModified());
        // Drops the edits of the slot, for slot 0 including the changed end time, so the next slot
        // starts clean.
        controller.resetCurrentPreset();
        EXPECT_FALSE (controller.isPresetModified());
    }

    SettingsStore::release();
}

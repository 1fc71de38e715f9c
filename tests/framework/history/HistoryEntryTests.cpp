/*
 * Checks the text that HistoryEntry::describe makes for undo steps. Entries are built by hand with
 * small helpers, and DescribedParameters supplies the two lookups describe needs, index to
 * parameter and slot to preset name, so neither a controller nor a preset bank is involved. One
 * table pairs entries with their full expected text, and a single loop compares them.
 */
#include "framework/history/HistoryEntry.h"
#include "framework/parameters/BooleanParameter.h"
#include "framework/parameters/DiscreteParameter.h"

#include <gtest/gtest.h>

namespace
{
struct DescribedParameters
{
    // Indices follow the order of the add calls: 0 gain, 1 diameter, 2 active, then 3 to 8 as
    // percentages named after their index. The array owns the parameters.
    DescribedParameters()
    {
        parameters.add (new Parameter ("LatheGain", "Lathe Gain", "dB", -12.0, 12.0, 0.0, 1));
        parameters.add (new DiscreteParameter ("DiscDiameterType", "Disc Diameter", "\"", 0, 2, 2, "7|10|12"));
        parameters.add (new BooleanParameter ("LatheActive", "Lathe Active", "", true, "Off|On"));

        for (int i = 3; i < 9; ++i)
            parameters.add (new Parameter ("P" + juce::String (i), "Param " + juce::String (i), "%", 0.0, 100.0, 0.0, 0));
    }

    juce::String describe (const HistoryEntry& e) const
    {
        return e.describe (
            [this] (int i) -> const Parameter&
            {
                // An index outside the array, such as 99, gets the shared invalid parameter, which
                // is why that case reads "invalid" and a plain 0.
                return juce::isPositiveAndBelow (i, parameters.size()) ? *parameters[i] : Parameter::invalid;
            },
            [] (int slot)
            { return juce::String::formatted ("PRST%03d", slot); });
    }

    juce::OwnedArray<Parameter> parameters;
};

// Leaves the other fields at their defaults; the "Restore overwritten values" cases rely on linked
// staying unset.
HistoryEntry step (int kind)
{
    HistoryEntry e;
    e.kind = kind;
    return e;
}

HistoryEntry valueStep (int index, float value)
{
    auto e = step (HistoryEntry::valueChange);
    e.index = index;
    e.value = value;
    return e;
}

// The map sorts by index, so values given for 2 and then 0 are described with 0 first.
HistoryEntry multiStep (std::map<int, float> values)
{
    auto e = step (HistoryEntry::multiValue);
    e.valueMap = std::move (values);
    return e;
}

// An empty old value is described as removing the property, a non-empty one as setting it back.
HistoryEntry propertyStep (std::map<juce::String, juce::String> oldValues)
{
    auto e = step (HistoryEntry::propertyChange);
    e.propertyMap = std::move (oldValues);
    return e;
}

// Changes its own copy of the entry, so a table row can set a single field inline.
HistoryEntry with (HistoryEntry e, std::function<void (HistoryEntry&)> change)
{
    change (e);
    return e;
}

// The map sorts the names as text, which matches the number order only up to ten keys: k10 would
// come before k2.
std::map<juce::String, juce::String> keys (int count, const juce::String& value)
{
    std::map<juce::String, juce::String> m;

    for (int i = 0; i < count; ++i)
        m["k" + juce::String (i)] = value;

    return m;
}
} // namespace

TEST (HistoryEntry, DescriptionsOfEveryKind)
{
    const DescribedParameters p;
    // Whole or cut to 32 and 31 characters, it meets the length limit from both sides: 31 stay as
    // they are, while 32 and 40 both give the first 32 and "...".
    const juce::String forty ("0123456789012345678901234567890123456789");

    // The list limits differ by kind. Multi-value steps print at most six values and carry the
    // closing mark from six on, so six and seven entries both have it. Property steps print at
    // most seven and carry it from seven on, so six have none. Only the first verb of a property
    // list is capitalised.
    const std::vector<std::pair<HistoryEntry, juce::String>> cases {
        { valueStep (0, 0.25f), "Change \"Lathe Gain\" parameter value back to -6.0 dB" },
        { valueStep (1, 0.5f), "Change \"Disc Diameter\" parameter value back to 10 \"" },
        { valueStep (2, 0.0f), "Change \"Lathe Active\" parameter value back to Off" },
        { valueStep (99, 0.0f), "Change \"invalid\" parameter value back to 0" },
        { with (step (HistoryEntry::presetChange), [] (auto& e)
                { e.presetIndex = 3; }),
          "Change the current preset back to \"PRST003\"" },
        { with (step (HistoryEntry::presetRestore), [] (auto& e)
                { e.name = "My Sound"; }),
          "Restore \"My Sound\" preset values" },
        { with (step (HistoryEntry::abSwitch), [] (auto& e)
                { e.abSlot = 0; }),
          "Restore A/B back to A" },
        { with (step (HistoryEntry::abSwitch), [] (auto& e)
                { e.abSlot = 1; }),
          "Restore A/B back to B" },
        { with (step (HistoryEntry::copyAToB), [] (auto& e)
                { e.linked = true; }),
          "Revert A>B to initial state" },
        { step (HistoryEntry::copyAToB), "Restore overwritten values by copy A>B operation" },
        { with (step (HistoryEntry::copyBToA), [] (auto& e)
                { e.linked = true; }),
          "Revert B>A to initial state" },
        { step (HistoryEntry::copyBToA), "Restore overwritten values by copy B>A operation" },
        { with (step (HistoryEntry::presetRename), [] (auto& e)
                { e.name = "Old"; }),
          "Restore the preset name back to \"Old\"" },
        { multiStep ({ { 2, 1.0f }, { 0, 0.5f } }), "Change \"Lathe Gain\" to 0.0 dB and \"Lathe Active\" to On" },
        { multiStep ({ { 3, 0.1f }, { 4, 0.2f }, { 5, 0.3f }, { 6, 0.4f }, { 7, 0.5f }, { 8, 0.6f } }),
          "Change \"Param 3\" to 10 % and \"Param 4\" to 20 % and \"Param 5\" to 30 % and \"Param 6\" to 40 % "
          "and \"Param 7\" to 50 % and \"Param 8\" to 60 % <...>" },
        { multiStep ({ { 2, 0.0f }, { 3, 0.1f }, { 4, 0.2f }, { 5, 0.3f }, { 6, 0.4f }, { 7, 0.5f }, { 8, 0.6f } }),
          "Change \"Lathe Active\" to Off and \"Param 3\" to 10 % and \"Param 4\" to 20 % and \"Param 5\" to 30 % "
          "and \"Param 6\" to 40 % and \"Param 7\" to 50 % <...>" },
        { propertyStep ({ { "markers", "a" } }), "Set \"markers\" parameter value back to \"a\"" },
        { propertyStep ({ { "project_end_time_sec", "12.5" }, { "markers", "" } }),
          "Remove \"markers\" parameter value and set \"project_end_time_sec\" parameter value back to \"12.5\"" },
        { propertyStep ({ { "a", "" }, { "b", "" } }), "Remove \"a\" parameter value and remove \"b\" parameter value" },
        { propertyStep ({ { "a", "1" }, { "b", "2" } }),
          "Set \"a\" parameter value back to \"1\" and set \"b\" parameter value back to \"2\"" },
        { propertyStep ({ { "markers", forty } }),
          "Set \"markers\" parameter value back to \"" + forty.substring (0, 32) + "...\"" },
        { propertyStep ({ { "markers", forty.substring (0, 32) } }),
          "Set \"markers\" parameter value back to \"" + forty.substring (0, 32) + "...\"" },
        { propertyStep ({ { "markers", forty.substring (0, 31) } }),
          "Set \"markers\" parameter value back to \"" + forty.substring (0, 31) + "\"" },
        { propertyStep (keys (7, "")),
          "Remove \"k0\" parameter value and remove \"k1\" parameter value and remove \"k2\" parameter value and "
          "remove \"k3\" parameter value and remove \"k4\" parameter value and remove \"k5\" parameter value and "
          "remove \"k6\" parameter value <...>" },
        { propertyStep (keys (9, "")),
          "Remove \"k0\" parameter value and remove \"k1\" parameter value and remove \"k2\" parameter value and "
          "remove \"k3\" parameter value and remove \"k4\" parameter value and remove \"k5\" parameter value and "
          "remove \"k6\" parameter value <...>" },
        { propertyStep (keys (6, "x")),
          "Set \"k0\" parameter value back to \"x\" and set \"k1\" parameter value back to \"x\" and set \"k2\" "
          "parameter value back to \"x\" and set \"k3\" parameter value back to \"x\" and set \"k4\" parameter value "
          "back to \"x\" and set \"k5\" parameter value back to \"x\"" },
        { HistoryEntry(), "" },
    };

    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports each failing row with its
    // kind.
    for (const auto& [entry, expected] : cases)
        EXPECT_EQ (p.describe (entry), expected) << "kind " << entry.kind;
}

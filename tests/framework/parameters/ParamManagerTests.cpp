/*
 * Exercises a bank of presets kept over a set of parameters: naming, loading, reverting, renaming
 * and stepping between slots, the two snapshots A and B, and reading presets from XML. Most tests
 * take the small bank of makeManager, change live parameters, slots or snapshots, and compare what
 * the manager then answers. Values live in several places that the tests keep apart: the live
 * parameters, the editable slots, the snapshots, and the stored slots that a revert goes back to.
 * The calls whose names start with take clear what they report, so their order within a test
 * matters.
 */
#include "framework/parameters/BooleanParameter.h"
#include "framework/parameters/DiscreteParameter.h"
#include "framework/parameters/ParamManager.h"

#include <gtest/gtest.h>

namespace
{
// The value lists and masks in the tests follow this order: level, quality, switch, hidden.
constexpr int levelIndex = 0, qualityIndex = 1, switchIndex = 2, hiddenIndex = 3;

/** Four parameters, 6 slots of which 3 are user slots, two string properties. */
std::unique_ptr<ParamManager> makeManager()
{
    // The last two arguments are the slot count and how many of those, at the end of the bank, are
    // user slots. Slots 0 to 2 are therefore factory slots and 3 to 5 user slots.
    auto manager = std::make_unique<ParamManager> (4, 6, 3);
    manager->setParameter (levelIndex, std::make_unique<Parameter> ("Level|OldLevel", "Level", "%", 0.0, 10.0, 5.0, 1));
    // This kind flag makes the quality differ from the other parameters: a preset load leaves it
    // alone, while a revert sets it.
    manager->setParameter (qualityIndex, std::make_unique<DiscreteParameter> ("Quality", "Quality", "", 0, 1, 1, "Eco|Precise", Parameter::kindKeepOnPresetLoad));
    manager->setParameter (switchIndex, std::make_unique<BooleanParameter> ("Switch", "Switch", "", false, "Off|On"));
    manager->setParameter (hiddenIndex, std::make_unique<Parameter> ("Hidden", "Hidden", "", 0.0, 1.0, 0.0, 2, "", Parameter::kindNotSaved));
    manager->setProperty ("begin", "0");
    manager->setProperty ("markers", "");
    // Has to follow the parameters and properties, because the slots copy the live values of this
    // moment: level 5.0, quality 1.0, switch 0.0, hidden 0.0.
    manager->initPresetSlots();
    return manager;
}

std::vector<double> valuesOf (const ParamManager& manager)
{
    std::vector<double> values;

    for (int i = 0; i < manager.getNumParameters(); ++i)
        values.push_back (manager.getParameter (i).getValue());

    return values;
}

void setValues (ParamManager& manager, const std::vector<double>& values)
{
    for (size_t i = 0; i < values.size(); ++i)
        manager.getParameter ((int) i).setValue (values[i], false);
}

// The mask must be at least as long as the values, since both are read with the same index.
PresetEntry makeEntry (const std::vector<double>& values, std::vector<bool> mask, bool partial, const PropertyMap& properties)
{
    PresetEntry entry ((int) values.size());

    for (size_t i = 0; i < values.size(); ++i)
    {
        entry.setValue ((int) i, values[i], mask[i]);
        // Half above the value, so that a default taken from the entry cannot be mistaken for the
        // value: a level of 7.0 brings a default of 7.5.
        entry.defaults[i] = values[i] + 0.5;
    }

    entry.partial = partial;
    entry.properties = properties;
    return entry;
}
} // namespace

// Free user slots already have a name and hold values, but cannot be selected until they are used.
TEST (ParamManager, FreshBankIsNamedAndTakesTheCurrentValues)
{
    auto manager = makeManager();

    const std::vector<juce::String> names { "Default", "PRST001", "PRST002", "USER001", "USER002", "USER003" };

    for (int slot = 0; slot < manager->getNumPresets(); ++slot)
    {
        SCOPED_TRACE (slot);
        EXPECT_EQ (manager->getPresetName (slot), names[(size_t) slot]);
        EXPECT_EQ (manager->getSlot (slot).values, valuesOf (*manager));
        EXPECT_EQ (manager->getSlot (slot).defaults, valuesOf (*manager));
        EXPECT_FALSE (manager->getSlot (slot).modified);
        EXPECT_EQ (manager->isSelectable (slot), slot < 3);
        EXPECT_EQ (manager->isFreeUserSlot (slot), slot >= 3);
    }

    EXPECT_EQ (manager->getCurrentPreset(), 0);
    EXPECT_TRUE (manager->isLinked());
    EXPECT_FALSE (manager->isBActive());
    EXPECT_FALSE (manager->isPresetLoaded());
    // The first take clears the flag, so the second answers false. Setting up the bank counts as a
    // preset change, but not as a change of names.
    EXPECT_TRUE (manager->takePresetChanged());
    EXPECT_FALSE (manager->takePresetChanged());
    EXPECT_FALSE (manager->takePresetNamesChanged());
    EXPECT_EQ (manager->getSnapshot (0).values, manager->getSlot (0).values);
    EXPECT_EQ (manager->getSnapshot (1).properties, manager->getProperties());
    EXPECT_EQ (manager->getProperty ("absent"), juce::String());
    // Asking for a missing property must not insert an empty one, which would upset later
    // comparisons of whole property maps.
    EXPECT_EQ (manager->getProperties().count ("absent"), 0u);
}

TEST (ParamManager, SlotNumbersMapBothWays)
{
    ParamManager manager (1, 28, 20);

    // With 20 user slots out of 28, slots 0 to 7 carry the numbers 1 to 8, and the user slots
    // count from 1000: slot 9 is 1000 + (9 - 8) = 1001.
    const struct
    {
        int slot, number;
    } cases[] { { 0, 1 }, { 1, 2 }, { 7, 8 }, { 8, 1000 }, { 9, 1001 }, { 27, 1019 } };

    for (const auto& c : cases)
    {
        EXPECT_EQ (manager.presetNumberForSlot (c.slot), c.number) << c.slot;
        EXPECT_EQ (manager.slotForPresetNumber (c.number), c.slot) << c.number;
    }

    // The extremes of int must come back as invalid slots. Simply subtracting 1 from the smallest
    // int would overflow.
    EXPECT_FALSE (manager.isValidSlot (manager.slotForPresetNumber (std::numeric_limits<int>::min())));
    EXPECT_FALSE (manager.isValidSlot (manager.slotForPresetNumber (std::numeric_limits<int>::max())));
}

// Shows how the partial flag of the entry and the awareness flag of the call combine. An aware
// call skips the quality because of its kind, and honours the mask when the entry is partial. An
// unaware call writes all four parameters, whatever the mask says.
TEST (ParamManager, ApplyPresetModes)
{
    // Each start value differs from its entry value, so the check of the defaults further down can
    // tell from the value alone whether a parameter was applied.
    const std::vector<double> start { 1.0, 0.0, 0.0, 0.25 };
    const std::vector<double> entryValues { 7.0, 1.0, 1.0, 0.75 };
    const PropertyMap startProperties { { "begin", "0" }, { "markers", "m1" } };
    const PropertyMap entryProperties { { "begin", "9" } };

    const struct
    {
        const char* what;
        bool partialAware, partial;
        std::vector<double> expected;
        PropertyMap expectedProperties;
    } cases[] {
        { "every parameter, properties replaced", false, false, { 7.0, 1.0, 1.0, 0.75 }, entryProperties },
        { "all but the quality, properties replaced", true, false, { 7.0, 0.0, 1.0, 0.75 }, entryProperties },
        { "only the mask, without the quality, properties merged", true, true, { 7.0, 0.0, 0.0, 0.25 }, { { "begin", "9" }, { "markers", "m1" } } },
        { "a partial entry applied unaware of it", false, true, { 7.0, 1.0, 1.0, 0.75 }, entryProperties },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto manager = makeManager();
        setValues (*manager, start);
        manager->mergeProperties (startProperties);

        // The mask holds the level and the quality only.
        manager->applyPreset (makeEntry (entryValues, { true, true, false, false }, c.partial, entryProperties), c.partialAware, false);

        EXPECT_EQ (valuesOf (*manager), c.expected);
        EXPECT_EQ (manager->getProperties(), c.expectedProperties);

        for (int i = 0; i < 4; ++i)
        {
            // An applied parameter takes the default of the entry as well, such as 7.5 for the
            // level of 7.0. One left alone keeps the default it was built with, which slot 0 still
            // holds as its value: 1.0 for the quality.
            const auto applied = c.expected[(size_t) i] == entryValues[(size_t) i];
            EXPECT_EQ (manager->getParameter (i).getDefaultValue(), applied ? entryValues[(size_t) i] + 0.5 : manager->getSlot (0).getValue (i)) << i;
        }
    }
}

TEST (ParamManager, ForcedApplyRaisesChangeBitsForEqualValues)
{
    for (const bool force : { false, true })
    {
        auto manager = makeManager();
        PresetEntry entry (4);
        manager->captureValuesInto (entry);
        // Equal defaults keep a change of default out of the test, and clearing the bits next
        // ensures that a bit seen afterwards comes from the apply.
        entry.defaults = entry.values;
        manager->getParameter (levelIndex).testAndClearChangeFlags (Parameter::changeValue);

        manager->applyPreset (entry, false, force);
        EXPECT_EQ (manager->getParameter (levelIndex).hasChangeFlags (Parameter::changeDispatch), force);
    }
}

// A capture writes the live state into the current slot in all three cases. While linked, both
// snapshots receive it; unlinked, just the active one does and the other stays at 5.0.
TEST (ParamManager, CaptureFollowsTheLinkAndTheActiveSnapshot)
{
    const struct
    {
        bool linked, activeB;
        bool intoA, intoB;
    } cases[] { { true, false, true, true }, { false, false, true, false }, { false, true, false, true } };

    for (const auto& c : cases)
    {
        auto manager = makeManager();
        manager->setLinked (c.linked);
        manager->setBActive (c.activeB);
        manager->getParameter (levelIndex).setValue (8.0, false);
        manager->setProperty ("begin", "4");

        // Live changes do not reach the snapshots by themselves, as the next test shows; this call
        // carries them over and marks the slot as modified.
        manager->captureCurrentValues();

        EXPECT_EQ (manager->getSlot (0).getValue (levelIndex), 8.0);
        EXPECT_EQ (manager->getSnapshot (0).getValue (levelIndex) == 8.0, c.intoA);
        EXPECT_EQ (manager->getSnapshot (1).getValue (levelIndex) == 8.0, c.intoB);
        EXPECT_EQ (manager->getSnapshot (0).properties.at ("begin") == "4", c.intoA);
        EXPECT_TRUE (manager->getSlot (0).modified);
    }
}

// Compares the live state with the snapshot that is not active. Values and properties both count,
// and one difference is enough for a mismatch.
TEST (ParamManager, InactiveSnapshotComparison)
{
    auto manager = makeManager();
    EXPECT_TRUE (manager->matchesInactiveSnapshot());

    manager->getParameter (levelIndex).setValue (3.0, false);
    EXPECT_FALSE (manager->matchesInactiveSnapshot());

    // Writes into B directly instead of capturing, so A keeps 5.0 for the second half of the test.
    manager->getSnapshot (1).setValue (levelIndex, 3.0, true);
    EXPECT_TRUE (manager->matchesInactiveSnapshot());

    manager->setProperty ("markers", "x");
    EXPECT_FALSE (manager->matchesInactiveSnapshot());

    // With B active, A is the one compared.
    manager->setBActive (true);
    // The markers agree with A again, but the level is still 3.0 against the 5.0 in A.
    manager->setProperty ("markers", "");
    EXPECT_FALSE (manager->matchesInactiveSnapshot());
    manager->getParameter (levelIndex).setValue (5.0, false);
    EXPECT_TRUE (manager->matchesInactiveSnapshot());
}

// Follows an edit from place to place: loading another slot first keeps the live values in the
// slot being left, coming back finds them there, and a revert goes past them to the stored slot.
TEST (ParamManager, LeavingASlotKeepsItsEditsUntilReverted)
{
    auto manager = makeManager();
    manager->getSlot (1).setValue (levelIndex, 2.0, true);
    // Slot 1 holds quality 1.0 from the setup, so a live 0.0 that survives the load proves that
    // the load skipped it.
    manager->getParameter (qualityIndex).setValue (0.0, false);

    manager->getParameter (levelIndex).setValue (9.0, false);
    manager->loadPreset (1, true);
    EXPECT_EQ (manager->getCurrentPreset(), 1);
    EXPECT_TRUE (manager->isPresetLoaded());
    EXPECT_TRUE (manager->takePresetChanged());
    EXPECT_EQ (manager->getParameter (levelIndex).getValue(), 2.0);
    EXPECT_EQ (manager->getParameter (qualityIndex).getValue(), 0.0) << "a preset load keeps the quality";

    // The 9.0 was set on the live parameter and not written to slot 0 by the test; leaving the
    // slot stored it there.
    manager->loadPreset (0, true);
    EXPECT_EQ (manager->getParameter (levelIndex).getValue(), 9.0);
    EXPECT_TRUE (manager->isCurrentPresetModified());

    // A slot number outside the bank leaves the selection as it is.
    manager->loadPreset (42, true);
    EXPECT_EQ (manager->getCurrentPreset(), 0);

    // Slot 0 answers true here without having been renamed, unlike the factory slot in the next
    // test.
    EXPECT_TRUE (manager->revertCurrentPreset());
    EXPECT_EQ (manager->getParameter (levelIndex).getValue(), 5.0);
    EXPECT_EQ (manager->getParameter (qualityIndex).getValue(), 1.0) << "a revert sets the quality too";
    EXPECT_FALSE (manager->isCurrentPresetModified());

    // A changed property alone is enough to make the preset count as modified.
    manager->setProperty ("begin", "1");
    EXPECT_TRUE (manager->isCurrentPresetModified());
}

// The answer of the revert is no sign of success: for slot 1, false means that the name is the
// same as before.
TEST (ParamManager, RevertOfAFactorySlotAnswersWhetherItsNameChanged)
{
    auto manager = makeManager();
    manager->loadPreset (1, true);
    EXPECT_FALSE (manager->revertCurrentPreset());

    EXPECT_TRUE (manager->renamePreset (1, "Mine"));
    EXPECT_TRUE (manager->isCurrentPresetModified());
    // Taken here so that the flag found after the revert can come from the revert alone.
    EXPECT_TRUE (manager->takePresetNamesChanged());
    EXPECT_TRUE (manager->revertCurrentPreset());
    EXPECT_EQ (manager->getPresetName (1), "PRST001");
    EXPECT_TRUE (manager->takePresetNamesChanged());
}

// Slot 0 is edited to 1.0 and the live level to 7.0. The reset goes back to the stored bank
// instead, so both the level and snapshot B end at 5.0.
TEST (ParamManager, ResetToStoredPresetsRelinksAndSelectsTheDefault)
{
    auto manager = makeManager();
    manager->loadPreset (2, true);
    manager->setLinked (false);
    manager->setBActive (true);
    manager->getSlot (0).setValue (levelIndex, 1.0, true);
    manager->getParameter (levelIndex).setValue (7.0, false);

    manager->resetToStoredPresets();

    EXPECT_EQ (manager->getCurrentPreset(), 0);
    EXPECT_TRUE (manager->isLinked());
    EXPECT_FALSE (manager->isBActive());
    EXPECT_EQ (manager->getParameter (levelIndex).getValue(), 5.0);
    EXPECT_EQ (manager->getSnapshot (1).getValue (levelIndex), 5.0);
}

// Slot 0 refuses a new name until a preset load has taken place, and loading slot 0 itself is
// enough. Giving it the name it already has answers false too, so true means that the name
// changed.
TEST (ParamManager, RenamingSlotZeroWaitsForAPresetLoad)
{
    auto manager = makeManager();
    EXPECT_FALSE (manager->renamePreset (0, "Start"));
    EXPECT_EQ (manager->getPresetName (0), "Default");
    EXPECT_FALSE (manager->takePresetNamesChanged());

    manager->loadPreset (0, true);
    EXPECT_TRUE (manager->renamePreset (0, "Start"));
    EXPECT_FALSE (manager->renamePreset (0, "Start"));
}

// The search steps over free user slots and stops at both ends of the bank without wrapping round;
// -1 stands for no neighbour.
TEST (ParamManager, SelectableNeighboursSkipFreeUserSlots)
{
    auto manager = makeManager();
    manager->loadPreset (2, true);
    EXPECT_EQ (manager->nextSelectablePreset(), -1);
    EXPECT_FALSE (manager->selectNextPreset());

    // Being marked as used is all slot 4 needs to become selectable. Slot 3 stays free and is
    // passed over in both directions.
    manager->getSlot (4).used = true;
    EXPECT_EQ (manager->nextSelectablePreset(), 4);
    EXPECT_TRUE (manager->selectNextPreset());
    EXPECT_EQ (manager->getCurrentPreset(), 4);
    EXPECT_EQ (manager->previousSelectablePreset(), 2);

    manager->loadPreset (0, true);
    EXPECT_FALSE (manager->hasPreviousSelectablePreset());
    EXPECT_FALSE (manager->selectPreviousPreset());
}

// A full element puts all parameters into the mask and gives those it does not name their
// defaults. A partial one masks just what it names. Text that cannot be read, or that reads as
// infinity or NaN, counts as absent, so a level of "inf" with a logical child of "nan" ends at
// 5.0.
TEST (ParamManager, PresetElementsReadByIdLegacyIdAndLogicalChild)
{
    auto manager = makeManager();

    const struct
    {
        const char* what;
        const char* xml;
        double level, quality;
        bool levelInMask, switchInMask;
        // Null means that the entry must not hold the property at all: a partial element gets no
        // default for it.
        const char* begin;
    } cases[] {
        { "full element by id", R"(<p Level="2.5" Quality="Eco" begin="3"/>)", 2.5, 0.0, true, true, "3" },
        { "absent properties take their defaults", R"(<p Level="2.5"/>)", 2.5, 1.0, true, true, "0" },
        { "legacy id", R"(<p OldLevel="4.0"/>)", 4.0, 1.0, true, true, "0" },
        { "unreadable text falls back to the logical child", R"(<p Level="loud"><LOGICAL Level="6.5"/></p>)", 6.5, 1.0, true, true, "0" },
        { "non-finite numbers are no values", R"(<p Level="inf"><logical Level="nan"/></p>)", 5.0, 1.0, true, true, "0" },
        { "partial holds only what it names", R"(<p _Partial_="1" Level="1.0"/>)", 1.0, 1.0, true, false, nullptr },
        { "partial flag read as a word", R"(<p _Partial_=" yes" Switch="On"/>)", 5.0, 1.0, false, true, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto xml = juce::parseXML (c.xml);
        ASSERT_NE (xml, nullptr);
        PresetEntry entry (4);
        manager->captureValuesInto (entry);

        manager->readPresetElement (entry, *xml);

        EXPECT_EQ (entry.getValue (levelIndex), c.level);
        EXPECT_EQ (entry.getValue (qualityIndex), c.quality);
        EXPECT_EQ (entry.isInMask (levelIndex), c.levelInMask);
        EXPECT_EQ (entry.isInMask (switchIndex), c.switchInMask);
        EXPECT_TRUE (entry.used);

        if (c.begin != nullptr)
            EXPECT_EQ (entry.properties.at ("begin"), c.begin);
        else
            EXPECT_EQ (entry.properties.count ("begin"), 0u);
    }
}

TEST (ParamManager, FactoryPresetsBecomeTheStoredBankAndSlotZeroTheDefaults)
{
    auto manager = makeManager();
    // Presets without a number fill the slots in order, and a deleted one uses up none, so
    // "Second" lands in slot 2. With three factory slots, number 1002 is slot 3 + 2 = 5. Number 77
    // is neither a factory number from 1 to 3 nor a user number, so it finds no slot.
    const auto xml = juce::parseXML (R"(<presets>
        <preset _Name_="Start"><QuendrelLabs Level="3.0" Switch="On"/></preset>
        <preset _Name_="Half"><QuendrelLabs _Partial_="1" Level="6.0"/></preset>
        <preset _Name_="Gone" _Deleted_="1"><QuendrelLabs Level="9.0"/></preset>
        <preset _Name_="Second"><QuendrelLabs _Partial_="1" Switch="Off"/></preset>
        <preset _No_="1002" _Name_="Users"><QuendrelLabs Level="1.0"/></preset>
        <preset _No_="77" _Name_="Outside"/>
    </presets>)");

    manager->loadFactoryPresets (*xml);

    EXPECT_EQ (manager->getPresetName (0), "Start");
    EXPECT_EQ (manager->getPresetName (1), "Half");
    EXPECT_EQ (manager->getPresetName (2), "Second");
    EXPECT_EQ (manager->getPresetName (5), "Users");
    EXPECT_TRUE (manager->isSelectable (5));
    EXPECT_TRUE (manager->takePresetNamesChanged());
    EXPECT_EQ (manager->getStoredSlot (1).name, "Half");
    EXPECT_TRUE (manager->getStoredSlot (1).partial);
    // The stored bank is replaced together with the slots, so a preset just loaded from the
    // factory does not count as edited.
    EXPECT_FALSE (manager->getSlot (1).modified);

    // Slot 0 is applied at once: its values become the live values and the defaults of the
    // parameters, and reach snapshot B as well.
    EXPECT_EQ (manager->getParameter (levelIndex).getValue(), 3.0);
    EXPECT_EQ (manager->getParameter (levelIndex).getDefaultValue(), 3.0);
    EXPECT_EQ (manager->getParameter (switchIndex).getDefaultValue(), 1.0);
    EXPECT_EQ (manager->getSnapshot (1).getValue (switchIndex), 1.0);
    EXPECT_FALSE (manager->isCurrentPresetModified());

    // Slot 2 names just the switch, which goes from 1.0 to 0.0, while the level keeps the 3.0 that
    // came from slot 0.
    manager->loadPreset (2, true);
    EXPECT_EQ (manager->getParameter (levelIndex).getValue(), 3.0) << "outside the partial preset";
    EXPECT_EQ (manager->getParameter (switchIndex).getValue(), 0.0);
}

// The dispatch bit comes up although no value has changed, and just for the parameter whose kind
// depends on the sample rate.
TEST (ParamManager, SampleRateDependentParametersAreMarked)
{
    // No call to initPresetSlots is needed here, since marking works on the parameters and not on
    // the slots.
    ParamManager manager (2, 1, 0);
    manager.setParameter (0, std::make_unique<Parameter> ("Rate", "Rate", "", 0.0, 1.0, 0.0, 1, "", Parameter::kindSampleRateDependent));
    manager.setParameter (1, std::make_unique<Parameter> ("Plain", "Plain", "", 0.0, 1.0, 0.0, 1));

    manager.setSampleRateDependentChanged();

    EXPECT_TRUE (manager.getParameter (0).hasChangeFlags (Parameter::changeDispatch));
    EXPECT_FALSE (manager.getParameter (1).hasChangeFlags (Parameter::changeDispatch));
}

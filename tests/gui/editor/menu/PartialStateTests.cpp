/*
 * Checks how codes for one group of parameters are copied, filtered and pasted in the editor.
 * PasteRig remembers the normalised values found at its construction, so a test can move the
 * parameters, take a code from the moved state, restore, paste and ask changed() what the paste
 * altered. The code has to be taken between moveAll() and restoreAll(): at any other time it would
 * hold the original values and its paste would show nothing. attributesOf() turns a code into
 * name=value strings for checks on the text itself.
 */
#include "framework/presets/StateCode.h"
#include "framework/state/StrictXmlReader.h"
#include "gui/editor/menu/PartialState.h"
#include "main/EditorRig.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using Group = PartialState::Group;

const juce::String tag { "QVNCorvantaKVO" };

std::set<int> indicesOf (Group group)
{
    std::set<int> indices;

    for (int i = 0; i < parameterCount; ++i)
        if (PartialState::isInGroup (i, group))
            indices.insert (i);

    return indices;
}

std::set<int> without (std::set<int> indices, std::initializer_list<int> gone)
{
    for (auto i : gone)
        indices.erase (i);

    return indices;
}

/** The editor on a processor whose parameters the test moves away from their values and back. */
struct PasteRig
{
    PasteRig()
    {
        // The members are initialised before this body runs, so params is already bound to the
        // rig.
        for (int i = 0; i < parameterCount; ++i)
            original.push_back (params.getNormalisedValue (i));
    }

    /** Every parameter away from its value: a switch or a choice flips, a range goes to its far end. */
    void moveAll()
    {
        // A value below 0.5 goes to 1 and any other to 0, so 0.3 becomes 1 and 0.5 becomes 0: the
        // target differs from the old value wherever that lay.
        for (int i = 0; i < parameterCount; ++i)
            params.setParameterFromEditor (i, original[(size_t) i] < 0.5f ? 1.0f : 0.0f);

        rig.processor.dispatchAllParameterChanges();
    }

    void restoreAll()
    {
        for (int i = 0; i < parameterCount; ++i)
            params.setParameterFromEditor (i, original[(size_t) i]);

        rig.processor.dispatchAllParameterChanges();
    }

    std::set<int> changed() const
    {
        std::set<int> indices;

        // The comparison is exact because restoreAll() writes back the very floats that were read;
        // a value that came back slightly rounded would count as changed.
        for (int i = 0; i < parameterCount; ++i)
            if (params.getNormalisedValue (i) != original[(size_t) i])
                indices.insert (i);

        return indices;
    }

    // The rig stays first: the two references below are initialised from it, in the order of
    // declaration.
    EditorRig rig;
    ProbeEditor& editor = rig.open();
    ParamController& params = rig.params;
    std::vector<float> original;
};

// Text that yields no element gives an empty list, so the size has to be checked before indexing.
juce::StringArray attributesOf (const juce::String& code)
{
    juce::StringArray names;
    const auto element = StrictXmlReader::read (code, StateCode::maxTextBytes).element;

    if (element != nullptr)
        for (int i = 0; i < element->getNumAttributes(); ++i)
            names.add (element->getAttributeName (i) + "=" + element->getAttributeValue (i));

    return names;
}
} // namespace

TEST (PartialState, CodesHoldTheGroupsParametersInIndexOrderAfterTheMark)
{
    PasteRig p;

    for (const auto group : { Group::processors, Group::lathe })
    {
        const auto code = PartialState::copy (p.params, group, tag);
        const auto attributes = attributesOf (code);

        EXPECT_TRUE (code.startsWith ("<QVNCorvantaKVO _Partial_=\"1\" ")) << code;
        EXPECT_FALSE (code.containsAnyOf ("\r\n")) << code;
        // One entry is the mark, which leaves 11 parameters for the processors and 32 for the
        // lathe. A wrong size ends the test before the entries are indexed.
        ASSERT_EQ (attributes.size(), group == Group::processors ? 12 : 33);
        EXPECT_EQ (attributes[0], "_Partial_=1");

        // Entry 0 is the mark, so the parameters start at 1. The set iterates in ascending order,
        // which is what makes this a check of the index order.
        int n = 1;

        for (const auto i : indicesOf (group))
            EXPECT_EQ (attributes[n++], p.params.getParameter (i).getID() + "=" + p.params.getCurrentValueText (i));
    }

    // The groups' edges by the names stored codes carry.
    const auto processorCode = attributesOf (PartialState::copy (p.params, Group::processors, tag));
    const auto latheCode = attributesOf (PartialState::copy (p.params, Group::lathe, tag));
    // With the mark at 0, entry 11 is the last of the processors and entry 32 below the last of
    // the lathe.
    EXPECT_TRUE (processorCode[1].startsWith ("ProcessorActive=") && processorCode[11].startsWith ("InputTrim="));
    EXPECT_TRUE (latheCode[6].startsWith ("PitchModePreset=") && latheCode[7].startsWith ("LatheActive="));
    EXPECT_TRUE (latheCode[32].startsWith ("MasterBypass="));
}

// The paste cases of the menu: the clipboard holds a code made from a state where every
// parameter was moved; it is filtered for one group and pasted on the original state.
TEST (PartialState, PasteSpecialChangesItsOwnGroupOnly)
{
    enum class Source
    {
        processorsCode,
        latheCode,
        fullCode
    };

    struct Case
    {
        const char* name;
        Source source;
        Group paste;
        std::function<juce::String (juce::String)> edit; // of the code on the clipboard
        // The exact set of parameters that differ from the original state after the paste.
        std::set<int> changed;
        bool refused;
    };

    const auto same = [] (juce::String code)
    { return code; };
    const auto processors = indicesOf (Group::processors);
    // The quality keeps its value whatever a preset or code holds, and the full code leaves
    // out the values that follow the host.
    const auto lathe = without (indicesOf (Group::lathe), { qualityIndex });
    const auto latheInFullCode = without (lathe, { automatedPlayheadPositionIndex, masterBypassIndex });

    const Case cases[] = {
        { "processors into processors", Source::processorsCode, Group::processors, same, processors, false },
        { "processors into lathe: nothing", Source::processorsCode, Group::lathe, same, {}, false },
        { "lathe into processors: nothing", Source::latheCode, Group::processors, same, {}, false },
        { "lathe into lathe, master bypass with it", Source::latheCode, Group::lathe, same, lathe, false },
        { "full code into processors", Source::fullCode, Group::processors, same, processors, false },
        { "full code into lathe", Source::fullCode, Group::lathe, same, latheInFullCode, false },
        { "an id in other case is dropped", Source::latheCode, Group::lathe, [] (juce::String code)
          { return code.replace ("LatheGain=", "latheGain="); },
          without (lathe, { latheGainIndex }),
          false },
        { "another product's tag stays and is refused", Source::processorsCode, Group::processors, [] (juce::String code)
          { return code.replace ("QVNCorvantaKVO", "OtherProduct"); },
          {},
          true },
        { "no XML: nothing", Source::processorsCode, Group::processors, [] (juce::String)
          { return juce::String ("ProcessorActive=Off"); },
          {},
          false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PasteRig p;
        // Moving everything first makes the code differ from the original state at every
        // parameter, so whatever the paste applies becomes visible in changed().
        p.moveAll();

        const auto clipboard = c.edit (c.source == Source::fullCode ? p.editor.makeStateCode()
                                                                    : PartialState::copy (p.params, c.source == Source::processorsCode ? Group::processors : Group::lathe, tag));
        p.restoreAll();
        // A parameter that failed to return would be mistaken for one the paste had changed.
        ASSERT_TRUE (p.changed().empty());

        const auto code = PartialState::filter (clipboard, p.params, c.paste);

        // An empty result is not pasted at all. The cases that expect nothing want neither a
        // changed parameter nor a banner.
        if (code.isNotEmpty())
            p.editor.pasteStateFromText (code);

        EXPECT_EQ (p.changed(), c.changed);
        EXPECT_EQ (p.editor.getBanner() != nullptr, c.refused);

        // Reads as "if refused, then": the foreign tag has to survive the filter, so that the
        // refusal comes from the paste.
        EXPECT_TRUE (! c.refused || code.startsWith ("<OtherProduct ")) << code;
    }
}

TEST (PartialState, FilterKeepsTheTextsOrderAndMarksTheCodeLast)
{
    PasteRig p;
    // LatheGain belongs to the other group, and markers and _preset_name are no processors
    // parameters, so they go. The old mark of 0 goes too and a new one of 1 is appended, whereas
    // copy() puts its mark first.
    const auto code = PartialState::filter (R"(<Any HPSlope="24 dB/Oct" _Partial_="0" markers="0:00:10.000" LatheGain="3" InputTrim="-6" _preset_name="x"/>)", p.params, Group::processors);
    EXPECT_EQ (code, R"(<Any HPSlope="24 dB/Oct" InputTrim="-6" _Partial_="1"/>)");
}

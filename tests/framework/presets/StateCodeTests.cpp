/*
 * Turns a controller's state into a one-line XML code and pastes such codes back, checking both
 * the returned result and what changed. code() gives the text for the current state,
 * withPresetName sets or removes a name in it, and paste parses it, applies the values and may
 * store them as a new user preset. Refused text must leave values, undo steps and slots untouched.
 * Once a code has parsed under the right tag its values apply, even if its name cannot be used.
 */
#include "TestController.h"
#include "common/HostileXml.h"
#include "framework/history/UndoRedo.h"
#include "framework/presets/PresetBank.h"
#include "framework/presets/StateCode.h"

namespace
{
struct StateCodeTest : public TestController
{
    juce::String code() { return StateCode::make (*controller, tag); }

    // The spaces are dropped, as an XML tag cannot contain them.
    const juce::String tag = StateCode::tagForProductName ("QVN Corvanta KVO");
};
} // namespace

TEST_F (StateCodeTest, OneLineInParameterThenPropertyOrder)
{
    controller->setProperty ("markers", "0:a \"b\" & <c>");
    EXPECT_EQ (tag, "QVNCorvantaKVO");
    // Attributes hold display texts, so Diameter reads 12 where the parameter's value is 2.
    // Quotes, ampersands and angle brackets in a property are escaped to keep the code parsable.
    EXPECT_EQ (code(),
               "<QVNCorvantaKVO Gain=\"0.0\" Diameter=\"12\" Active=\"On\" Quality=\"Precise\" Bypass=\"Off\""
               " markers=\"0:a &quot;b&quot; &amp; &lt;c&gt;\" project_begin_time_sec=\"0\" project_end_time_sec=\"0\"/>");
}

TEST_F (StateCodeTest, ShareCodeHasTheNameFirstAndAnEmptyNameGivesThePlainCode)
{
    const auto plain = code();
    const auto shared = StateCode::withPresetName (plain, "My Preset");
    EXPECT_TRUE (shared.startsWith ("<QVNCorvantaKVO _preset_name=\"My Preset\" Gain=\"0.0\" "));
    EXPECT_EQ (shared.replace ("_preset_name=\"My Preset\" ", ""), plain);

    // A second name replaces the first instead of adding a duplicate attribute, which XML forbids.
    EXPECT_TRUE (StateCode::withPresetName (shared, "Other").startsWith ("<QVNCorvantaKVO _preset_name=\"Other\" Gain"));
    EXPECT_EQ (StateCode::withPresetName (shared, ""), plain);

    // A name is data, never markup.
    const auto hostile = StateCode::withPresetName (plain, "a\" Gain=\"12.0");
    const auto parsed = juce::parseXML (hostile);
    ASSERT_NE (parsed, nullptr);
    EXPECT_EQ (parsed->getStringAttribute ("_preset_name"), "a\" Gain=\"12.0");
    EXPECT_EQ (parsed->getStringAttribute ("Gain"), "0.0");
}

TEST_F (StateCodeTest, RoundTripIsOneUndoStep)
{
    edit (gain, 4.5);
    edit (diameter, 0.0);
    controller->setProperty ("markers", "10:x");
    const auto saved = code();

    edit (gain, -1.0);
    edit (active, 0.0);
    edit (quality, 0.0);
    controller->setProperty ("markers", "");
    controller->setProperty ("project_end_time_sec", "30");

    auto& history = controller->getUndoRedo();
    const int steps = controller->getHistory().getNumUndoSteps();
    EXPECT_EQ (StateCode::paste (*controller, saved, tag), StateCode::PasteResult::applied);
    EXPECT_NEAR (value (gain), 4.5, 1e-4);
    EXPECT_EQ (value (diameter), 0.0);
    EXPECT_EQ (value (active), 1.0);
    EXPECT_EQ (value (quality), 0.0); // kept, as on preset loads
    EXPECT_EQ (controller->getProperty ("markers"), "10:x");
    EXPECT_EQ (controller->getProperty ("project_end_time_sec"), "0");
    // The paste left Quality at Fast, so the new code still says so; with that text swapped back,
    // the rest must equal the saved code.
    EXPECT_EQ (code().replace ("Quality=\"Fast\"", "Quality=\"Precise\""), saved);

    EXPECT_EQ (controller->getHistory().getNumUndoSteps(), steps + 1);
    ASSERT_TRUE (history.undo());
    EXPECT_NEAR (value (gain), -1.0, 1e-4);
    EXPECT_EQ (controller->getProperty ("project_end_time_sec"), "30");
}

TEST_F (StateCodeTest, PartialAndIncompleteCodesChangeOnlyWhatTheyName)
{
    edit (gain, 2.0);
    controller->setProperty ("markers", "1:m");

    // _Partial_ protects the properties that the code does not name, so markers stays. Diameter 7
    // is the first choice, value 0.
    StateCode::paste (*controller, "<QVNCorvantaKVO _Partial_=\"1\" Diameter=\"7\" Active=\"Off\"/>", tag);
    EXPECT_NEAR (value (gain), 2.0, 1e-4);
    EXPECT_EQ (value (diameter), 0.0);
    EXPECT_EQ (value (active), 0.0);
    EXPECT_EQ (controller->getProperty ("markers"), "1:m");

    // A full code without the gain keeps it; its properties not named take their defaults.
    StateCode::paste (*controller, "<QVNCorvantaKVO Diameter=\"10\" Active=\"On\"/>", tag);
    EXPECT_NEAR (value (gain), 2.0, 1e-4);
    EXPECT_EQ (value (diameter), 1.0);
    EXPECT_EQ (controller->getProperty ("markers"), "");
}

// A paste sets values, never the defaults that a reset goes back to.
TEST_F (StateCodeTest, APasteKeepsTheDefaults)
{
    StateCode::paste (*controller, "<QVNCorvantaKVO Gain=\"5.0\" Diameter=\"7\" Active=\"Off\"/>", tag);
    EXPECT_EQ (value (diameter), 0.0);
    EXPECT_EQ (controller->getParameter (gain).getDefaultValue(), 0.0);
    // The default stays on choice 2, shown as 12, though the paste set choice 0.
    EXPECT_EQ (controller->getParameter (diameter).getDefaultValue(), 2.0);
    EXPECT_EQ (controller->getParameter (active).getDefaultValue(), 1.0);
}

TEST_F (StateCodeTest, UnparsableTextOrAForeignTagChangesNothing)
{
    edit (gain, 2.0);
    const auto before = code();
    const int steps = controller->getHistory().getNumUndoSteps();
    // Flags left by the edit are cleared here, so a flag found at the end must come from a paste.
    controller->clearStateFlags();

    // Text that does not parse and text with another root tag give different results, and the
    // right tag nested in a foreign root still counts as wrong. The last case opens 200000
    // elements without closing them, which could exhaust the stack of a parser that recurses
    // without a depth limit.
    const std::vector<std::pair<juce::String, StateCode::PasteResult>> cases {
        { "", StateCode::PasteResult::notParsed },
        { "hello", StateCode::PasteResult::notParsed },
        { "<QVNCorvantaKVO Gain=\"5.0\"", StateCode::PasteResult::notParsed },
        { "<OtherProduct Gain=\"5.0\"/>", StateCode::PasteResult::wrongTag },
        { "<presets><QVNCorvantaKVO Gain=\"5.0\"/></presets>", StateCode::PasteResult::wrongTag },
        { "<QVNCorvantaKVO Gain=\"5.0\">" + juce::String::repeatedString ("<a>", 200000), StateCode::PasteResult::notParsed },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (StateCode::paste (*controller, text, tag), expected) << text;

    EXPECT_EQ (code(), before);
    EXPECT_EQ (controller->getHistory().getNumUndoSteps(), steps);
    EXPECT_EQ (controller->getStateFlags(), 0u);
}

TEST_F (StateCodeTest, HostileCodesAreRefusedAndChangeNothing)
{
    edit (gain, 5.0);
    // The base carries a gain of 5.0 and a preset name, so a variant that slipped through would
    // show as a changed value or a taken slot 8.
    const auto hostileBase = StateCode::withPresetName (code(), "Pasted");
    edit (gain, 2.0);
    const auto before = code();
    const int steps = controller->getHistory().getNumUndoSteps();

    for (const auto& hostile : HostileXml::around (hostileBase, StateCode::maxTextBytes))
    {
        const auto text = juce::String::fromUTF8 (hostile.bytes.data(), (int) hostile.bytes.size());
        EXPECT_EQ (StateCode::paste (*controller, text, tag), StateCode::PasteResult::notParsed) << hostile.fault;
        EXPECT_EQ (StateCode::withPresetName (text, "Shared"), text) << hostile.fault;
    }

    EXPECT_EQ (code(), before);
    EXPECT_EQ (controller->getHistory().getNumUndoSteps(), steps);
    EXPECT_EQ (controller->getPresetBank().getFirstFreeUserSlot(), 8);
}

TEST_F (StateCodeTest, ANamedCodeIsStoredAsANewUserPresetUnlessTheNameIsTaken)
{
    edit (gain, 5.0);
    const auto shared = StateCode::withPresetName (code(), "From A Friend");
    edit (gain, 0.0);

    EXPECT_EQ (StateCode::paste (*controller, shared, tag), StateCode::PasteResult::appliedAndStored);
    EXPECT_EQ (manager().getCurrentPreset(), 8);
    EXPECT_EQ (controller->getPresetBank().getCurrentPresetName(), "From A Friend");
    EXPECT_NEAR (value (gain), 5.0, 1e-4);
    EXPECT_EQ (controller->getUndoRedo().getUndoDescription(), "Change the current preset back to \"Default\"");

    // The name differs from the stored one in case alone, so it counts as taken; the values apply
    // but slot 9 stays empty.
    EXPECT_EQ (StateCode::paste (*controller, StateCode::withPresetName (code(), "from a friend"), tag),
               StateCode::PasteResult::appliedNameUsed);
    EXPECT_FALSE (manager().getSlot (9).used);
}

TEST_F (StateCodeTest, ANamedCodeMakesAPresetOnlyOfAnAllowedNameInAFreeSlot)
{
    using Result = StateCode::PasteResult;

    struct Case
    {
        juce::String name;
        Result expected;
    };

    // The order of the rows matters: "VALID (1) +-," is taken because the first row stored the
    // same name in another case. A name may have 32 characters but not 33. Angle brackets, quotes
    // and tabs are not allowed in a preset name, though withPresetName still writes them into a
    // code.
    const Case cases[] = {
        { "Valid (1) +-,", Result::appliedAndStored },
        { juce::String::repeatedString ("a", 32), Result::appliedAndStored },
        { juce::String::repeatedString ("b", 33), Result::appliedNameNotAllowed },
        { "<x>", Result::appliedNameNotAllowed },
        { "a\"quote", Result::appliedNameNotAllowed },
        { "tab\there", Result::appliedNameNotAllowed },
        { "VALID (1) +-,", Result::appliedNameUsed },
        { "Loud", Result::appliedNameUsed },
    };

    double gainValue = 0.0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Looked up before the paste, because a stored preset takes this slot and the next lookup
        // would return another.
        const int slot = controller->getPresetBank().getFirstFreeUserSlot();
        // A new gain for each row, from 0.5 up to 4.0, and the move to -3.0 afterwards show that
        // the value read after the paste came from this row's code.
        gainValue += 0.5;
        edit (gain, gainValue);
        const auto named = StateCode::withPresetName (code(), c.name);
        edit (gain, -3.0);

        EXPECT_EQ (StateCode::paste (*controller, named, tag), c.expected);
        EXPECT_NEAR (value (gain), gainValue, 1e-4); // the values apply either way
        EXPECT_EQ (manager().getSlot (slot).used, c.expected == Result::appliedAndStored);
    }

    // Fills user slots until the lookup returns -1, so that even an allowed and unused name has
    // nowhere to go.
    for (int slot = controller->getPresetBank().getFirstFreeUserSlot(); slot >= 0; slot = controller->getPresetBank().getFirstFreeUserSlot())
        ASSERT_TRUE (controller->getPresetBank().storeUserPreset (slot, "Full " + juce::String (slot)));

    EXPECT_EQ (StateCode::paste (*controller, StateCode::withPresetName (code(), "One More"), tag), Result::appliedNoFreeSlot);
    EXPECT_FALSE (controller->hasPresetNamed ("One More"));
}

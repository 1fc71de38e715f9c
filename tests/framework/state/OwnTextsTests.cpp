/*
 * Checks that the XML the program writes survives its own readers: a text is written, read by
 * StrictXmlReader or StateChunk::read, written once more and compared byte for byte. The settings
 * file, the global settings file, the state chunk and the preset code each take this path. Their
 * values are hard to escape, so a character that is lost, or escaped differently the second time,
 * shows up as a difference.
 */
#include "TestController.h"
#include "TestProcessor.h"
#include "framework/presets/PresetBank.h"
#include "framework/presets/StateCode.h"
#include "framework/settings/GlobalParamList.h"
#include "framework/state/StateChunk.h"
#include "framework/state/StrictXmlReader.h"

namespace
{
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

/** What the product wrote, read by the strict reader and written again the same way. */
juce::MemoryBlock writtenAgain (const juce::File& file)
{
    // A failed read is reported here and gives an empty block, which differs from any file with
    // content, so the caller's comparison fails too. EXPECT is used because gtest's ASSERT macros
    // need a function that returns void.
    const auto read = StrictXmlReader::read (file, SettingsStore::maxFileBytes);
    EXPECT_TRUE (read.wasRead()) << read.error;

    if (! read.wasRead())
        return {};

    // The copy goes to a sibling file, so the original stays in place for the caller to compare
    // with.
    const auto copy = file.getSiblingFile ("copy");
    EXPECT_TRUE (writeSettingsElement (copy, *read.element));
    return bytesOf (copy);
}

// Holds the characters XML has to escape in an attribute, a tab, a line break, and characters of
// two, three and four UTF-8 bytes.
const juce::String awkwardText = juce::String::fromUTF8 ("a <b> & \"c\" 'd'\ttab\nline \xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb5");

struct OwnTexts : TestController
{
};
} // namespace

TEST_F (OwnTexts, SettingsFileWithPresetsIsWrittenAgainByteForByte)
{
    auto& bank = controller->getPresetBank();
    edit (gain, 3.5);
    controller->setProperty ("markers", awkwardText);
    ASSERT_TRUE (bank.storeUserPreset (8, juce::String::fromUTF8 ("Mine \xc3\xbc & <x>")));
    ASSERT_TRUE (bank.saveAsDefaultState());
    controller->setSetting ("rendering", "always_highest_quality", "yes");
    controller->setSetting ("notes", "text", awkwardText + juce::String::repeatedString (" long", 100));

    EXPECT_EQ (writtenAgain (settingsFile()), bytesOf (settingsFile()));

    // A new instance reads the preset back through the same reader.
    SettingsStore::release();
    auto second = makeController();
    // The name is looked up in slot 8, the number given to storeUserPreset above.
    EXPECT_EQ (second->getManager().getSlot (8).name, juce::String::fromUTF8 ("Mine \xc3\xbc & <x>"));
}

TEST_F (OwnTexts, GlobalSettingsFileIsWrittenAgainByteForByte)
{
    GlobalParamList globals;
    globals.createSettings();
    globals.getParameter (GlobalParamList::mouseSensitivity).setValue (150.0, true);
    globals.setFile ("global.conf");
    ASSERT_TRUE (globals.saveAndRemember());

    const auto file = home.getMakerFolder().getChildFile ("global.conf");
    EXPECT_EQ (writtenAgain (file), bytesOf (file));
}

TEST_F (OwnTexts, ChunksAndCodesAreWrittenAgainByteForByte)
{
    TestProcessor processor;
    auto& params = processor.getParamController();
    params.setParameterFromEditor (TestProcessor::gain, 0.3f);
    params.setProperty ("markers", awkwardText);
    processor.getStateElement().setAttribute ("projectName", awkwardText);
    processor.getStateElement().createNewChildElement ("disc_sides")->createNewChildElement ("side_entry")->setAttribute ("x", 1);

    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    const auto state = StateChunk::read (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (state, nullptr);
    juce::MemoryBlock again;
    StateChunk::write (*state, again);
    EXPECT_EQ (again, chunk);

    const auto tag = StateCode::tagForProductName ("QVN Corvanta KVO");
    const auto code = StateCode::withPresetName (StateCode::make (params, tag), awkwardText);
    const auto parsed = StrictXmlReader::read (code, StateCode::maxTextBytes);
    ASSERT_TRUE (parsed.wasRead()) << parsed.error;
    // JUCE's own single-line format is the yardstick here, so the code must hold exactly what that
    // writer produces for the same tree.
    EXPECT_EQ (parsed.element->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()), code);
}

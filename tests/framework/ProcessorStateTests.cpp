/*
 * Checks how a processor's settings are saved to and restored from a chunk, which consists of the
 * characters VC2!, a little-endian 32-bit text length, XML text in UTF-8 and a closing zero byte.
 * The usual path is to move the processor away from its defaults, save it or build a chunk by
 * hand, restore, and compare parameters, properties and the state element. Three outcomes are kept
 * apart: a readable chunk replaces the values, an empty one brings back those of slot 0, and an
 * unreadable one leaves them alone and gives a reason.
 */
#include "TestProcessor.h"
#include "common/HostileXml.h"
#include "common/TemporaryHome.h"
#include "framework/state/StateChunk.h"

#include <gtest/gtest.h>

namespace
{
struct ProcessorState : ::testing::Test
{
    // Declared before the processor, so it is set up before the processor is built and torn down
    // after it is destroyed.
    TemporaryHome home;
    TestProcessor processor;

    // Moves the processor away from its defaults, so that a later check can tell kept values from
    // reset ones. It may be called repeatedly: the parameters, the property and the seed are
    // simply set again, but each call appends another disc_sides child, so compare whole state
    // elements only after a single call.
    void changeEverything()
    {
        auto& controller = processor.getParamController();
        controller.setParameterFromEditor (TestProcessor::gain, 0.3f);
        controller.setParameterFromEditor (TestProcessor::diameter, 0.0f);
        controller.setParameterFromEditor (TestProcessor::width, 0.8f);
        controller.setParameterFromEditor (TestProcessor::units, 1.0f);
        // Position is not saved. It is moved anyway so that the round trip can show it coming back
        // as 0 rather than 0.5.
        controller.setParameterFromEditor (TestProcessor::position, 0.5f);
        controller.setProperty ("markers", "0:00:01.000 0:00:02.000");

        auto& element = processor.getStateElement();
        element.setAttribute ("seed", 1234);
        element.createNewChildElement ("disc_sides")->createNewChildElement ("side_entry");
    }

    juce::MemoryBlock save()
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    // Skips the 8 header bytes and leaves out the closing zero, hence size minus 9: a 109-byte
    // block holds 100 bytes of text. The block must be at least 9 bytes long, or the length goes
    // negative.
    static juce::String textOf (const juce::MemoryBlock& block)
    {
        return juce::String::fromUTF8 ((const char*) block.getData() + 8, (int) block.getSize() - 9);
    }
};
} // namespace

TEST_F (ProcessorState, ChunkBytes)
{
    changeEverything();
    const auto block = save();
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());

    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    // The stored length counts the text alone, without the header or the closing zero.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = textOf (block);
    EXPECT_TRUE (text.startsWith ("<QVNCorvantaKVO Gain="));
    EXPECT_FALSE (text.contains ("<?xml"));
    EXPECT_FALSE (text.contains ("Position=")); // not saved
    EXPECT_FALSE (text.contains ("MasterBypass="));

    // Parameters in index order, then the properties in key order, then the state element.
    const char* order[] = { "Gain=", "Diameter=", "Active=", "Width=", "Units=", "Inverted=", "markers=", "project_begin_time_sec=", "project_end_time_sec=", "<param " };

    // A missing entry fails as well: indexOf then gives -1, and no earlier index is below that.
    // Only the first entry would slip through, and the startsWith check above covers it.
    for (size_t i = 1; i < std::size (order); ++i)
        EXPECT_LT (text.indexOf (order[i - 1]), text.indexOf (order[i])) << order[i];
}

TEST_F (ProcessorState, RoundTripRestoresValuesPropertiesAndStateElement)
{
    changeEverything();
    const auto block = save();

    TestProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());

    auto& from = processor.getParamController();
    auto& to = restored.getParamController();

    // Active and Inverted are not touched by changeEverything, so for them this compares default
    // values; the other four carry changed ones.
    for (int i : { TestProcessor::gain, TestProcessor::diameter, TestProcessor::active, TestProcessor::width, TestProcessor::units, TestProcessor::inverted })
        EXPECT_FLOAT_EQ (to.getNormalisedValue (i), from.getNormalisedValue (i)) << i;

    EXPECT_FLOAT_EQ (to.getNormalisedValue (TestProcessor::position), 0.0f); // not saved: slot 0's value
    EXPECT_EQ (to.getProperty ("markers"), "0:00:01.000 0:00:02.000");
    // With false, the order of attributes counts too, so the element must come back with them in
    // the same sequence.
    EXPECT_TRUE (restored.getStateElement().isEquivalentTo (&processor.getStateElement(), false));

    // The restored values reach the handler through the ordinary dispatch.
    restored.dispatchAllParameterChanges();
    EXPECT_NE (std::find (restored.changed.begin(), restored.changed.end(), (int) TestProcessor::width),
               restored.changed.end());
}

TEST_F (ProcessorState, ARestoreShowsTheProgramItsValuesWereMadeIn)
{
    processor.setCurrentProgram (3);
    // Edited after the program is chosen, so 0.8 is a change made on top of slot 3. The restore
    // must bring back this value as well as the program number.
    processor.getParamController().setParameterFromEditor (TestProcessor::width, 0.8f);
    const auto text = textOf (save());
    const auto name = processor.getProgramName (3);
    // The replacements below rely on this exact text; String::replace returns its input unchanged
    // when nothing matches.
    ASSERT_TRUE (text.contains ("_ProgramName_=\"" + name + "\""));

    // Another bank's slot of that number, or an older chunk without it, leaves slot 0.
    const std::pair<juce::String, int> cases[] = {
        { text, 3 },
        { text.replace ("_ProgramName_=\"" + name + "\"", "_ProgramName_=\"Other\""), 0 },
        { text.replace ("_Program_=\"3\"", "_Program_=\"99\""), 0 },
        { text.replace ("_Program_=\"3\"", ""), 0 },
    };

    for (const auto& [chunkText, program] : cases)
    {
        juce::MemoryOutputStream out;
        out.write ("VC2!", 4);
        // Measured for each case, because the replacements change the text's length and a stale
        // count would no longer fit it.
        out.writeInt ((int) chunkText.getNumBytesAsUTF8());
        out << chunkText;
        out.writeByte (0);

        TestProcessor restored;
        restored.setStateInformation (out.getData(), (int) out.getDataSize());
        // The program is shown again only if its number exists and the name stored with it matches
        // that slot's; the number alone is not enough.
        EXPECT_EQ (restored.getCurrentProgram(), program) << chunkText;
        EXPECT_FLOAT_EQ (restored.getParamController().getNormalisedValue (TestProcessor::width), 0.8f) << "the values are the state's";
    }
}

TEST_F (ProcessorState, MissingAttributesKeepSlotZeroValues)
{
    // Attributes hold plain values, not normalised ones: a Width of 150.0 is read back below as
    // 0.75.
    const juce::String text ("<QVNCorvantaKVO Width=\"150.0\"><param seed=\"7\"/></QVNCorvantaKVO>");
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out << text;
    out.writeByte (0);

    // Without this the gain would already sit at its default, and the test could not tell a reset
    // from a value left alone. Gain goes from 0.3 back to the normalised form of 0.0.
    changeEverything();
    processor.setStateInformation (out.getData(), (int) out.getDataSize());

    auto& controller = processor.getParamController();
    EXPECT_FLOAT_EQ (controller.getNormalisedValue (TestProcessor::width), 0.75f);
    EXPECT_FLOAT_EQ (controller.getNormalisedValue (TestProcessor::gain),
                     controller.getParameter (TestProcessor::gain).valueToNormalised (0.0)); // slot 0's value
    EXPECT_EQ (controller.getProperty ("markers"), "");
    EXPECT_EQ (processor.getStateElement().getIntAttribute ("seed"), 7);
}

TEST_F (ProcessorState, BadChunksChangeNothingAndSayWhy)
{
    changeEverything();
    const auto good = save();
    const auto goodText = textOf (good);

    // The length is passed separately from the text so that a case can make the two disagree.
    const auto chunk = [] (const char* magic, juce::uint32 length, const juce::String& text)
    {
        juce::MemoryOutputStream out;
        out.write (magic, 4);
        out.writeInt ((int) length);
        out << text;
        out.writeByte (0);
        return out.getMemoryBlock();
    };

    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
    };

    // The new name is one character shorter, so this text needs its own length in the table. The
    // lower-case name has as many characters as the original and can reuse the good length.
    const auto otherRoot = goodText.replace ("QVNCorvantaKVO", "SomethingElse");

    // Each entry breaks one thing. The first has a header that announces text but none follows,
    // which differs from a bare header of length zero; a zero length with text behind it is
    // refused too. 0x80000001 is negative when read as a signed 32-bit number. Cutting the block
    // in half loses the closing root tag, so the XML is incomplete.
    const Case cases[] = {
        { "eight bytes", juce::MemoryBlock (good.getData(), 8) },
        { "wrong magic", chunk ("VC3!", (juce::uint32) goodText.getNumBytesAsUTF8(), goodText) },
        { "length zero", chunk ("VC2!", 0, goodText) },
        { "negative length", chunk ("VC2!", 0x80000001u, goodText) },
        { "cut in half", juce::MemoryBlock (good.getData(), good.getSize() / 2) },
        { "wrong root tag", chunk ("VC2!", (juce::uint32) otherRoot.getNumBytesAsUTF8(), otherRoot) },
        { "lower-case root tag", chunk ("VC2!", (juce::uint32) goodText.getNumBytesAsUTF8(), goodText.replace ("QVNCorvantaKVO", "qvncorvantakvo")) },
    };

    auto& controller = processor.getParamController();
    const auto defaultWidth = controller.getParameter (TestProcessor::width).valueToNormalised (100.0);

    for (auto& c : cases)
    {
        // Repeated for each case so that a chunk wrongly accepted in one round cannot affect the
        // next.
        changeEverything();
        const auto restores = processor.getStateRestoreCount();
        processor.setStateInformation (c.block.getData(), (int) c.block.getSize());

        EXPECT_NE (controller.getNormalisedValue (TestProcessor::width), defaultWidth) << c.what;
        EXPECT_EQ (controller.getProperty ("markers"), "0:00:01.000 0:00:02.000") << c.what;
        EXPECT_EQ (processor.getStateElement().getIntAttribute ("seed"), 1234) << c.what;
        EXPECT_TRUE (processor.takeStateRefusal().isNotEmpty()) << c.what;
        // The count goes up for refused chunks too, so it counts attempts and not successes.
        EXPECT_EQ (processor.getStateRestoreCount(), restores + 1) << c.what;
    }

    // A length beyond the block is cut to the bytes present: the state still reads.
    changeEverything();
    // Claims 1073741824 bytes of text. The restore goes into a fresh processor, where a seed of
    // 1234 can only have come from the chunk.
    const auto overlong = chunk ("VC2!", 1u << 30, goodText);
    TestProcessor restored;
    restored.setStateInformation (overlong.getData(), (int) overlong.getSize());
    EXPECT_EQ (restored.getStateElement().getIntAttribute ("seed"), 1234);
}

// A chunk with nothing in it is no damage: the values go back to the stored default state
// (slot 0), the state element stays as it was, and no notice is given.
TEST_F (ProcessorState, AnEmptyChunkGivesTheStoredDefaultValuesWithoutANotice)
{
    auto& controller = processor.getParamController();
    const auto storedWidth = controller.getParameter (TestProcessor::width).valueToNormalised (100.0);

    // Only the magic and a zero length, with no text and no closing byte after them.
    juce::MemoryOutputStream header;
    header.write ("VC2!", 4);
    header.writeInt (0);

    // The default-constructed block has a null data pointer, so setStateInformation must cope with
    // null and size 0 together.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "size 0", {} },
        { "8 bytes", header.getMemoryBlock() },
    };

    for (const auto& [what, block] : cases)
    {
        changeEverything();
        const auto restores = processor.getStateRestoreCount();
        processor.setStateInformation (block.getData(), (int) block.getSize());

        EXPECT_FLOAT_EQ (controller.getNormalisedValue (TestProcessor::width), storedWidth) << what;
        EXPECT_FLOAT_EQ (controller.getNormalisedValue (TestProcessor::gain), controller.getParameter (TestProcessor::gain).valueToNormalised (0.0)) << what;
        EXPECT_EQ (controller.getProperty ("markers"), "") << what;
        EXPECT_EQ (processor.getCurrentProgram(), 0) << what;
        // Unlike the parameters and the markers property, the seed survives, because an empty
        // chunk carries no state element to replace it.
        EXPECT_EQ (processor.getStateElement().getIntAttribute ("seed"), 1234) << what;
        EXPECT_TRUE (processor.takeStateRefusal().isEmpty()) << what;
        EXPECT_EQ (processor.getStateRestoreCount(), restores + 1) << what;
    }
}

TEST_F (ProcessorState, HostileChunksAreRefusedAndChangeNothing)
{
    changeEverything();
    const auto goodText = textOf (save());
    auto& controller = processor.getParamController();
    const auto defaultWidth = controller.getParameter (TestProcessor::width).valueToNormalised (100.0);

    for (const auto& hostile : HostileXml::around (goodText, StateChunk::maxTextBytes))
    {
        juce::MemoryOutputStream out;
        out.write ("VC2!", 4);
        // The header is correct for every variant, so a refusal must come from the text itself.
        out.writeInt ((int) hostile.bytes.size());
        // Written as raw bytes and not through a String, so that malformed UTF-8 reaches the
        // processor unaltered.
        out.write (hostile.bytes.data(), hostile.bytes.size());
        out.writeByte (0);

        changeEverything();
        processor.setStateInformation (out.getData(), (int) out.getDataSize());

        // Refused, the instance keeps what it had; a stray byte is mended and the rest read,
        // which here is the same.
        EXPECT_NE (controller.getNormalisedValue (TestProcessor::width), defaultWidth) << hostile.fault;
        EXPECT_EQ (controller.getProperty ("markers"), "0:00:01.000 0:00:02.000") << hostile.fault;
        EXPECT_EQ (processor.getStateElement().getIntAttribute ("seed"), 1234) << hostile.fault;
        // Compares two conditions: the refusal is empty exactly when the fault is the stray byte.
        // The label must match the one HostileXml uses, so changing its wording there breaks this
        // check.
        EXPECT_EQ (processor.takeStateRefusal().isEmpty(), juce::String (hostile.fault) == "a byte that is not UTF-8") << hostile.fault;
    }
}

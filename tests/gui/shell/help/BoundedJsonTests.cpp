/*
 * Checks the limits put in front of JUCE's JSON parser: size, encoding and nesting depth. Texts
 * are measured by measureNesting or handed to parse from memory, and files go through the parse
 * overload that takes a file. Cases sit on both sides of a limit, since exactly 64 levels or
 * maxBytes bytes must still pass. A failure is told by its message and leaves a void result.
 */
#include <gtest/gtest.h>

#include "gui/shell/help/BoundedJson.h"

#include "common/TemporaryHome.h"
#include "common/Watchdog.h"

#include <sys/stat.h>

namespace
{
juce::Result parseText (const std::string& text, juce::var& result)
{
    return BoundedJson::parse (text.data(), text.size(), result);
}

// Repeats all openers, then all closers, with nothing between. With the object form the innermost
// key has no value, so that text suits depth counting but not a successful parse.
std::string nested (int levels, const std::string& open = "[", const std::string& close = "]")
{
    std::string text;

    for (int i = 0; i < levels; ++i)
        text += open;

    for (int i = 0; i < levels; ++i)
        text += close;

    return text;
}
} // namespace

TEST (BoundedJson, NestingIsCountedOutsideStringsAsJuceReadsThem)
{
    struct Case
    {
        std::string text;
        int depth;
    };

    // The depth is the highest count of open brackets of either kind: {"a": [1, {"b": []}]} goes
    // 1, 2, 3, 4. In the row of stray closers the count stays at 0 instead of going negative, then
    // two openers make 2.
    const Case cases[] = {
        { "", 0 },
        { R"({"a": 1})", 1 },
        { R"({"a": [1, {"b": []}]})", 4 },
        { R"(["[[[[", "{{{"])", 1 },
        { R"(['[[[[', '"', [[]]])", 3 }, // a double quote inside single quotes opens nothing
        { R"(["\"[[", ["\\"], [[]]])", 3 }, // an escaped quote does not close, an escaped backslash does
        { "]]]]]][[", 2 }, // stray closers cannot hide the levels after them
        { nested (64), 64 },
        { nested (65, "{\"a\":", "}"), 65 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text.substr (0, 40));
        EXPECT_EQ (BoundedJson::measureNesting (c.text.data(), c.text.size()), c.depth);
    }
}

TEST (BoundedJson, RefusesWithTheReasonBeforeParsing)
{
    struct Case
    {
        std::string text;
        const char* error; // empty: parses
    };

    // The byte c3 announces a second byte but a quote follows, so the text is refused; the four
    // bytes from f0 form one whole character and pass. In {"a": } the brace found in place of a
    // value is character 7, hence 1:7.
    const Case cases[] = {
        { R"({"help": {}})", "" },
        { nested (64), "" },
        { nested (65), "The text nests deeper than 64 levels." },
        { nested (100000), "The text nests deeper than 64 levels." }, // crashed JUCE's parser
        { std::string (BoundedJson::maxBytes + 1, ' '), "The text is larger than 1 MiB." },
        { "{\"a\": \"\xc3\"}", "The text is not UTF-8." },
        { "[\"\xf0\x9f\x8e\xb5\"]", "" },
        { R"({"a": })", "1:7: error: Syntax error" }, // the parser's own message
        { "help", "1:1: error: Expected '{' or '['" },
        { "  ", "" }, // nothing at all reads as nothing
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text.substr (0, 40));
        // Starts as 1, not void, so a void value after a failure proves that parse cleared it.
        juce::var result (1);
        const auto outcome = parseText (c.text, result);
        EXPECT_EQ (outcome.getErrorMessage(), juce::String (c.error));
        EXPECT_TRUE (outcome.wasOk() || result.isVoid());
    }
}

TEST (BoundedJson, FilesAreReadNoFurtherThanTheLimit)
{
    TemporaryHome home;
    const auto file = home.getFolder().getChildFile ("help.json");
    juce::var result;

    ASSERT_TRUE (file.replaceWithText (R"({"help": {"a": {"title": "A"}}})"));
    EXPECT_TRUE (BoundedJson::parse (file, result).wasOk());
    EXPECT_EQ (result["help"]["a"]["title"].toString(), "A");

    // Whitespace past the limit makes a valid document too large.
    juce::MemoryBlock large;
    large.append ("[]", 2);
    large.setSize (BoundedJson::maxBytes + 1, true);
    // Overwrites the zeros after "[]" with spaces, which JSON allows after a document; size is
    // then the sole objection.
    memset (static_cast<char*> (large.getData()) + 2, ' ', large.getSize() - 2);
    ASSERT_TRUE (file.replaceWithData (large.getData(), large.getSize()));
    EXPECT_EQ (BoundedJson::parse (file, result).getErrorMessage(), "The file is larger than 1 MiB.");

    // Shrinks by one byte to exactly the limit, which is still accepted.
    large.setSize (BoundedJson::maxBytes);
    ASSERT_TRUE (file.replaceWithData (large.getData(), large.getSize()));
    EXPECT_TRUE (BoundedJson::parse (file, result).wasOk());

    EXPECT_EQ (BoundedJson::parse (home.getFolder().getChildFile ("missing.json"), result).getErrorMessage(), "The file cannot be read.");

    // A FIFO would hold the reader until something writes to it; a folder is no file.
    const Watchdog watchdog;
    const auto fifo = home.getFolder().getChildFile ("fifo.json");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto folder = home.getFolder().getChildFile ("folder.json");
    ASSERT_TRUE (folder.createDirectory());

    for (const auto& special : { fifo, folder })
        EXPECT_EQ (BoundedJson::parse (special, result).getErrorMessage(), "The file cannot be read.");
}

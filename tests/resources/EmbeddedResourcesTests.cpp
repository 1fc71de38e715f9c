/*
 * Checks the files compiled into the binary as the program finds them by name: images decode at
 * fixed sizes, fonts carry the expected names, and texts keep their length, line ends and
 * terminator. The tests fetch their data through lookUp() and stop at a null pointer before
 * reading it. The last ones pin the lookup itself, including its results for unknown names and its
 * hash.
 */
#include <gtest/gtest.h>

#include "BinaryData.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>

namespace
{
const char* lookUp (const char* name, int& size)
{
    // Starts from a value that is no valid size, so a size of 0 after a miss proves that the
    // lookup wrote it.
    size = -1;
    return BinaryData::getNamedResource (name, size);
}
} // namespace

TEST (EmbeddedResources, ImagesDecodeAtTheirExactSizes)
{
    struct Case
    {
        const char* name;
        int width, height;
    };

    // The backgrounds scale exactly, 1096 x 664 times 1.25 being 1370 x 830. The led images do
    // not: each is six times as high as wide, so the middle one is 32 x 192 and not 32.5 x 195.
    const Case cases[] = {
        { "led100_png", 26, 156 },
        { "led125_png", 32, 192 },
        { "led150_png", 39, 234 },
        { "Knob_Noise_png", 800, 800 },
        { "Knob_Metallic_Highlight_png", 200, 200 },
        { "side_jpg", 512, 512 },
        { "front_jpg", 512, 512 },
        { "top_jpg", 512, 512 },
        { "bottom_jpg", 512, 512 },
        { "refl_side_png", 512, 512 },
        { "refl_bottom_png", 512, 512 },
        { "stickerTexture_png", 1024, 1024 },
        { "background100_png", 1096, 664 },
        { "background125_png", 1370, 830 },
        { "background150_png", 1644, 996 },
        { "background2100_png", 1096, 664 },
        { "background2125_png", 1370, 830 },
        { "background2150_png", 1644, 996 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        int size = 0;
        const auto* data = lookUp (c.name, size);
        ASSERT_NE (data, nullptr);

        // The stream reads the embedded bytes in place, without a copy; they last as long as the
        // program.
        juce::MemoryInputStream stream (data, (size_t) size, false);

        // The decoder chosen below goes by the content, so a file whose name and format disagree
        // would still load. This check catches that.
        if (juce::String (c.name).endsWith ("_jpg"))
            EXPECT_TRUE (juce::JPEGImageFormat().canUnderstand (stream));
        else
            EXPECT_TRUE (juce::PNGImageFormat().canUnderstand (stream));

        // Decoding starts again from the raw bytes, as the format check has already moved the
        // stream. Data that fails to decode gives a null image of size 0 x 0, which the size
        // checks report.
        const auto image = juce::ImageFileFormat::loadFrom (data, (size_t) size);
        EXPECT_EQ (image.getWidth(), c.width);
        EXPECT_EQ (image.getHeight(), c.height);
    }
}

TEST (EmbeddedResources, FontsAreTheOpenSansFacesAndTheIconFont)
{
    struct Case
    {
        const char* name;
        const char* family;
        const char* style;
    };

    const Case cases[] = {
        { "opensanslightwebfont_ttf", "Open Sans", "Light" },
        { "opensanslightitalicwebfont_ttf", "Open Sans", "Light Italic" },
        { "opensansregularwebfont_ttf", "Open Sans", "Regular" },
        { "opensansitalicwebfont_ttf", "Open Sans", "Italic" },
        { "opensanssemiboldwebfont_ttf", "Open Sans", "Semibold" },
        { "opensanssemibolditalicwebfont_ttf", "Open Sans", "Semibold Italic" },
        { "opensansboldwebfont_ttf", "Open Sans", "Bold" },
        { "opensansbolditalicwebfont_ttf", "Open Sans", "Bold Italic" },
        { "opensansextraboldwebfont_ttf", "Open Sans", "Extrabold" },
        { "opensansextrabolditalicwebfont_ttf", "Open Sans", "Extrabold Italic" },
        { "fontawesomewebfont_ttf", "FontAwesome", "Regular" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        int size = 0;
        const auto* data = lookUp (c.name, size);
        ASSERT_NE (data, nullptr);

        // The typeface is built from the embedded bytes, so its names come from the font data and
        // not from a font installed on the machine.
        const auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), c.family);
        EXPECT_EQ (typeface->getStyle(), c.style);
    }
}

TEST (EmbeddedResources, FactoryPresetsKeepTheirBytes)
{
    int size = 0;
    const auto* data = lookUp ("presets_xml", size);
    ASSERT_NE (data, nullptr);
    // An exact length reveals a change that still leaves readable XML, such as converted line
    // ends.
    EXPECT_EQ (size, 8201);
    EXPECT_TRUE (juce::String::fromUTF8 (data, size).startsWith ("<presets>"));
}

// The credits are read on every system as they are stored: each line ends with CR LF.
TEST (EmbeddedResources, CreditsEndEveryLineWithCrLf)
{
    int size = 0;
    const auto* data = lookUp ("authors_txt", size);
    ASSERT_NE (data, nullptr);
    // Makes sure that reading the last two bytes stays inside the data.
    ASSERT_GT (size, 2);
    EXPECT_EQ (juce::String::fromUTF8 (data + size - 2, 2), "\r\n");

    for (int i = 0; i < size; ++i)
    {
        // Each line feed needs a carriage return before it. Testing i > 0 first keeps a line feed
        // at byte 0 from reading in front of the data.
        if (data[i] == '\n')
        {
            ASSERT_TRUE (i > 0 && data[i - 1] == '\r') << "a bare line feed at byte " << i;
        }
    }
}

TEST (EmbeddedResources, ShaderTextsArePlainTextEndedByAZero)
{
    for (const auto* name : { "GrooveShader_shader", "BackgroundShader_shader", "StickerShader_shader", "CoarseShader_shader" })
    {
        SCOPED_TRACE (name);
        int size = 0;
        const auto* data = lookUp (name, size);
        ASSERT_NE (data, nullptr);
        ASSERT_GT (size, 0);
        // A zero inside the text fails here, and so does a byte from 128 up where char is signed,
        // since it is then negative.
        EXPECT_TRUE (std::all_of (data, data + size, [] (char c)
                                  { return c > 0; }))
            << "ASCII only";
        // The terminator lies just past the reported size, so the text can be used as a C string
        // although size does not count it.
        EXPECT_EQ (data[size], 0);
    }
}

TEST (EmbeddedResources, LookUpIsExactAndCaseSensitive)
{
    // These differ from stored names in case, a missing suffix or a trailing blank, or are not in
    // the table; each must give null and size 0.
    for (const auto* name : { "Presets_xml", "PRESETS_XML", "presets", "presets_xml ", "mask_png", "" })
    {
        SCOPED_TRACE (name);
        int size = 0;
        EXPECT_EQ (lookUp (name, size), nullptr);
        EXPECT_EQ (size, 0);
    }

    int size = 0;
    // A null name counts as a miss too and must not be read.
    EXPECT_EQ (lookUp (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST (EmbeddedResources, NameHashTakesBytesAsSigned)
{
    // 'q' * 31 + (signed) 0xF0 equals 'm' * 31 + 'l': the hash of "presets_xq\xF0" is that
    // of "presets_xml" only when the byte counts as -16, and the name is not compared again.
    int size = 0;
    // In numbers: 113 x 31 - 16 = 3487 and 109 x 31 + 108 = 3487. Taken as unsigned, 0xF0 would
    // give 3743 and the lookup would miss.
    const auto* data = lookUp ("presets_xq\xF0", size);
    EXPECT_EQ (data, BinaryData::presets_xml);
    EXPECT_EQ (size, 8201);
}

TEST (EmbeddedResources, IconFontStaysOutsideTheNamedTable)
{
    // The whole name is searched, in any case, because the table's entries are identifiers in
    // which a file's extension is just a suffix.
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        EXPECT_FALSE (juce::String (BinaryData::namedResourceList[i]).containsIgnoreCase ("otf"));
}

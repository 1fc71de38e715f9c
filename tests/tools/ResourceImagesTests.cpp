#include <gtest/gtest.h>

#include "BinaryData.h"
#include "ToolRun.h"

#include <juce_graphics/juce_graphics.h>

namespace
{
const char* const imageNames[] = { "led100.png", "led125.png", "led150.png", "Knob_Noise.png", "Knob_Metallic_Highlight.png", "discConicalGradient.png", "discConicalGradientBright.png", "discWritten.png", "lathe.png", "side.jpg", "front.jpg", "top.jpg", "bottom.jpg", "refl_side.png", "refl_bottom.png", "stickerTexture.png" };

juce::Image embeddedImage (const char* name)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name, size);
    return data != nullptr ? juce::ImageFileFormat::loadFrom (data, (size_t) size) : juce::Image();
}

float meanBrightness (const juce::Image& image)
{
    double sum = 0.0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            sum += image.getPixelAt (x, y).getBrightness();

    return (float) (sum / (image.getWidth() * image.getHeight()));
}
} // namespace

TEST (ResourceImages, TwoRunsWriteTheBytesThatAreEmbedded)
{
    const juce::TemporaryFile first, second;
    ASSERT_EQ (runTool (QVN_RESOURCE_IMAGES_PATH, first.getFile()), 0);
    ASSERT_EQ (runTool (QVN_RESOURCE_IMAGES_PATH, second.getFile()), 0);

    for (const auto* name : imageNames)
    {
        SCOPED_TRACE (name);
        juce::MemoryBlock a, b;
        ASSERT_TRUE (first.getFile().getChildFile (name).loadFileAsData (a));
        ASSERT_TRUE (second.getFile().getChildFile (name).loadFileAsData (b));
        EXPECT_GT (a.getSize(), 0u);
        EXPECT_TRUE (a == b);

        int size = 0;
        const auto* embedded = BinaryData::getNamedResource (juce::String (name).replace (".", "_").toRawUTF8(), size);
        ASSERT_NE (embedded, nullptr);
        EXPECT_TRUE (a == juce::MemoryBlock (embedded, (size_t) size));
    }

    first.getFile().deleteRecursively();
    second.getFile().deleteRecursively();
}

TEST (ResourceImages, LedStripsStackUnlitAndFiveLitCells)
{
    // Hue of the lit colours: green, red, yellow, orange, blue.
    const float hues[] = { 0.36f, 0.0f, 0.15f, 0.09f, 0.59f };

    for (const auto* name : { "led100_png", "led125_png", "led150_png" })
    {
        SCOPED_TRACE (name);
        int size = 0;
        const auto* data = BinaryData::getNamedResource (name, size);
        const auto strip = juce::ImageFileFormat::loadFrom (data, (size_t) size);
        const auto cell = strip.getWidth();
        ASSERT_EQ (strip.getHeight(), cell * 6);

        // Probed off the centre, clear of the highlight, in the middle of each lens.
        const auto probe = [&] (int row)
        { return strip.getPixelAt (cell / 2, row * cell + (cell * 5) / 8); };

        EXPECT_LT (probe (0).getSaturation(), 0.1f);
        EXPECT_LT (probe (0).getBrightness(), 0.4f);

        for (int row = 1; row < 6; ++row)
        {
            SCOPED_TRACE (row);
            const auto lit = probe (row);
            EXPECT_GT (lit.getSaturation(), 0.4f);
            const auto hueDistance = std::abs (lit.getHue() - hues[row - 1]);
            EXPECT_LT (juce::jmin (hueDistance, 1.0f - hueDistance), 0.05f);
        }
    }
}

TEST (ResourceImages, TurntablePicturesHaveTheirSizesWithAlphaAndTheBrightSheenIsLighter)
{
    struct Case
    {
        const char* name;
        int width, height;
    };

    const Case cases[] = {
        { "discConicalGradient_png", 255, 118 },
        { "discConicalGradientBright_png", 510, 236 },
        { "discWritten_png", 510, 236 },
        { "lathe_png", 510, 236 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto image = embeddedImage (c.name);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), c.width);
        EXPECT_EQ (image.getHeight(), c.height);
        EXPECT_TRUE (image.hasAlphaChannel());
    }

    EXPECT_GT (meanBrightness (embeddedImage ("discConicalGradientBright_png")),
               meanBrightness (embeddedImage ("discConicalGradient_png")) + 0.1f);
}

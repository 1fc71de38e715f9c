/*
 * Checks the generated artwork the program embeds, in two ways. The first test runs the image tool
 * twice into temporary folders and compares its files byte for byte, with each other and with the
 * embedded copies. The other tests leave the tool alone: they decode the embedded data through the
 * helpers and probe pixels, sizes and path geometry. The first test thus ties the tool to the
 * embedded bytes, and the others tie those bytes to what the editor expects to draw.
 */
#include <gtest/gtest.h>

#include "BinaryData.h"
#include "EditorOutlines.h"
#include "ToolRun.h"

#include <juce_graphics/juce_graphics.h>

namespace
{
// File names as the tool writes them; the embedded resource's name follows by turning the dot into
// an underscore, so "led100.png" is looked up as "led100_png".
const char* const imageNames[] = { "led100.png", "led125.png", "led150.png", "Knob_Noise.png", "Knob_Metallic_Highlight.png", "discConicalGradient.png", "discConicalGradientBright.png", "discWritten.png", "lathe.png", "side.jpg", "front.jpg", "top.jpg", "bottom.jpg", "refl_side.png", "refl_bottom.png", "stickerTexture.png", "background100.png", "background125.png", "background150.png", "background2100.png", "background2125.png", "background2150.png" };

// One embedded vector shape and the file the tool writes for it; the pointer refers to the
// embedded bytes and owns nothing.
struct Outline
{
    const char* file;
    const char* data;
    int size;
};

// The order matters: the proportions test pairs these entries with its boxes by index and takes
// entry 0 as the logo.
const Outline outlines[] = {
    { "logoOutline.path", EditorOutlines::logoOutline_path, EditorOutlines::logoOutline_pathSize },
    { "nameOutline.path", EditorOutlines::nameOutline_path, EditorOutlines::nameOutline_pathSize },
    { "taglineOutline.path", EditorOutlines::taglineOutline_path, EditorOutlines::taglineOutline_pathSize },
};

juce::Path embeddedOutline (const Outline& outline)
{
    juce::Path path;
    path.loadPathFromData (outline.data, (size_t) outline.size);
    return path;
}

// Takes the resource name with its underscore, not the file name. An unknown name gives an invalid
// image, which callers can test with isValid().
juce::Image embeddedImage (const char* name)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name, size);
    return data != nullptr ? juce::ImageFileFormat::loadFrom (data, (size_t) size) : juce::Image();
}

// Averages over the pixel count, so pictures of different sizes can be compared. The image must
// not be empty, as the division would then be zero by zero.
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
    // These only supply unique paths; each is handed to the tool as its output folder.
    const juce::TemporaryFile first, second;
    // runTool gives -1 when the tool does not start or runs out of time, so comparing with 0
    // covers those cases as well as a failing exit code.
    ASSERT_EQ (runTool (QVN_RESOURCE_IMAGES_PATH, first.getFile()), 0);
    ASSERT_EQ (runTool (QVN_RESOURCE_IMAGES_PATH, second.getFile()), 0);

    for (const auto* name : imageNames)
    {
        SCOPED_TRACE (name);
        juce::MemoryBlock a, b;
        ASSERT_TRUE (first.getFile().getChildFile (name).loadFileAsData (a));
        ASSERT_TRUE (second.getFile().getChildFile (name).loadFileAsData (b));
        // Two empty files would compare equal, so the size is checked first.
        EXPECT_GT (a.getSize(), 0u);
        // Kept apart from the embedded comparison: a failure here means the tool's output varies
        // between runs, while a failure only below means the embedded copy differs from what the
        // tool writes.
        EXPECT_TRUE (a == b);

        int size = 0;
        const auto* embedded = BinaryData::getNamedResource (juce::String (name).replace (".", "_").toRawUTF8(), size);
        ASSERT_NE (embedded, nullptr);
        EXPECT_TRUE (a == juce::MemoryBlock (embedded, (size_t) size));
    }

    for (const auto& outline : outlines)
    {
        SCOPED_TRACE (outline.file);
        juce::MemoryBlock a, b;
        ASSERT_TRUE (first.getFile().getChildFile (outline.file).loadFileAsData (a));
        ASSERT_TRUE (second.getFile().getChildFile (outline.file).loadFileAsData (b));
        EXPECT_TRUE (a == b);
        EXPECT_TRUE (a == juce::MemoryBlock (outline.data, (size_t) outline.size));
    }

    // The folders have content, which a plain file deletion does not remove, so they are emptied
    // and deleted here.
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
        // Cells are square and stacked downwards, so the width gives the cell size and the height
        // must be six of them.
        ASSERT_EQ (strip.getHeight(), cell * 6);

        // Probed off the centre, clear of the highlight, in the middle of each lens.
        const auto probe = [&] (int row)
        { return strip.getPixelAt (cell / 2, row * cell + (cell * 5) / 8); };

        // Row 0 is the unlit lens: nearly grey and dark.
        EXPECT_LT (probe (0).getSaturation(), 0.1f);
        EXPECT_LT (probe (0).getBrightness(), 0.4f);

        // Lit rows start at 1, hence the index row - 1 into the hues.
        for (int row = 1; row < 6; ++row)
        {
            SCOPED_TRACE (row);
            const auto lit = probe (row);
            EXPECT_GT (lit.getSaturation(), 0.4f);
            const auto hueDistance = std::abs (lit.getHue() - hues[row - 1]);
            // Hue is a circle from 0 to 1, so the shorter way round counts: a red of 0.98 against
            // 0.0 is 0.98 apart directly but only 0.02 across the wrap, and passes.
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

TEST (ResourceImages, LathePageArtworkDrawsTheCaptionsNoWidgetShows)
{
    // "PREPROCESSORS" over the filters and "Outp. Over" under the overshoot lamp: light
    // strokes on the dark ground where the lathe page has them, at every scale.
    for (const auto& [name, scale] : { std::pair { "background100_png", 1.0f }, std::pair { "background125_png", 1.25f }, std::pair { "background150_png", 1.5f } })
    {
        SCOPED_TRACE (name);
        const auto image = embeddedImage (name);
        // Regions are given at scale 1.0 and scaled to the picture: at 1.5, (200, 150, 100, 20)
        // becomes (300, 225, 150, 30).
        const auto region = [&image, scale = scale] (float x, float y, float w, float h)
        {
            return image.getClippedImage (juce::Rectangle<float> (x * scale, y * scale, w * scale, h * scale).toNearestInt());
        };

        // The maximum is used because thin strokes hardly move an average; a single light pixel is
        // enough to show that something is drawn.
        const auto brightest = [] (const juce::Image& part)
        {
            float most = 0.0f;

            for (int y = 0; y < part.getHeight(); ++y)
                for (int x = 0; x < part.getWidth(); ++x)
                    most = juce::jmax (most, part.getPixelAt (x, y).getBrightness());

            return most;
        };

        EXPECT_GT (brightest (region (16.0f, 198.0f, 90.0f, 9.0f)), 0.4f);
        EXPECT_GT (brightest (region (578.0f, 250.0f, 24.0f, 17.0f)), 0.4f);
        EXPECT_LT (brightest (region (200.0f, 150.0f, 100.0f, 20.0f)), 0.25f); // plain panel
    }
}

TEST (ResourceImages, OutlinesFillTheBoxesTheEditorDrawsThemIn)
{
    // Logo 43 x 35, name 151 x 21 and the line under it 152 x 10: each drawn with its
    // proportions kept, so a shape far off its box's proportions would shrink to a sliver.
    const float boxProportions[] = { 43.0f / 35.0f, 151.0f / 21.0f, 152.0f / 10.0f };

    for (size_t i = 0; i < std::size (outlines); ++i)
    {
        SCOPED_TRACE (outlines[i].file);
        const auto path = embeddedOutline (outlines[i]);
        ASSERT_FALSE (path.isEmpty());
        // The tolerance is a tenth of the box's own ratio: for the logo, about 1.23 give or take
        // 0.12.
        EXPECT_NEAR (path.getBounds().getAspectRatio(), boxProportions[i], 0.1f * boxProportions[i]);
    }

    // The logo's rings are holes in the disc, not a filled blot.
    const auto logo = embeddedOutline (outlines[0]);
    // The probe points below are in the 43 x 35 box's coordinates, so the path is first fitted
    // into that box with its proportions kept.
    const auto transform = logo.getTransformToScaleToFit ({ 0.0f, 0.0f, 43.0f, 35.0f }, true);
    auto placed = logo;
    placed.applyTransform (transform);
    EXPECT_TRUE (placed.contains (17.5f, 1.5f)); // the rim
    EXPECT_FALSE (placed.contains (17.5f, 5.0f)); // between rim and first groove
    EXPECT_TRUE (placed.contains (17.5f, 17.5f - 3.75f)); // the label
}

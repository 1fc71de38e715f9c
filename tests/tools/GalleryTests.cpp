#include <gtest/gtest.h>

#include "Gallery.h"
#include "ToolRun.h"

#include <set>
#include <string>

namespace
{
/** Distinct colours in the picture, counted up to a limit: a blank page has one, a page of
    flat boxes a few, and text or shading many.
*/
size_t countColours (const juce::Image& picture, size_t limit)
{
    std::set<juce::uint32> colours;
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < pixels.height && colours.size() < limit; ++y)
        for (int x = 0; x < pixels.width && colours.size() < limit; ++x)
            colours.insert (pixels.getPixelColour (x, y).getARGB());

    return colours.size();
}
} // namespace

// Each part of the gallery is written by a run of its own, so that a loaded machine spends
// its time limit on one part's pictures, not on all some 160 of them.
class GalleryPart : public testing::TestWithParam<std::string>
{
};

TEST_P (GalleryPart, WritesEveryPageAtTheThreeScales)
{
    const juce::String part (GetParam());
    const juce::TemporaryFile folder;
    ASSERT_EQ (runTool (QVN_GALLERY_PATH, folder.getFile(), 240000, { part }), 0);

    for (const auto& entry : Gallery::getEntries (part))
    {
        SCOPED_TRACE (entry.name);
        const auto nominal = entry.create (1.0f);

        for (const auto* suffix : { "-100.png", "-125.png", "-150.png" })
        {
            const auto picture = juce::ImageFileFormat::loadFrom (folder.getFile().getChildFile (entry.name + suffix));
            ASSERT_TRUE (picture.isValid()) << suffix;
            EXPECT_GE (picture.getWidth(), nominal->getWidth());
            EXPECT_GE (picture.getHeight(), nominal->getHeight());

            // Something drawn with text or shading, not a plain fill.
            EXPECT_GE (countColours (picture, 16), 16u) << suffix;
        }

        // The larger scales draw larger pages.
        const auto large = juce::ImageFileFormat::loadFrom (folder.getFile().getChildFile (entry.name + "-150.png"));
        EXPECT_GT (large.getWidth() * large.getHeight(), nominal->getWidth() * nominal->getHeight());
    }

    // The microscope's frames, read back from OpenGL beside the pages' snapshots.
    if (part == "microscope")
    {
        for (const auto* mode : { "groove", "disc" })
        {
            for (const auto scale : Gallery::scales)
            {
                const auto name = juce::String ("inspection-microscope-") + mode + "-" + juce::String (juce::roundToInt (scale * 100.0f)) + ".png";
                SCOPED_TRACE (name);
                const auto picture = juce::ImageFileFormat::loadFrom (folder.getFile().getChildFile (name));
                ASSERT_TRUE (picture.isValid());
                EXPECT_EQ (picture.getWidth(), juce::roundToInt (548 * scale));
                EXPECT_GE (countColours (picture, 16), 16u);
            }
        }
    }

    if (part == "report")
    {
        EXPECT_TRUE (folder.getFile().getChildFile ("inspection-report.png").existsAsFile());
    }

    folder.getFile().deleteRecursively();
}

/** A test's name from its part's: letters and digits only. */
std::string nameOfPart (const testing::TestParamInfo<std::string>& part)
{
    return juce::String (part.param).removeCharacters ("-").toStdString();
}

INSTANTIATE_TEST_SUITE_P (Gallery, GalleryPart, testing::ValuesIn (Gallery::getPartNames()), nameOfPart);

TEST (Gallery, PartsHoldEveryPageOnceAndRefuseUnknownNames)
{
    size_t inParts = 0;

    for (const auto& part : Gallery::getPartNames())
        inParts += Gallery::getEntries (part).size();

    EXPECT_EQ (inParts, Gallery::getEntries().size());

    const juce::TemporaryFile folder;
    EXPECT_NE (runTool (QVN_GALLERY_PATH, folder.getFile(), 60000, { "no-such-part" }), 0);
    folder.getFile().deleteRecursively();
}

TEST (Gallery, NamesAreUnique)
{
    // A second page of the same name would overwrite the first one's pictures.
    std::set<juce::String> names;

    for (const auto& entry : Gallery::getEntries())
        EXPECT_TRUE (names.insert (entry.name).second) << entry.name;
}

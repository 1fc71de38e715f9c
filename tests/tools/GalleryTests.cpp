#include <gtest/gtest.h>

#include "Gallery.h"
#include "ToolRun.h"

#include <set>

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

TEST (Gallery, WritesEveryPageAtTheThreeScales)
{
    const juce::TemporaryFile folder;
    // Some 160 pictures: on a loaded machine that takes a while.
    ASSERT_EQ (runTool (QVN_GALLERY_PATH, folder.getFile(), 240000), 0);

    const auto entries = Gallery::getEntries();
    ASSERT_FALSE (entries.empty());

    for (const auto& entry : entries)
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

    folder.getFile().deleteRecursively();
}

TEST (Gallery, NamesAreUnique)
{
    // A second page of the same name would overwrite the first one's pictures.
    std::set<juce::String> names;

    for (const auto& entry : Gallery::getEntries())
        EXPECT_TRUE (names.insert (entry.name).second) << entry.name;
}

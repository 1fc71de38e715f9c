#include <gtest/gtest.h>

#include "Gallery.h"
#include "ToolRun.h"

TEST (Gallery, WritesEveryPageAtTheThreeScales)
{
    const juce::TemporaryFile folder;
    ASSERT_EQ (runTool (QVN_GALLERY_PATH, folder.getFile()), 0);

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
        }

        // The larger scales draw larger pages.
        const auto large = juce::ImageFileFormat::loadFrom (folder.getFile().getChildFile (entry.name + "-150.png"));
        EXPECT_GT (large.getWidth() * large.getHeight(), nominal->getWidth() * nominal->getHeight());
    }

    folder.getFile().deleteRecursively();
}

#include "common/MessageLoop.h"
#include "common/RecordingGraphicsContext.h"
#include "gui/editor/main/Background.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

#include <mutex>

// The lathe page's picture, then the three header outlines each filling its box with its
// proportions kept and centred, then the edition word; the inspection page's picture alone.
TEST (Background, LathePageDrawsItsPictureTheOutlinesInTheirBoxesAndTheEditionWord)
{
    struct Box
    {
        juce::Rectangle<float> area;
        juce::uint32 colour;
    };

    const Box boxes[] = { { { 16.0f, 18.0f, 43.0f, 35.0f }, 0xfff0f0f0 }, { { 68.0f, 18.0f, 151.0f, 21.0f }, 0xfff0f0f0 }, { { 68.0f, 43.0f, 152.0f, 10.0f }, 0xff707070 } };

    for (const auto scale : { 1.0f, 1.25f, 1.5f })
    {
        for (const auto inspection : { false, true })
        {
            SCOPED_TRACE (juce::String (scale) + (inspection ? " inspection" : " lathe"));
            Background background;
            background.setScale (scale);
            background.setInspectionMode (inspection);
            background.setBounds (0, 0, juce::roundToInt (1096 * scale), juce::roundToInt (664 * scale));

            RecordingCanvas canvas (background.getWidth(), background.getHeight());
            background.paint (canvas.g);
            const auto& fills = canvas.context.fills;

            ASSERT_FALSE (fills.empty());
            EXPECT_EQ (fills[0].kind, RecordingGraphicsContext::Fill::image);
            EXPECT_EQ (fills[0].picture.getBounds(), background.getLocalBounds());

            if (inspection)
            {
                EXPECT_EQ (fills.size(), 1u);
                EXPECT_TRUE (canvas.context.glyphs.empty());
                continue;
            }

            ASSERT_EQ (fills.size(), 4u);

            for (size_t i = 0; i < 3; ++i)
            {
                const auto box = boxes[i].area * scale;
                const auto drawn = fills[i + 1].getBounds();
                EXPECT_EQ (fills[i + 1].kind, RecordingGraphicsContext::Fill::path);
                EXPECT_EQ (fills[i + 1].getColour(), juce::Colour (boxes[i].colour));
                EXPECT_NEAR (drawn.getCentreX(), box.getCentreX(), 0.5f) << i;
                EXPECT_NEAR (drawn.getCentreY(), box.getCentreY(), 0.5f) << i;
                EXPECT_TRUE (std::abs (drawn.getWidth() - box.getWidth()) < 0.5f || std::abs (drawn.getHeight() - box.getHeight()) < 0.5f) << i;
                EXPECT_TRUE (box.expanded (0.5f).contains (drawn)) << i;
            }

            EXPECT_FALSE (canvas.context.findText (Background::editionWord).empty());
        }
    }
}

// The picture of the page not shown is in JUCE's image cache before any paint, decoded by
// another thread than the message thread (this one, which never paints here), and held there
// while the page may be switched to: the cache's clean-up does not drop it.
TEST (Background, DecodesTheOtherPagesPictureBeforehandOnAThreadOfItsOwn)
{
    struct Decodes
    {
        std::mutex lock;
        int count = 0, onTheMessageThread = 0;
    };

    const auto cached = [] (const char* resource)
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource (resource, size);
        return data != nullptr && juce::ImageCache::getFromHashCode ((juce::int64) (juce::pointer_sized_int) data).isValid();
    };

    const auto waitForPictures = [] (const Background& background)
    {
        // The check is what the cache holds once the decodes have ended.
        return turnUntil ([] {}, [&]
                          { return background.arePicturesReady(); });
    };

    const struct
    {
        float scale;
        const char* lathe;
        const char* inspection;
    } cases[] = { { 1.0f, "background100_png", "background2100_png" },
                  { 1.25f, "background125_png", "background2125_png" },
                  { 1.5f, "background150_png", "background2150_png" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        juce::ImageCache::releaseUnusedImages();
        ASSERT_FALSE (cached (c.inspection));
        ASSERT_FALSE (cached (c.lathe));

        Decodes decodes;
        Background background;
        background.setDecodeObserver ([&decodes]
                                      {
                                          const std::lock_guard<std::mutex> sl (decodes.lock);
                                          ++decodes.count;

                                          if (juce::MessageManager::existsAndIsCurrentThread())
                                              ++decodes.onTheMessageThread; });
        background.setScale (c.scale);
        ASSERT_TRUE (waitForPictures (background));
        juce::ImageCache::releaseUnusedImages();
        EXPECT_TRUE (cached (c.inspection));

        background.setInspectionMode (true);
        ASSERT_TRUE (waitForPictures (background));
        juce::ImageCache::releaseUnusedImages();
        EXPECT_TRUE (cached (c.lathe));
        EXPECT_TRUE (cached (c.inspection));

        // The decodes asked for once the observer was set: the lathe page's at least.
        const std::lock_guard<std::mutex> sl (decodes.lock);
        EXPECT_GE (decodes.count, 1);
        EXPECT_EQ (decodes.onTheMessageThread, 0);
    }
}

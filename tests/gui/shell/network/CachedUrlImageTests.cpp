#include <gtest/gtest.h>

#include "gui/shell/network/CachedUrlImage.h"

#include "LocalHttpServer.h"
#include "common/MessageLoop.h"

namespace
{
juce::Image solid (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, false);
    image.clear (image.getBounds(), colour);
    return image;
}

std::string pngOf (const juce::Image& image)
{
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (image, png);
    return { static_cast<const char*> (png.getData()), png.getDataSize() };
}

/** Resampling blurs the edges a little: a colour within 4 of the expected one per channel. */
bool closeTo (juce::Colour actual, juce::Colour expected)
{
    const auto near = [] (juce::uint8 a, juce::uint8 b)
    { return std::abs ((int) a - (int) b) <= 4; };
    return near (actual.getRed(), expected.getRed()) && near (actual.getGreen(), expected.getGreen())
           && near (actual.getBlue(), expected.getBlue()) && near (actual.getAlpha(), expected.getAlpha());
}

/** Delivers messages until the image has arrived or the time limit has passed. */
bool deliverUntilShown (CachedUrlImage& view)
{
    return dispatchUntil ([&]
                          { return view.getImage().isValid(); });
}
} // namespace

TEST (CachedUrlImage, HalvesThenScalesToTheExactSize)
{
    struct Case
    {
        int width, height, targetWidth, targetHeight;
    };

    for (const auto& c : { Case { 1600, 800, 200, 100 }, Case { 300, 300, 100, 100 }, Case { 400, 200, 200, 100 }, Case { 10, 10, 50, 50 }, Case { 1000, 1, 10, 1 }, Case { 64, 64, 0, -3 } })
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        const auto result = CachedUrlImage::rescaleByHalving (solid (c.width, c.height, juce::Colours::orange), c.targetWidth, c.targetHeight);
        EXPECT_EQ (result.getWidth(), juce::jmax (1, c.targetWidth));
        EXPECT_EQ (result.getHeight(), juce::jmax (1, c.targetHeight));
        EXPECT_PRED2 (closeTo, result.getPixelAt (result.getWidth() / 2, result.getHeight() / 2), juce::Colours::orange);
    }
}

TEST (CachedUrlImage, CoversTheComponentWithTheImageReduced)
{
    struct Case
    {
        int width, height; // of the image
        int viewWidth, viewHeight;
        int shownWidth, shownHeight;
    };

    const Case cases[] = {
        { 400, 200, 100, 100, 200, 100 }, // wider: the height fits
        { 1600, 800, 100, 100, 200, 100 },
        { 100, 400, 200, 100, 200, 800 }, // narrower: the width fits
        { 300, 150, 200, 100, 300, 150 }, // the same proportions: kept
        { 333, 100, 100, 100, 333, 100 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        CachedUrlImage view;
        view.setSize (c.viewWidth, c.viewHeight);
        EXPECT_EQ (view.getSpinner().getBounds(), juce::Rectangle<int> ((c.viewWidth - 40) / 2, (c.viewHeight - 40) / 2, 40, 40));

        view.imageReceived (&view.getRequest(), solid (c.width, c.height, juce::Colours::teal));
        EXPECT_EQ (view.getImage().getBounds(), juce::Rectangle<int> (c.shownWidth, c.shownHeight));
        EXPECT_EQ (view.getImagePlacement(), juce::RectanglePlacement (juce::RectanglePlacement::fillDestination));
        EXPECT_FALSE (view.getSpinner().isVisible());
        EXPECT_FALSE (view.getSpinner().isTimerRunning());

        const auto picture = view.createComponentSnapshot (view.getLocalBounds());
        EXPECT_PRED2 (closeTo, picture.getPixelAt (0, 0), juce::Colours::teal);
        EXPECT_PRED2 (closeTo, picture.getPixelAt (c.viewWidth - 1, c.viewHeight - 1), juce::Colours::teal);
    }

    // Another request's image is not this view's.
    CachedUrlImage view;
    AsyncUrl other;
    view.setSize (100, 100);
    view.imageReceived (&other, solid (50, 50, juce::Colours::red));
    EXPECT_FALSE (view.getImage().isValid());
    EXPECT_TRUE (view.getSpinner().isVisible());
}

TEST (CachedUrlImage, LoadsALocalFileOrAServedImage)
{
    const auto image = solid (480, 240, juce::Colours::purple);
    const auto file = juce::File::createTempFile (".png");
    const auto png = pngOf (image);
    ASSERT_TRUE (file.replaceWithData (png.data(), png.size()));
    LocalHttpServer server ({ LocalHttpServer::Behaviour::answer, 200, png, "Content-Type: image/png\r\n" });

    for (const auto& url : { juce::URL (file), server.getUrl ("/image.png") })
    {
        SCOPED_TRACE (url.toString (false));
        CachedUrlImage view;
        view.setSize (120, 120);
        ASSERT_TRUE (view.load (url));
        EXPECT_EQ (view.getAddress(), url.toString (true));
        EXPECT_TRUE (view.getSpinner().isVisible() && view.getSpinner().isTimerRunning());
        EXPECT_FALSE (view.load (url)); // one at a time

        ASSERT_TRUE (deliverUntilShown (view));
        EXPECT_EQ (view.getImage().getBounds(), juce::Rectangle<int> (240, 120));
        EXPECT_FALSE (view.getSpinner().isVisible());
    }

    EXPECT_EQ (server.getRequestCount(), 1);
    file.deleteFile();
}

/*
 * Puts an image view through three kinds of failed load and checks that each ends in a modal
 * warning box with one button, a hidden spinner and no image. The box is looked up as the
 * currently modal component, so each round closes its own before the next begins.
 */
#include <gtest/gtest.h>

#include "gui/shell/network/CachedUrlImage.h"

#include "common/MessageLoop.h"

namespace
{
/** The box the view opened, once the messages that open it were delivered; null when it
    never opened. */
juce::AlertWindow* findBox()
{
    juce::AlertWindow* box = nullptr;
    // Each try stores its cast, so a modal component of another type leaves the pointer null and
    // the wait goes on.
    dispatchUntil ([&]
                   { return (box = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent())) != nullptr; });
    return box;
}
} // namespace

TEST (CachedUrlImageOnDisplay, ImageThatCannotBeHadShowsAWarning)
{
    const auto folder = juce::File::createTempFile ("images");
    ASSERT_TRUE (folder.createDirectory());
    const auto garbage = folder.getChildFile ("garbage.png");
    // The file exists, so this case gets past finding it and fails on its content.
    ASSERT_TRUE (garbage.replaceWithText ("not an image"));

    struct Case
    {
        const char* what;
        juce::URL url; // none: the request reports a failure
    };

    const Case cases[] = {
        { "a missing file", juce::URL (folder.getChildFile ("missing.png")) },
        { "bytes that decode to nothing", juce::URL (garbage) },
        { "a failed request", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        CachedUrlImage view;
        view.setSize (100, 100);

        // With no URL to load, the failure callback is called directly with the view's own
        // request; the other cases expect load to return true and fail afterwards.
        if (c.url.isEmpty())
            view.requestFailed (&view.getRequest(), "404");
        else
            ASSERT_TRUE (view.load (c.url));

        auto* box = findBox();
        ASSERT_NE (box, nullptr) << "the failure's box never opened";
        EXPECT_EQ (box->getName(), CachedUrlImage::failureTitle);
        EXPECT_EQ (box->getNumButtons(), 1);
        EXPECT_FALSE (view.getSpinner().isVisible());
        EXPECT_FALSE (view.getImage().isValid());

        box->exitModalState (0);
        dispatchPendingMessages();
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    }

    folder.deleteRecursively();
}

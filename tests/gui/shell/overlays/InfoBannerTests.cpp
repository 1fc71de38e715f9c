/*
 * Checks when an InfoBanner closes, what a click on it sends, and how it lays out and paints
 * itself. The Banner fixture joins a banner of fixed size to an OverlayListener, which turns its
 * change and action broadcasts into strings. The broadcasts come through the message loop, so the
 * tests read them with received(), which delivers the pending ones first.
 */
#include <gtest/gtest.h>

#include "gui/shell/overlays/InfoBanner.h"
#include "overlays/OverlayListener.h"

namespace
{
constexpr int bannerWidth = 400, bannerHeight = 30;

struct Banner
{
    Banner (const juce::String& action, int timeoutMs, float scale = 1.0f)
        : banner (juce::Colour (0xff3260c1), "Latency changed: restart playback", action, timeoutMs)
    {
        banner.setScale (scale);
        banner.setSize (bannerWidth, bannerHeight);
    }

    juce::Button& closeButton()
    {
        // Depends on the close button being the banner's first child.
        auto* button = dynamic_cast<juce::Button*> (banner.getChildComponent (0));
        jassert (button != nullptr);
        return *button;
    }

    void clickAt (float x)
    {
        // Only the release is simulated, so the result rests on mouseUp() and the x position
        // alone.
        banner.mouseUp (mouseEventOn (banner, { x, 10.0f }, { x, 10.0f }));
    }

    InfoBanner banner;
    // Declared after the banner because it unregisters from it when destroyed, and members are
    // destroyed in reverse order.
    OverlayListener listener { banner };
};
} // namespace

TEST (InfoBanner, TimeOutStartsOnlyWhenGiven)
{
    Banner staying ({}, 0);
    EXPECT_FALSE (staying.banner.isTimerRunning());
    EXPECT_TRUE (staying.listener.received().isEmpty());

    Banner timed ({}, 5000);
    EXPECT_TRUE (timed.banner.isTimerRunning());
    EXPECT_EQ (timed.banner.getTimerInterval(), 5000);

    // The time-out closes the banner once: the callback stops the timer.
    timed.banner.timerCallback();
    EXPECT_FALSE (timed.banner.isTimerRunning());
    EXPECT_EQ (timed.listener.received(), juce::StringArray ("change"));
}

TEST (InfoBanner, ClicksLeftOfTheCloseZone)
{
    struct Case
    {
        const char* what;
        juce::String action;
        float x;
        juce::StringArray expected;
    };

    // At a width of 400 the zone starts at x 366: a click at 365 still closes the banner, one at
    // 366 sends nothing even with an action set.
    const Case cases[] = {
        { "action: sent, banner stays", "banner_showLatency", 20.0f, { "action: banner_showLatency" } },
        { "no action: closes", {}, 20.0f, { "change" } },
        { "last pixel before the zone", {}, (float) (bannerWidth - 35), { "change" } },
        { "inside the 34-pixel zone", "banner_showLatency", (float) (bannerWidth - 34), {} },
        { "inside the zone, no action", {}, (float) (bannerWidth - 1), {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Banner b (c.action, 0, 1.5f); // the zone stays 34 px at every scale
        b.clickAt (c.x);
        EXPECT_EQ (b.listener.received(), c.expected);
    }
}

TEST (InfoBanner, CloseButtonClosesUnlessTheDesktopAnimates)
{
    Banner b ("banner_showLatency", 0);
    auto& close = b.closeButton();
    EXPECT_EQ (close.getButtonText(), juce::String::charToString ((juce::juce_wchar) 0xf00d));

    juce::Component moving;
    moving.setBounds (0, 0, 10, 10);
    auto& animator = juce::Desktop::getInstance().getAnimator();
    // Runs for a minute, so it cannot end by itself during the test. The component has nothing to
    // do with the banner: any animation on the desktop holds the button back.
    animator.animateComponent (&moving, { 100, 0, 10, 10 }, 1.0f, 60000, false, 1.0, 1.0);
    ASSERT_TRUE (animator.isAnimating());

    // The click is only posted here; received() runs it while the animation is still going.
    close.triggerClick();
    EXPECT_TRUE (b.listener.received().isEmpty());

    animator.cancelAllAnimations (false);
    close.triggerClick();
    EXPECT_EQ (b.listener.received(), juce::StringArray ("change"));
}

TEST (InfoBanner, LayoutAndLightenedBackground)
{
    struct Case
    {
        float scale;
        juce::Rectangle<int> close;
    };

    // Inset and height are rounded apart: at 1.5 the inset of 3 becomes 4.5 and then 5, but the
    // height loses 6 * 1.5 = 9, not twice 5.
    const Case cases[] = {
        { 1.0f, { bannerWidth - 3 - 20, 3, 20, bannerHeight - 6 } },
        { 1.25f, { bannerWidth - 4 - 25, 4, 25, bannerHeight - 8 } },
        { 1.5f, { bannerWidth - 5 - 30, 5, 30, bannerHeight - 9 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        Banner b ({}, 0, c.scale);
        EXPECT_EQ (b.closeButton().getBounds(), c.close);
        EXPECT_TRUE (b.banner.isOpaque());

        // Each channel two thirds of the way to white, truncated: 0x32, 0x60, 0xc1 give
        // 186 (not 187), 202 and 234.
        const auto picture = b.banner.createComponentSnapshot (b.banner.getLocalBounds(), true, 1.0f);
        // x 340 lies left of the close button at each of these scales; its leftmost edge is 365.
        EXPECT_EQ (picture.getPixelAt (bannerWidth - 60, 2).getARGB(), juce::Colour (186, 202, 234).getARGB());
    }
}

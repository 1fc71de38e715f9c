#include <gtest/gtest.h>

#include "gui/shell/help/BoundedJson.h"
#include "gui/shell/overlays/DynamicHelpOverlay.h"

#include "common/MessageLoop.h"
#include "common/RecordingGraphicsContext.h"
#include "common/TemporaryHome.h"

namespace
{
/** The overlay with the mouse, the desktop's counters and the displays given by the test,
    and its timer stopped: the test runs the ticks.
*/
struct TestOverlay : DynamicHelpOverlay
{
    static constexpr const char* productName = "Test Product";

    TestOverlay()
        : DynamicHelpOverlay (productName)
    {
        timerWasStarted = isTimerRunning();
        stopTimer();
    }

    PointerState readPointerState() const override { return pointer; }
    juce::Array<juce::Rectangle<int>> getDisplayAreas() const override { return displays; }

    /** One tick with the mouse at the point, the counters and button as given. */
    void tick (juce::Point<int> position)
    {
        pointer.position = position;
        timerCallback();
    }

    PointerState pointer { {}, 0, 0, false, true };
    juce::Array<juce::Rectangle<int>> displays { juce::Rectangle<int> (0, 0, 1920, 1080) };
    bool timerWasStarted = false;
};

/** The editor's place: the overlay look as the default look, a home of the test's own (so
    the user's help file is the test's), and an 800 x 500 editor window with the overlay
    over it. Four regions: two side by side with the toolbar keys, a silenced one and one
    whose key has no text.
*/
class HelpOnDisplay : public ::testing::Test
{
protected:
    HelpOnDisplay()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
        juce::Typeface::clearTypefaceCache();
    }

    ~HelpOnDisplay() override
    {
        overlay.reset();
        editor.reset();
        dispatchPendingMessages();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        juce::Typeface::clearTypefaceCache();
    }

    TestOverlay& open (float scale = 1.0f)
    {
        editor = std::make_unique<juce::Component>();
        editor->setBounds (editorX, editorY, 800, 500);
        editor->addToDesktop (0);

        overlay = std::make_unique<TestOverlay>();
        overlay->setScale (scale);
        editor->addAndMakeVisible (*overlay);
        overlay->setBounds (editor->getLocalBounds());

        overlay->addRegion (regionA, "help", HelpRegion::below);
        overlay->addRegion (regionB, "settings", HelpRegion::below);
        overlay->addRegion (silenced, "defectsPanel", HelpRegion::below);
        overlay->addRegion (untexted, "noSuchKey", HelpRegion::below);
        return *overlay;
    }

    /** Ticks in empty space until a tip would need the full wait again. */
    void restInEmptySpace()
    {
        for (int i = 0; i < 4; ++i)
            overlay->tick ({ 5, 450 + i });
    }

    static constexpr int editorX = 700, editorY = 150;
    const juce::Rectangle<int> regionA { 100, 100, 100, 40 }, regionB { 200, 100, 100, 40 };
    const juce::Rectangle<int> silenced { 400, 100, 100, 40 }, untexted { 600, 100, 100, 40 };
    const juce::Point<int> inA { 150, 120 }, inB { 250, 120 }, inSilenced { 450, 120 }, inUntexted { 650, 120 };

    TemporaryHome home;
    LookAndFeelOverlay look;
    std::unique_ptr<juce::Component> editor;
    std::unique_ptr<TestOverlay> overlay;
};
} // namespace

TEST_F (HelpOnDisplay, TransparentToClicksWithTheTipOnTheDesktop)
{
    auto& help = open();

    EXPECT_TRUE (help.timerWasStarted);
    bool self = true, children = true;
    help.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);
    EXPECT_EQ (help.getCachedComponentImage(), nullptr);
    EXPECT_TRUE (help.getTip().isOnDesktop());
    EXPECT_EQ (help.getTip().getParentComponent(), nullptr);
    EXPECT_FALSE (help.isTipShown());
    EXPECT_EQ (help.getHelpFileErrorBox(), nullptr);

    // An 800-wide overlay caps the bubble at 800 / 2.4; a wide one at 360.
    EXPECT_EQ (help.getTip().getMaximumWidth(), 333);
    help.setBounds (0, 0, 1200, 500);
    EXPECT_EQ (help.getTip().getMaximumWidth(), 360);
}

TEST_F (HelpOnDisplay, FirstRegisteredRegionWinsAndEdgesAreHalfOpen)
{
    auto& help = open();
    help.clearRegions();
    help.addRegion ({ 10, 10, 100, 50 }, "first");
    help.addRegion ({ 50, 20, 100, 50 }, "second");
    ASSERT_EQ (help.getRegions().size(), 2);
    EXPECT_EQ (help.getRegions()[1].side, HelpRegion::automatic);

    struct Case
    {
        juce::Point<int> point;
        int region;
    };

    for (const auto& c : { Case { { 10, 10 }, 0 }, Case { { 109, 59 }, 0 }, Case { { 60, 30 }, 0 }, Case { { 110, 30 }, 1 }, Case { { 149, 69 }, 1 }, Case { { 150, 30 }, -1 }, Case { { 60, 70 }, -1 }, Case { { 9, 10 }, -1 } })
    {
        SCOPED_TRACE (c.point.toString());
        EXPECT_EQ (help.findRegionAt (c.point), c.region);
    }
}

TEST_F (HelpOnDisplay, TipShowsSixTicksAfterTheTickThatFoundItsRegion)
{
    auto& help = open();
    restInEmptySpace();

    help.tick (inA);
    EXPECT_EQ (help.getRegionUnderMouse(), 0);

    for (int tick = 1; tick < DynamicHelpOverlay::ticksBeforeTip; ++tick)
    {
        help.tick (inA);
        EXPECT_FALSE (help.isTipShown()) << tick;
    }

    help.tick (inA);
    ASSERT_TRUE (help.isTipShown());
    EXPECT_EQ (help.getShownRegion(), 0);
    EXPECT_EQ (help.getTip().getTitle(), "Help");
    EXPECT_EQ (help.getTip().getAlpha(), 1.0f);
    EXPECT_TRUE (help.getTip().getDescriptionBox().isVisible());

    // Moving inside the region keeps it; moving straight on shows the next one at once.
    help.tick (inA + juce::Point<int> (20, 5));
    EXPECT_EQ (help.getShownRegion(), 0);
    help.tick (inB);
    EXPECT_TRUE (help.isTipShown());
    EXPECT_EQ (help.getShownRegion(), 1);
    EXPECT_EQ (help.getTip().getTitle(), "Settings");

    // Out into empty space it hides; back within three ticks, it shows at once.
    help.tick ({ 5, 450 });
    EXPECT_FALSE (help.isTipShown());
    EXPECT_EQ (help.getRegionUnderMouse(), -1);
    help.tick ({ 5, 451 });
    help.tick (inA);
    EXPECT_TRUE (help.isTipShown());
    EXPECT_EQ (help.getShownRegion(), 0);

    // After a longer rest it waits the full six ticks again.
    help.tick ({ 5, 450 });
    restInEmptySpace();
    help.tick (inB);

    for (int tick = 1; tick < DynamicHelpOverlay::ticksBeforeTip; ++tick)
        help.tick (inB);

    EXPECT_FALSE (help.isTipShown());
    help.tick (inB);
    EXPECT_TRUE (help.isTipShown());
}

TEST_F (HelpOnDisplay, ClickOrWheelHidesTheTipUntilTheRegionIsLeft)
{
    for (const auto wheel : { false, true })
    {
        SCOPED_TRACE (wheel ? "wheel" : "click");
        auto& help = open();
        help.tick (inA); // straight from the start: at once
        ASSERT_TRUE (help.isTipShown());

        (wheel ? help.pointer.wheelCount : help.pointer.clickCount) += 1;
        help.tick (inA);
        EXPECT_FALSE (help.isTipShown());

        for (int tick = 0; tick < 10; ++tick)
            help.tick (inA + juce::Point<int> (tick, 0));

        EXPECT_FALSE (help.isTipShown());

        // Left and entered again, the region's tip comes after the usual wait.
        help.tick ({ 5, 450 });
        help.tick (inA);

        for (int tick = 0; tick < DynamicHelpOverlay::ticksBeforeTip; ++tick)
            help.tick (inA);

        EXPECT_TRUE (help.isTipShown());
    }
}

TEST_F (HelpOnDisplay, HeldButtonShowsNoTip)
{
    auto& help = open();
    help.pointer.buttonDown = true;

    for (int tick = 0; tick < 10; ++tick)
    {
        help.tick (inA + juce::Point<int> (tick, 0));
        EXPECT_EQ (help.getRegionUnderMouse(), -1);
        EXPECT_FALSE (help.isTipShown());
    }

    help.pointer.buttonDown = false;
    help.tick (inA);
    EXPECT_EQ (help.getRegionUnderMouse(), 0);
}

TEST_F (HelpOnDisplay, LosingTheFocusHidesTheTip)
{
    auto& help = open();
    help.tick (inA);
    ASSERT_TRUE (help.isTipShown());

    help.pointer.windowHasFocus = false;
    help.tick (inA);
    EXPECT_FALSE (help.isTipShown());
    EXPECT_EQ (help.getRegionUnderMouse(), -1);
    EXPECT_EQ (help.getShownRegion(), -1);

    // Back in focus, the region is found again and waits the full six ticks.
    help.pointer.windowHasFocus = true;
    restInEmptySpace();
    help.tick (inA);
    EXPECT_FALSE (help.isTipShown());
}

TEST_F (HelpOnDisplay, SilencedKeyCountsAsShownAndKeysWithoutTextShowNothing)
{
    auto& help = open();
    help.tick (inSilenced);
    ASSERT_TRUE (help.isTipShown());
    EXPECT_EQ (help.getTip().getAlpha(), 0.0f);
    EXPECT_EQ (help.getTip().getTitle(), "*BLIND*");

    help.tick (inB);
    EXPECT_TRUE (help.isTipShown());
    EXPECT_EQ (help.getTip().getAlpha(), 1.0f);
    EXPECT_EQ (help.getTip().getTitle(), "Settings");

    help.tick ({ 5, 450 });
    help.tick (inUntexted);

    for (int tick = 0; tick < 10; ++tick)
        help.tick (inUntexted);

    EXPECT_FALSE (help.isTipShown());
}

TEST_F (HelpOnDisplay, TipWindowIsTheBubbleWithItsMarginOnTheScreen)
{
    for (const auto scale : { 1.0f, 1.5f })
    {
        SCOPED_TRACE (scale);
        auto& help = open (scale);
        help.clearRegions();
        help.addRegion ({ 10, 200, 60, 30 }, "help"); // far left: the bubble goes left, off the editor
        help.addRegion ({ 350, 20, 100, 30 }, "settings"); // top middle: above, off the editor
        help.tick ({ 20, 210 });
        ASSERT_TRUE (help.isTipShown());

        auto& tip = help.getTip();
        const auto margin = DynamicHelpTip::getWindowMargin (scale);
        const auto bubble = tip.getBounds().reduced (margin);
        EXPECT_EQ (bubble.withZeroOrigin(), tip.getBubbleSize());
        const auto gap = DynamicHelpTip::scaled (14.0f, scale);
        EXPECT_EQ (bubble.getRight(), editorX + 10 - gap);
        EXPECT_EQ (bubble.getY(), editorY + 200 + 30 / 2 - bubble.getHeight() / 2);
        EXPECT_EQ (tip.getDisplayOffset(), juce::Point<int>());

        help.tick ({ 360, 30 });
        EXPECT_EQ (help.getShownRegion(), 1);
        EXPECT_EQ (tip.getBounds().reduced (margin).getBottom(), editorY + 20 - gap + 1);

        // A display that ends at the editor's left edge: the first bubble moves to the right.
        help.displays = { juce::Rectangle<int> (editorX, 0, 1920 - editorX, 1080) };
        help.tick ({ 5, 450 });
        help.tick ({ 20, 210 });
        ASSERT_EQ (help.getShownRegion(), 0);
        EXPECT_EQ (tip.getBounds().reduced (margin).getX(), editorX + 70 + gap);

        overlay.reset();
        editor.reset();
    }
}

TEST_F (HelpOnDisplay, DescriptionFontAndLooksFollowTheScale)
{
    auto& help = open (1.25f);
    EXPECT_EQ (help.getScale(), 1.25f);
    EXPECT_EQ (help.getTip().getScale(), 1.25f);
    EXPECT_EQ (help.getTip().getDescriptionBox().getFont().getHeight(), 18.0f);

    help.setScale (1.5f);
    EXPECT_EQ (help.getTip().getDescriptionBox().getFont().getHeight(), 21.0f);
}

namespace
{
/** Whether the window draws the text in one run of one font. */
bool drawsText (juce::Component& window, const juce::String& text)
{
    juce::Image image (juce::Image::ARGB, window.getWidth(), window.getHeight(), true, juce::SoftwareImageType());
    RecordingGraphicsContext context (image);
    juce::Graphics g (context);
    window.paintEntireComponent (g, false);
    return ! context.findText (text).empty();
}
} // namespace

TEST_F (HelpOnDisplay, UserFileOverridesOrShowsOneBoxWithTheReason)
{
    struct Case
    {
        const char* what;
        std::string text; // empty: a folder at the path
        const char* reason; // empty: no box
        const char* helpTitle;
    };

    const Case cases[] = {
        { "own texts", R"({"help": {"help": {"title": "My Help", "description": "Mine"}}})", "", "My Help" },
        { "a folder", "", "", "Help" },
        { "invalid", R"({"help": {"help": })", "1:19: error: Syntax error", "Help" },
        { "nested too deep", std::string (100000, '['), "The text nests deeper than 64 levels.", "Help" },
        { "too large", "{}" + std::string (BoundedJson::maxBytes, ' '), "The file is larger than 1 MiB.", "Help" },
    };

    const auto file = DynamicHelpOverlay::getUserHelpFile (TestOverlay::productName);
    EXPECT_EQ (file, home.getMakerFolder().getChildFile ("Test Product_help.json"));
    ASSERT_TRUE (home.getMakerFolder().createDirectory());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        file.deleteRecursively();
        ASSERT_TRUE (c.text.empty() ? file.createDirectory().wasOk() : file.replaceWithData (c.text.data(), c.text.size()));

        auto& help = open();
        dispatchPendingMessages();
        auto* modal = juce::Component::getCurrentlyModalComponent();

        if (juce::String (c.reason).isEmpty())
        {
            EXPECT_EQ (modal, nullptr);
            EXPECT_EQ (help.getHelpFileErrorBox(), nullptr);
        }
        else
        {
            EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);
            auto* box = dynamic_cast<juce::AlertWindow*> (modal);
            ASSERT_NE (box, nullptr);
            EXPECT_EQ (box, help.getHelpFileErrorBox());
            EXPECT_EQ (box->getName(), "Help.json Error");
            EXPECT_EQ (box->getNumButtons(), 1);
            EXPECT_TRUE (box->isOnDesktop() && box->isVisible());
            EXPECT_TRUE (drawsText (*box, c.reason));
            EXPECT_TRUE (drawsText (*box, "Ok"));
            EXPECT_FALSE (drawsText (*box, "Missing headline"));

            // Answered, the box goes; the other sources still serve.
            box->exitModalState (0);
            dispatchPendingMessages();
            EXPECT_EQ (help.getHelpFileErrorBox(), nullptr);
            EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
        }

        EXPECT_EQ (help.getSources().lookUp ("help").title, juce::String (c.helpTitle));
        EXPECT_EQ (help.getSources().lookUp ("settings").title, "Settings");

        overlay.reset();
        editor.reset();
    }

    // A box still open goes with the overlay.
    ASSERT_TRUE (file.replaceWithText ("["));
    open();
    ASSERT_NE (overlay->getHelpFileErrorBox(), nullptr);
    overlay.reset();
    dispatchPendingMessages();
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}

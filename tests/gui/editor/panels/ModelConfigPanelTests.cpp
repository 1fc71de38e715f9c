/*
 * Checks which panel shows after clicks on the openers and crosses, and where a panel places and
 * paints its parts at several scales. TwoPanels stands in for the editor: an opener's click
 * toggles the button, reaches buttonClicked() and makes the matching panel follow it, with the
 * other panel passed along so that it can give way. Clicks travel through the message queue, which
 * has to be emptied before any state is read. The layout test needs no openers; it compares bounds
 * and recorded fills with values worked out from the scale.
 */
#include <gtest/gtest.h>

#include "common/MessageLoop.h"
#include "common/RecordingGraphicsContext.h"
#include "gui/editor/panels/ModelConfigPanel.h"

#include <vector>

namespace
{
/** The lathe settings and defects panels with their toggle openers, wired as the editor
    wires them: an opener's click makes its panel follow it.
*/
struct TwoPanels : juce::Button::Listener
{
    TwoPanels()
    {
        for (auto* opener : { &latheOpener, &defectsOpener })
        {
            // JUCE flips the toggle state before it calls the listeners, so followOpener() already
            // finds the new state: on to show, off to hide.
            opener->setClickingTogglesState (true);
            opener->addListener (this);
        }

        lathe.setOpenerButton (&latheOpener);
        defects.setOpenerButton (&defectsOpener);
        lathe.setSymbol (juce::String::charToString (0xf0ad));
        lathe.setTitle ("LATHE SETTINGS");
        defects.setSymbol (juce::String::charToString (0xf0e7));
        defects.setTitle ("Playback Defects");
    }

    ~TwoPanels() override
    {
        // The listener is taken off while the buttons still exist, since members are destroyed
        // after this body.
        for (auto* opener : { &latheOpener, &defectsOpener })
            opener->removeListener (this);
    }

    void buttonClicked (juce::Button* button) override
    {
        if (button == &latheOpener)
            lathe.followOpener (defects);
        else if (button == &defectsOpener)
            defects.followOpener (lathe);
    }

    /** A click as the user makes it: delivered through the message queue. */
    static void click (juce::Button& button)
    {
        // triggerClick() only posts a message. Without the dispatch after it, the test would read
        // the state from before the click. The click does not depend on a mouse position, so it
        // also reaches the cross of a hidden panel.
        button.triggerClick();
        dispatchPendingMessages();
    }

    // Declared before the panels and therefore destroyed after them, so the openers outlive the
    // panels they were handed to.
    juce::TextButton latheOpener, defectsOpener;
    ModelConfigPanel lathe, defects;
};
} // namespace

TEST (ModelConfigPanel, OpenersShowOnePanelAtATimeAndTheCrossReleasesItsOpener)
{
    enum Action
    {
        clickLathe,
        clickDefects,
        closeLathe,
        closeDefects
    };

    struct Case
    {
        const char* what;
        std::vector<Action> actions;
        bool latheShows, defectsShows, latheOn, defectsOn;
    };

    // In "defects over lathe" the first click shows the lathe panel with its opener on; the second
    // shows the defects, hides the lathe and switches its opener off. "Reopened after the cross"
    // depends on the cross releasing the opener: were it still on, the next click would turn it
    // off and the panel would stay hidden.
    const Case cases[] = {
        { "nothing yet", {}, false, false, false, false },
        { "lathe opened", { clickLathe }, true, false, true, false },
        { "lathe opener clicked again", { clickLathe, clickLathe }, false, false, false, false },
        { "defects over lathe", { clickLathe, clickDefects }, false, true, false, true },
        { "lathe over defects", { clickDefects, clickLathe }, true, false, true, false },
        { "closed by its cross", { clickLathe, closeLathe }, false, false, false, false },
        { "reopened after the cross", { clickLathe, closeLathe, clickLathe }, true, false, true, false },
        { "the other's cross changes nothing", { clickDefects, closeLathe }, false, true, false, true },
        { "defects closed, lathe reopened", { clickDefects, closeDefects, clickLathe }, true, false, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TwoPanels panels;

        for (const auto action : c.actions)
        {
            switch (action)
            {
                case clickLathe:
                    TwoPanels::click (panels.latheOpener);
                    break;
                case clickDefects:
                    TwoPanels::click (panels.defectsOpener);
                    break;
                case closeLathe:
                    TwoPanels::click (panels.lathe.getCloseButton());
                    break;
                case closeDefects:
                    TwoPanels::click (panels.defects.getCloseButton());
                    break;
            }
        }

        // isVisible() gives the component's own flag, so the panels need no parent or window here.
        EXPECT_EQ (panels.lathe.isVisible(), c.latheShows);
        EXPECT_EQ (panels.defects.isVisible(), c.defectsShows);
        EXPECT_EQ (panels.latheOpener.getToggleState(), c.latheOn);
        EXPECT_EQ (panels.defectsOpener.getToggleState(), c.defectsOn);
    }

    // Without an opener the cross still hides the panel.
    ModelConfigPanel alone;
    // Components start hidden, so without this the expectation below would hold before any click.
    alone.setVisible (true);
    TwoPanels::click (alone.getCloseButton());
    EXPECT_FALSE (alone.isVisible());
}

TEST (ModelConfigPanel, LaysOutItsHeadAndFrameWithTheScale)
{
    struct Case
    {
        float scale;
        int width, height;
        juce::Rectangle<int> symbol, title, close;
    };

    // Offsets and sizes are the values at scale 1 times the scale, halves rounded up: the title's
    // 38 becomes 47.5 and then 48 at 1.25. The cross is placed from the right edge, 40 times the
    // scale away, so at 1.25 it starts at 427 - 50 = 377 and not at 300 * 1.25 = 375.
    const Case cases[] = {
        { 1.0f, 340, 145, { 15, 12, 30, 20 }, { 38, 12, 170, 20 }, { 300, 9, 32, 34 } },
        { 1.25f, 427, 183, { 19, 15, 38, 25 }, { 48, 15, 213, 25 }, { 377, 11, 40, 43 } },
        // The close button 48 x 51, 60 from the right and 14 from the top.
        { 1.5f, 510, 219, { 23, 18, 45, 30 }, { 57, 18, 255, 30 }, { 450, 14, 48, 51 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        ModelConfigPanel panel;
        panel.setSize (c.width, c.height);
        // The scale comes after the size, so setScale() has to lay the children out again by
        // itself.
        panel.setScale (c.scale);

        EXPECT_EQ (panel.getSymbolLabel().getBounds(), c.symbol);
        EXPECT_EQ (panel.getTitleLabel().getBounds(), c.title);
        EXPECT_EQ (panel.getCloseButton().getBounds(), c.close);

        // The body lifted by 2 s over its shadow, the rim 0.5 right and 2.5 s up.
        RecordingCanvas canvas (c.width, c.height);
        panel.paint (canvas.g);
        // Whole pixels: 4, 5 and 6 for the three scales. At 1.5 the frame is 498 x 207 at (6, 6),
        // the body lies 3 higher, and the rim is 499.5 wide with its centre 3.75 higher.
        const auto inset = (float) (int) (4.0f * c.scale + 0.5f);
        const juce::Rectangle<float> frame (inset, inset, (float) c.width - 2.0f * inset, (float) c.height - 2.0f * inset);

        const RecordingGraphicsContext::Fill* body = nullptr;
        const RecordingGraphicsContext::Fill* rim = nullptr;

        // The fills are told apart by colour; others are passed over, and of several in one colour
        // the last counts. The pointers lead into the canvas's list, so nothing may be painted on
        // it while they are in use.
        for (const auto& fill : canvas.context.fills)
        {
            if (fill.getColour() == juce::Colour (0xff343434))
                body = &fill;
            else if (fill.getColour() == juce::Colour (0xff3d3d3d))
                rim = &fill;
        }

        ASSERT_NE (body, nullptr);
        ASSERT_NE (rim, nullptr);
        EXPECT_EQ (body->getBounds(), frame.translated (0.0f, -2.0f * c.scale));
        EXPECT_NEAR (rim->getBounds().getCentreX(), frame.getCentreX() + 0.5f, 0.01f);
        EXPECT_NEAR (rim->getBounds().getCentreY(), frame.getCentreY() - 2.5f * c.scale, 0.01f);
        EXPECT_NEAR (rim->getBounds().getWidth(), frame.getWidth() + c.scale, 0.1f);
    }
}

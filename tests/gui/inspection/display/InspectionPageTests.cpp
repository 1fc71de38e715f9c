#include <gtest/gtest.h>

#include "common/MessageLoop.h"
#include "common/MouseEvents.h"
#include "common/TemporaryHome.h"
#include "gui/inspection/page/InspectionPage.h"
#include "processor/QvnCorvantaVmAudioProcessor.h"

#include <vector>

namespace
{
/** The page as the editor holds it: on the product processor, 1096 x 664 at scale 1. */
struct Page : ::testing::Test
{
    Page()
    {
        page.setBounds (0, 28, 1096, 664);
    }

    ~Page() override
    {
        dispatchPendingMessages();
    }

    TemporaryHome home;
    QvnCorvantaVmAudioProcessor processor;
    InspectionPage page { processor.getParamController(), processor };
};

struct ListenerLog : InspectionPage::Listener
{
    ListenerLog (std::vector<juce::String>& l, juce::String n)
        : log (l)
        , name (std::move (n))
    {
    }

    void closePage() override { log.push_back (name + " close"); }
    void refreshDiscStatistics() override { log.push_back (name + " refresh"); }
    void projectNameChanged (juce::TextEditor& editor) override { log.push_back (name + " name " + editor.getText()); }
    void showContextMenu (const juce::MouseEvent&) override { log.push_back (name + " menu"); }

    std::vector<juce::String>& log;
    juce::String name;
};
} // namespace

TEST_F (Page, MicroscopeLiesWhereTheScaleSaysAndTheLooksFollow)
{
    struct Case
    {
        float scale;
        juce::Rectangle<int> microscope;
        int width, height;
    };

    const Case cases[] = {
        { 1.0f, { 7, 6, 548, 479 }, 1096, 664 },
        { 1.25f, { 9, 8, 685, 599 }, 1370, 830 },
        { 1.5f, { 11, 9, 822, 719 }, 1644, 996 },
    };

    for (const auto& c : cases)
    {
        page.setSize (c.width, c.height);
        page.setScale (c.scale);
        EXPECT_EQ (page.getMicroscope().getBounds(), c.microscope) << c.scale;
        EXPECT_EQ (page.getMicroscope().getUiScale(), c.scale);
    }
}

TEST_F (Page, ClicksPassWhereNoVisibleChildLies)
{
    EXPECT_TRUE (page.hitTest (100, 100)); // the microscope
    EXPECT_FALSE (page.hitTest (1085, 300)); // right of the cutter
    EXPECT_FALSE (page.hitTest (672, 300)); // between the controls and the statistics

    page.setMode (false);
    const auto nameBox = page.getProjectNameEditor().getBounds().getCentre();
    EXPECT_TRUE (page.hitTest (nameBox.x, nameBox.y));
    page.setMode (true);
    EXPECT_FALSE (page.hitTest (nameBox.x, nameBox.y)) << "a hidden child takes no click";
}

TEST_F (Page, ListenersHearFromTheLastAddedToTheFirstAndOnlyOnce)
{
    std::vector<juce::String> log;
    ListenerLog first (log, "a"), second (log, "b");
    page.addListener (&first);
    page.addListener (&second);
    page.addListener (&first);

    page.microscopeCloseButton.triggerClick();
    dispatchPendingMessages();
    page.getProjectNameEditor().setText ("Side", juce::sendNotification);
    dispatchPendingMessages();

    const std::vector<juce::String> expected { "b close", "a close", "b name Side", "a name Side" };
    EXPECT_EQ (log, expected);
    page.removeListener (&first);
    page.removeListener (&second);
}

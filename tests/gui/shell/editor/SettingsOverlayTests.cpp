#include "EditorHarness.h"
#include "LocalHttpServer.h"

#include "framework/settings/SettingsStore.h"
#include "gui/shell/network/UrlLauncher.h"
#include "gui/shell/package/LocalDataPackage.h"
#include "gui/shell/settings/SettingsOverlay.h"

#include "../package/TestZip.h"

namespace
{
using Settings = QuendrelLabsEditor::Settings;

// Finds the box through JUCE's modal stack, so no test needs a pointer to it. Gives null both when
// nothing is modal and when the modal component is something other than an AlertWindow.
juce::AlertWindow* currentBox()
{
    return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
}

/** The open box's title and message, as "title. message"; empty when no box is open. */
juce::String boxText()
{
    auto* box = currentBox();
    return box != nullptr ? box->getDescription() : juce::String();
}

/** Clicks the open box's button of that text and delivers what follows. */
void answerBox (const juce::String& buttonText)
{
    auto* box = currentBox();
    // A fatal assertion in a helper leaves only the helper: the calling test runs on after the
    // failure is recorded.
    ASSERT_NE (box, nullptr);

    for (auto* child : box->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == buttonText)
        {
            // triggerClick only posts a message; the box closes, and a follow-up box opens, during
            // the dispatch. That may delete the box and its children, so the loop must return here
            // and not step to the next child.
            button->triggerClick();
            dispatchPendingMessages();
            return;
        }

    FAIL() << "no button " << buttonText;
}

/** Records every URL handed to the system instead of opening it. */
struct OpenedUrls
{
    // The lambda captures this, so the object has to stay where it was built; copying or moving it
    // would leave the opener writing to the old address. Returning true reports the address as
    // opened.
    OpenedUrls()
        : scope ([this] (const juce::URL& url)
                 { urls.add (url.toString (true)); return true; })
    {
    }

    // Declared before scope so that it exists before the opener is installed and is destroyed only
    // after the opener has been removed.
    juce::StringArray urls;
    UrlLauncher::ScopedOpener scope;
};

/** Answers every file choice with the file set here; no file cancels. */
struct ChosenFile
{
    // Records the request first, so a test can inspect the title, start folder and name even when
    // the choice is cancelled. With answerLater set, the callback is parked in pending and the
    // test calls it when it likes, for example after the page has closed.
    ChosenFile()
        : scope ([this] (const SettingsOverlay::FileRequest& request, std::function<void (const juce::File&)> done)
                 {
                     requests.push_back (request);

                     if (answerLater)
                         pending = std::move (done);
                     else
                         done (file); })
    {
    }

    // A default juce::File stands for a cancelled dialog. This and the fields below come before
    // scope because the installed lambda uses them for as long as scope lives.
    juce::File file;
    bool answerLater = false;
    std::function<void (const juce::File&)> pending;
    std::vector<SettingsOverlay::FileRequest> requests;
    SettingsOverlay::ScopedFileChooser scope;
};

class SettingsPageTest : public EditorTest
{
protected:
    // Fails a test that leaves a box open, then closes it so that it can't stay modal into the
    // next test. This runs before the base class is destroyed, while the base's processor and
    // editor members still exist.
    ~SettingsPageTest() override
    {
        // Closing one box can bring up another, so this repeats, but no more than ten times, lest
        // a box that keeps coming back hang the run.
        for (int i = 0; i < 10 && currentBox() != nullptr; ++i)
        {
            ADD_FAILURE() << "a box was left open: " << boxText();
            currentBox()->exitModalState (0);
            dispatchPendingMessages();
        }
    }

    // Opens the page the way a user does, creating only what is lacking. The format counts only
    // when no processor exists yet: a test that called makeProcessor itself, or opened a page
    // earlier, keeps its processor. After closeDialog, call this again and use the new reference.
    SettingsOverlay& openPage (juce::AudioProcessor::WrapperType format = juce::AudioProcessor::wrapperType_Undefined)
    {
        if (processor == nullptr)
            processor = makeProcessor (format);

        if (editor == nullptr)
            openStill();

        editor->settingsButton.triggerClick();
        dispatchPendingMessages();
        auto* page = dynamic_cast<SettingsOverlay*> (editor->getDialogPage());
        EXPECT_NE (page, nullptr);
        return *page;
    }

    // Delivers the posted click at once, so a caller can read the button's effect on the next
    // line.
    void click (juce::Button& button)
    {
        button.triggerClick();
        dispatchPendingMessages();
    }

    // Reads the value held in memory by this instance, as text. What is on disk has to be checked
    // separately through global.conf.
    juce::String global (int index) { return processor->getGlobalSettings().getParameter (index).getCurrentValueText(); }

    juce::File maker() const { return home.getMakerFolder(); }

    /** Delivers messages until the page's import has shown its outcome. */
    static void waitForImport (SettingsOverlay& page)
    {
        // Blocks for the next message instead of spinning. The loop has no time limit of its own,
        // so a test using it should hold a Watchdog.
        while (page.isImporting())
            juce::dispatchNextMessageOnSystemQueue (false);

        // Messages posted as the import finished may still be queued, so they are delivered before
        // the caller looks for the outcome box.
        dispatchPendingMessages();
    }
};
} // namespace

TEST_F (SettingsPageTest, SevenTabsInTheStripAndTheLastOneRemembered)
{
    auto& page = openPage();

    // Counts visible tabs only, apart from the tab index, because a hidden tab takes no space in
    // the strip.
    int row = 0;

    for (int i = 0; i < SettingsOverlay::numTabs; ++i)
    {
        SCOPED_TRACE (SettingsOverlay::settingsTabNames[(size_t) i]);
        const auto& tab = page.tabButtons[(size_t) i];
        // The strip shows the shown tab on, and tells assistive software which one that is.
        EXPECT_TRUE (tab.isToggleable());

        if (i == SettingsOverlay::aaxConfigTab)
        {
            EXPECT_FALSE (tab.isVisible());
            continue;
        }

        EXPECT_TRUE (tab.isVisible());
        // Tabs are 22 high on a pitch of 23, leaving a gap of one. The fourth visible tab has row
        // 3 and so y = 15 + 23 * 3 = 84, whatever its index.
        EXPECT_EQ (tab.getBounds(), juce::Rectangle<int> (15, 15 + 23 * row, 100, 22));
        ++row;
    }

    EXPECT_EQ (row, 7);
    EXPECT_EQ (page.updateBadge.getY(), page.tabButtons[SettingsOverlay::updatesTab].getY() + 6);

    click (page.tabButtons[SettingsOverlay::updatesTab]);
    EXPECT_EQ (page.getShownTab(), SettingsOverlay::updatesTab);
    EXPECT_TRUE (page.tabButtons[SettingsOverlay::updatesTab].getToggleState());
    EXPECT_FALSE (page.tabButtons[0].getToggleState());
    // Only the shown page is a child of content; the others exist in pages without a parent.
    EXPECT_EQ (page.content.getNumChildComponents(), 1);
    EXPECT_EQ (page.content.getChildComponent (0), &page.pages[SettingsOverlay::updatesTab]);

    editor->closeDialog();
    auto& again = openPage();
    EXPECT_EQ (again.getShownTab(), SettingsOverlay::updatesTab);
    EXPECT_TRUE (again.tabButtons[SettingsOverlay::updatesTab].getToggleState());
    // The remembered tab outlives the page object, so the first tab is selected again before the
    // test ends.
    again.showTab (0);
}

TEST_F (SettingsPageTest, SizeFollowsTheScale)
{
    auto& page = openPage();

    struct Case
    {
        float scale;
        int width, height, tabY, contentX;
    };

    // Positions are rounded piece by piece, not as a sum. At 1.5 the margin 15 gives 22.5, rounded
    // to 23, and the pitch 23 gives 34.5, rounded to 35: together 58, where scaling 38 at once
    // would give 57. Scale 1.0 comes last to show that the page returns exactly to its base size.
    for (const auto& c : { Case { 1.25f, 575, 450, 19 + 29, 150 }, Case { 1.5f, 690, 540, 23 + 35, 180 }, Case { 1.0f, 460, 360, 15 + 23, 120 } })
    {
        SCOPED_TRACE (c.scale);
        editor->setUiScale (c.scale);
        EXPECT_EQ (page.getWidth(), c.width);
        EXPECT_EQ (page.getHeight(), c.height);
        EXPECT_EQ (page.tabButtons[1].getY(), c.tabY);
        EXPECT_EQ (page.content.getX(), c.contentX);
    }
}

TEST_F (SettingsPageTest, SetValuesFillsTheControlsWithoutActions)
{
    processor = makeProcessor();
    // Stored before the page opens, because setValues has no argument for this flag and the toggle
    // has to pick it up from the settings.
    setSetting ("on_load", "AAX_useLegacyPluginID", "1");
    auto& page = openPage();

    // The arguments are drag mode (1 is linear), sensitivity, inverted mouse, daily check, scale,
    // latency in samples, sample rate and highest quality. A scale of 1.1 matches none of the
    // toggles, so none is lit and getSelectedScale falls back to 1.0.
    page.setValues (1, 150, 1, true, 1.1f, 0, 44100.0, true);
    EXPECT_TRUE (page.isLinearDrag());
    EXPECT_FALSE (page.velocityToggle.getToggleState());
    EXPECT_EQ (page.getSelectedScale(), 1.0f);

    for (auto& toggle : page.scaleToggles)
        EXPECT_FALSE (toggle.getToggleState());

    // The mouse toggle state runs opposite to the argument: inverted (1) reads as 0 here, and not
    // inverted (0) reads as 1 further down.
    EXPECT_EQ (page.getMouseToggleState(), 0);
    EXPECT_TRUE (page.invertToggle.getToggleState());
    EXPECT_EQ (page.getDragSensitivity(), 150);
    EXPECT_TRUE (page.dailyCheckToggle.getToggleState());
    EXPECT_TRUE (page.highestQualityToggle.getToggleState());
    EXPECT_FALSE (page.oldStepToggle.getToggleState());
    EXPECT_TRUE (page.legacyIdToggle.getToggleState());

    page.setValues (0, 100, 0, false, 1.25f, 0, 44100.0, false);
    EXPECT_FALSE (page.isLinearDrag());
    EXPECT_TRUE (page.scaleToggles[1].getToggleState());
    EXPECT_EQ (page.getSelectedScale(), 1.25f);
    EXPECT_EQ (page.getMouseToggleState(), 1);
    EXPECT_FALSE (page.invertToggle.getToggleState());

    // Delivered first, so that an action posted by either setValues call would have run by the
    // time the stored mode is read.
    dispatchPendingMessages();
    EXPECT_EQ (global (GlobalParamList::sliderMode), "velocity");
}

TEST_F (SettingsPageTest, EachControlActsThroughTheEditor)
{
    processor = makeProcessor();
    // Set before the page opens so that the check at the end of the test fails on the address
    // itself and contacts no server.
    setSetting (Settings::updateServiceSection, Settings::updateServiceKey, "not an address");
    auto& page = openPage();
    const auto globalConf = maker().getChildFile ("global.conf");

    click (page.linearToggle);
    EXPECT_EQ (global (GlobalParamList::sliderMode), "linear");
    // The change must reach global.conf as part of the click, not only the value in memory.
    EXPECT_TRUE (globalConf.loadFileAsString().contains ("<sliderMode>linear</sliderMode>"));
    click (page.velocityToggle);
    EXPECT_EQ (global (GlobalParamList::sliderMode), "velocity");

    // Starts from a known state with inversion off, so the next click is certain to switch it on.
    page.setValues (0, 100, 0, false, 1.0f, 0, 44100.0, false);
    click (page.invertToggle);
    EXPECT_EQ (page.getMouseToggleState(), 0);
    EXPECT_EQ (setting (Settings::sliderIncrementSection, Settings::sliderIncrementKey), "1");
    // The picture and the invert toggle act as a pair: choosing one clears the other. The stored
    // value is 1 for inverted and 0 for normal, the reverse of getMouseToggleState.
    click (page.mousePicture);
    EXPECT_TRUE (page.mousePicture.getToggleState());
    EXPECT_FALSE (page.invertToggle.getToggleState());
    EXPECT_EQ (setting (Settings::sliderIncrementSection, Settings::sliderIncrementKey), "0");

    page.sensitivitySlider.setValue (150.0);
    dispatchPendingMessages();
    EXPECT_EQ (processor->getGlobalSettings().getParameter (GlobalParamList::mouseSensitivity).getValueAsInt(), 150);

    page.frameRateSlider.setValue (3.0);
    dispatchPendingMessages();
    EXPECT_EQ (setting (Settings::refreshRateSection, Settings::refreshRateKey), "3");
    // The setting keeps the 3 that was entered while the editor runs at 5, so the stored number is
    // not necessarily the rate in use.
    EXPECT_EQ (editor->getFrameRate(), 5);

    click (page.scaleToggles[2]);
    EXPECT_EQ (editor->getUiScale(), 1.5f);
    EXPECT_EQ (page.getWidth(), 690);

    click (page.highestQualityToggle);
    EXPECT_TRUE (processor->isAlwaysHighestQuality());
    EXPECT_EQ (setting ("rendering", "always_highest_quality"), "yes");
    click (page.highestQualityToggle);
    EXPECT_EQ (setting ("rendering", "always_highest_quality"), "no");

    // The starting state is read, not assumed, and the click must give its opposite. One toggle
    // drives two global parameters, which have to stay equal.
    const auto dailyWasOn = page.dailyCheckToggle.getToggleState();
    click (page.dailyCheckToggle);
    const auto expected = dailyWasOn ? "no" : "yes";
    EXPECT_EQ (global (GlobalParamList::checkForUpdate), expected);
    EXPECT_EQ (global (GlobalParamList::showUpdateNotifications), expected);
    EXPECT_TRUE (globalConf.loadFileAsString().contains (juce::String ("<checkForUpdate>") + expected));

    // The check fails at once on an unusable address, and the page says so.
    page.checkNowButton.triggerClick();
    dispatchPendingMessages();
    EXPECT_EQ (page.statusBox.getText(), "Can't check update, the update server's address in the settings is not usable\n");
    EXPECT_FALSE (page.downloadButton.isEnabled());
}

// With no page open, a known action name is still accepted with true but changes nothing, so the
// return value tells only whether the name was recognised.
TEST_F (SettingsPageTest, SettingsActionsNeedTheSettingsPage)
{
    openStill();
    EXPECT_TRUE (editor->handleSettingsAction ("changeSettings_sliderMode"));
    EXPECT_FALSE (editor->handleSettingsAction ("somethingElse"));
    EXPECT_EQ (global (GlobalParamList::sliderMode), "velocity");
}

TEST_F (SettingsPageTest, UpdateStatusTexts)
{
    struct Case
    {
        const char* error;
        const char* version;
        juce::int64 ageMs; // -1: no time stored
        const char* text;
        bool downloadEnabled;
    };

    const auto day = juce::int64 (86400000);
    // The built-in version is 1.0.5, so only 9.0.0 counts as an update. Ages use the largest unit
    // that fits and are rounded: 400 ms becomes 0 seconds and reads as a moment ago, while 600 ms
    // becomes 1 second. With neither an error nor a version, the text is empty and the button is
    // left alone.
    const Case cases[] = {
        { "the update server answered 404", "1.0.5", 0, "Can't check update, the update server answered 404\n", false },
        { "could not reach the update server", "9.0.0", 0, "Can't check update, could not reach the update server. Please download version 9.0.0, found earlier.\n", true },
        { "", "", 0, "", true },
        { "", "1.0.5", -1, "Haven't searched for updates yet", false },
        { "", "9.0.0", 1000, "A product update is available!\nPlease download version 9.0.0", true },
        { "", "1.0.5", 45 * day, "Product is up to date.\nSearched for updates 45 day(s) ago.", false },
        { "", "1.0.5", 3 * 3600000 + 1000, "Product is up to date.\nSearched for updates 3 hour(s) ago.", false },
        { "", "1.0.5", 400, "Product is up to date.\nSearched for updates just a moment ago.", false },
        { "", "1.0.5", 600, "Product is up to date.\nSearched for updates 1 second(s) ago.", false },
    };

    auto& page = openPage();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // Switched on before each row, so that a false below proves the call disabled the button,
        // and the row without a version proves it left the button untouched.
        page.downloadButton.setEnabled (true);
        setSetting (Settings::lastCheckSection, Settings::versionKey, c.version);
        // The time is taken afresh for each row, just before use. The 400 ms row has only about
        // 100 ms to spare before it would round up to one second.
        setSetting (Settings::lastCheckSection, Settings::timeKey, c.ageMs < 0 ? juce::String() : juce::String (juce::Time::currentTimeMillis() - c.ageMs));

        page.showUpdateStatus (c.error);
        EXPECT_EQ (page.statusBox.getText(), c.text);
        EXPECT_EQ (page.downloadButton.isEnabled(), c.downloadEnabled);
        EXPECT_TRUE (page.checkNowButton.isEnabled());
    }

    // The last row left 1.0.5 stored, which is not newer than the built-in version, so the badge
    // starts hidden. It follows the stored version alone; no check has to run.
    page.refreshUpdateBadge();
    EXPECT_FALSE (page.updateBadge.isVisible());
    setSetting (Settings::lastCheckSection, Settings::versionKey, "9.0.0");
    page.refreshUpdateBadge();
    EXPECT_TRUE (page.updateBadge.isVisible());
}

// A check that fails says what failed and offers no download: it found nothing to fetch.
TEST_F (SettingsPageTest, AFailedCheckSaysWhatFailedAndOffersNoDownload)
{
    // Declared ahead of the servers, so it is destroyed after them and is still in place while
    // they shut down.
    const Watchdog watchdog;
    LocalHttpServer unavailable ({ LocalHttpServer::Behaviour::answer, 503, "Busy", {} });
    // A successful status is not enough: the body must also read as a version number.
    LocalHttpServer talkative ({ LocalHttpServer::Behaviour::answer, 200, "<html>Welcome</html>", {} });

    struct Case
    {
        juce::String address;
        const char* text;
    };

    const Case cases[] = {
        { "http://127.0.0.1:" + juce::String (LocalHttpServer::findClosedPort()), "could not reach the update server" },
        { unavailable.getUrl ({}).toString (false), "the update server answered 503" },
        { talkative.getUrl ({}).toString (false), "the update server's answer is not a version number" },
    };

    auto& page = openPage();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        setSetting (Settings::updateServiceSection, Settings::updateServiceKey, c.address);
        // Clears the previous row's failure text, so that the text compared below can only come
        // from this row's check.
        page.showUpdateStatus ({});

        click (page.checkNowButton);
        // Both conditions are needed: the text must have left the searching state and the request
        // must have finished, or the next row could start while this one is still busy.
        ASSERT_TRUE (runMessagesUntil ([&]
                                       { return page.statusBox.getText() != "Searching..." && ! editor->updateRequest.isBusy(); }));

        EXPECT_EQ (page.statusBox.getText(), "Can't check update, " + juce::String (c.text) + "\n");
        EXPECT_FALSE (page.downloadButton.isEnabled());
        EXPECT_TRUE (page.checkNowButton.isEnabled());
    }
}

// A failed check leaves what an earlier answer found: a newer version it told of is named
// beside the failure and offered for download, until a later answer replaces it.
TEST_F (SettingsPageTest, AFailedCheckStillNamesTheUpdateAnEarlierAnswerFound)
{
    const Watchdog watchdog;
    LocalHttpServer unavailable ({ LocalHttpServer::Behaviour::answer, 503, "Busy", {} });
    LocalHttpServer upToDate ({ LocalHttpServer::Behaviour::answer, 200, "1.0.5", {} });
    const juce::String failure ("Can't check update, the update server answered 503");

    struct Case
    {
        const char* earlier; // what the last answer stored; the built-in version and no time: none yet
        bool answered;
        juce::String text;
        bool downloadEnabled;
    };

    auto& page = openPage();
    const auto builtIn = processor->getProductInfo().version;
    // The table is written against this version. If the product's version is raised, stop here
    // instead of failing row by row for no clear reason.
    ASSERT_EQ (builtIn, "1.0.5");

    // Only a stored version newer than the built-in one is offered beside the failure. The same
    // version (1.0.5) and an older one (1.0.4) leave the plain failure text and a disabled
    // download button.
    const Case cases[] = {
        { "1.0.5", false, failure + "\n", false },
        { "1.0.5", true, failure + "\n", false },
        { "1.0.4", true, failure + "\n", false },
        { "9.0.0", true, failure + ". Please download version 9.0.0, found earlier.\n", true },
    };

    // Points the update service at the given server and runs one full check. Returns whether it
    // finished, so that the caller can assert on it; a fatal assertion inside the lambda would not
    // stop the test.
    const auto check = [&] (const LocalHttpServer& server)
    {
        setSetting (Settings::updateServiceSection, Settings::updateServiceKey, server.getUrl ({}).toString (false));
        click (page.checkNowButton);
        return dispatchUntil ([&]
                              { return page.statusBox.getText() != "Searching..." && ! editor->updateRequest.isBusy(); });
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.earlier) + (c.answered ? " answered" : " never answered"));
        setSetting (Settings::lastCheckSection, Settings::versionKey, c.earlier);
        // Stored as one minute ago for an answered check. An empty time means that no answer has
        // ever arrived.
        setSetting (Settings::lastCheckSection, Settings::timeKey, c.answered ? juce::String (juce::Time::currentTimeMillis() - 60000) : juce::String());
        page.showUpdateStatus ({});

        ASSERT_TRUE (check (unavailable));
        EXPECT_EQ (page.statusBox.getText(), c.text);
        EXPECT_EQ (page.downloadButton.isEnabled(), c.downloadEnabled);
        EXPECT_EQ (page.updateBadge.isVisible(), c.downloadEnabled);
        EXPECT_TRUE (page.checkNowButton.isEnabled());
    }

    // The failure's text goes with the next answer, and so does the update it named.
    ASSERT_TRUE (check (upToDate));
    // This answer overwrites the stored 9.0.0 with 1.0.5, which is why the offer and the badge
    // vanish together with the failure text.
    EXPECT_EQ (page.statusBox.getText(), "Product is up to date.\nSearched for updates just a moment ago.");
    EXPECT_FALSE (page.downloadButton.isEnabled());
    EXPECT_FALSE (page.updateBadge.isVisible());
}

TEST_F (SettingsPageTest, LatencyAndFormatTexts)
{
    auto& page = openPage (juce::AudioProcessor::wrapperType_VST3);

    page.setValues (0, 100, 0, false, 1.0f, 0, 44100.0, false);
    EXPECT_TRUE (page.latencyBox.getText().startsWith ("Plugin Latency: 0 samples (0.000 ms)\n\n"));

    // The milliseconds are samples over rate: 512 / 48000 * 1000 = 10.6667, shown with three
    // decimals as 10.667.
    page.setValues (0, 100, 0, false, 1.0f, 512, 48000.0, false);
    EXPECT_EQ (page.latencyBox.getText(), "Plugin Latency: 512 samples (10.667 ms)\n\nI/O Sample-Rate: 48000 Hz");

    const auto about = page.aboutBox.getText();
    // The build date changes with every build, so the text is matched in pieces around it.
    EXPECT_TRUE (about.startsWith ("Version: " + processor->getProductInfo().version + "\nBuild date: "));
    EXPECT_TRUE (about.contains ("\nFormat:  VST3 64bit\n\n"));
    EXPECT_TRUE (about.contains ("Quendrel Labs team"));
    EXPECT_TRUE (about.endsWith ("All rights reserved.\n"));
}

TEST_F (SettingsPageTest, FormatLineByWrapperName)
{
    struct Case
    {
        juce::AudioProcessor::WrapperType type;
        const char* line;
    };

    for (const auto& c : { Case { juce::AudioProcessor::wrapperType_VST, "Format:  VST2 64bit" },
                           Case { juce::AudioProcessor::wrapperType_AudioUnit, "Format:  AU 64bit" },
                           Case { juce::AudioProcessor::wrapperType_AAX, "Format:  AAX 64bit" },
                           Case { juce::AudioProcessor::wrapperType_Standalone, "Format:  64bit" } })
    {
        SCOPED_TRACE (c.line);
        openStill();
        // The page is built directly with the wrapper type as a number, so the format line can be
        // tested without a processor that really runs in that format.
        SettingsOverlay page ("SETTINGS", (int) c.type, processor->getParamController(), *editor);
        page.buildAboutText();
        // The line breaks on both sides force a match of the whole line. Without them the
        // standalone case could not show that no format name precedes "64bit".
        EXPECT_TRUE (page.aboutBox.getText().contains (juce::String ("\n") + c.line + "\n"));
        editor.reset();
    }
}

TEST_F (SettingsPageTest, UnwritableFolderWarnsOnceAndRevealsIt)
{
    OpenedUrls opened;
    // A plain file in the folder's place makes the folder impossible to create on every platform,
    // without touching permissions. The parent must exist first, or the file could not be written.
    maker().deleteRecursively();
    ASSERT_TRUE (maker().getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (maker().replaceWithText ("a file where the folder goes"));

    openStill();
    SettingsOverlay page ("SETTINGS", 0, processor->getParamController(), *editor);

    // The warning comes from the constructor itself: no message is delivered between building the
    // page and reading the box.
    EXPECT_TRUE (boxText().startsWith (processor->getProductInfo().name + ". Can't get write access to config directory: " + maker().getFullPathName()));
    answerBox ("OK");
    EXPECT_EQ (currentBox(), nullptr);
    // The config folder can't be shown because a file has taken its place, so its parent is
    // revealed. Comparing the whole list also proves that it was opened once only.
    EXPECT_EQ (opened.urls, juce::StringArray { juce::URL (maker().getParentDirectory()).toString (true) });
}

TEST_F (SettingsPageTest, LinksGoThroughTheLauncher)
{
    OpenedUrls opened;
    auto& page = openPage();

    for (auto* button : { &page.downloadButton, &page.websiteButton, &page.manualButton, &page.bugReportButton, &page.facebookButton, &page.twitterButton, &page.supportButton, &page.tutorialButton })
    {
        // Some of these buttons can be disabled on a fresh page. They are enabled, and the handler
        // is called directly, so that what each one opens is tested apart from when it is
        // available.
        button->setEnabled (true);
        page.buttonClicked (button);
    }

    // Listed in the order of the buttons above. Eight buttons give seven addresses: the download
    // and website buttons lead to the same page, and tutorialButton opens nothing. The product
    // name is escaped because it becomes part of the mail's subject parameter.
    const juce::StringArray expected { QuendrelLabsEditor::defaultProductPage, QuendrelLabsEditor::defaultProductPage, SettingsOverlay::manualAddress, SettingsOverlay::bugReportAddress, SettingsOverlay::facebookAddress, SettingsOverlay::twitterAddress, "mailto:support@quendrel-labs.example?subject=Technical%20support%20for%20" + juce::URL::addEscapeChars (processor->getProductInfo().name, true) };
    EXPECT_EQ (opened.urls, expected);

    click (page.revealButton);
    EXPECT_EQ (opened.urls.size(), expected.size() + 1);
    EXPECT_EQ (opened.urls[opened.urls.size() - 1], juce::URL (maker()).toString (true));

    editor->closeDialog();
    EXPECT_FALSE (openPage().tutorialButton.isEnabled());
}

TEST_F (SettingsPageTest, AaxFlagsAreWrittenAndAnnounced)
{
    auto& page = openPage();

    struct Case
    {
        juce::ToggleButton* toggle;
        const char* key;
        const char* onText;
    };

    // Each flag is clicked twice, on and then off. The setting is read while the box is still
    // open, so it has to be written before the user answers.
    for (const auto& c : { Case { &page.oldStepToggle, "AAX_stepped_force_old_behavior", "Flag updated. Old step mode is now active. Please reload the affected session." },
                           Case { &page.legacyIdToggle, "AAX_useLegacyPluginID", "Flag updated. Legacy Plugin ID support is now active. Please restart Pro Tools and reload the affected session." } })
    {
        SCOPED_TRACE (c.key);
        c.toggle->triggerClick();
        dispatchPendingMessages();
        EXPECT_EQ (setting ("on_load", c.key), "1");
        EXPECT_EQ (boxText(), c.onText);
        answerBox ("OK");

        c.toggle->triggerClick();
        dispatchPendingMessages();
        EXPECT_EQ (setting ("on_load", c.key), "0");
        EXPECT_TRUE (boxText().contains ("inactive"));
        answerBox ("OK");
    }
}

TEST_F (SettingsPageTest, ExportAndImportThroughThePage)
{
    const Watchdog watchdog;
    ChosenFile chosen;
    auto& page = openPage();
    const auto zip = home.getFolder().getChildFile ("local data.zip");

    // A cancelled choice does nothing and frees the buttons.
    chosen.file = juce::File();
    click (page.exportButton);
    EXPECT_EQ (currentBox(), nullptr);
    EXPECT_TRUE (page.exportButton.isEnabled());
    ASSERT_EQ (chosen.requests.size(), 1u);
    EXPECT_EQ (chosen.requests[0].title, "File to be exported");
    EXPECT_TRUE (chosen.requests[0].saving);

    // No desktop folder here: the export starts at home, offering a package's name.
    EXPECT_EQ (chosen.requests[0].startFolder, home.getFolder());
    EXPECT_EQ (chosen.requests[0].fileName, processor->getProductInfo().name + " Local Data.zip");

    chosen.file = zip;
    click (page.exportButton);
    EXPECT_EQ (boxText(), "Local data export complete. The local data package has been exported.");
    answerBox ("Ok");
    ASSERT_TRUE (zip.existsAsFile());

    // The import brings back what was exported: this instance reads it at once.
    setGlobal (GlobalParamList::sliderMode, 1);
    // Writes the changed mode to disk before the import, so that the folder set aside as ".old"
    // holds it. The check for "linear" near the end of this part depends on that.
    ASSERT_TRUE (processor->getGlobalSettings().saveAndRemember());
    setSetting (Settings::refreshRateSection, Settings::refreshRateKey, "60");
    auto& controller = processor->getParamController();
    // The first free slot serves as a probe: storing a preset uses it up, and it must be the first
    // free one again once the import has removed that preset.
    const auto userSlot = controller.getFirstFreeUserSlot();
    ASSERT_TRUE (controller.storeUserPreset (userSlot, "Stored after the export"));

    // The import runs behind a progress note; nothing can be started meanwhile.
    page.importLocalData();
    EXPECT_EQ (chosen.requests.back().title, "Select local data package to be imported");
    EXPECT_FALSE (chosen.requests.back().saving);
    EXPECT_TRUE (page.isImporting());
    EXPECT_TRUE (page.importNote.getText().startsWith ("Importing the package..."));

    // Export, import and delete work on the same folder, so starting one locks all three until it
    // has finished.
    for (auto* button : { &page.exportButton, &page.importButton, &page.deleteButton })
        EXPECT_FALSE (button->isEnabled());

    waitForImport (page);
    EXPECT_TRUE (page.importButton.isEnabled());
    EXPECT_TRUE (page.importNote.getText().startsWith ("Imports a zipped local data package."));
    EXPECT_EQ (boxText(), "Local data import complete. The local data package has been imported. The previous local data is kept in the folder \"Quendrel Labs.old\".");
    answerBox ("Ok");
    EXPECT_EQ (global (GlobalParamList::sliderMode), "velocity");
    EXPECT_EQ (setting (Settings::refreshRateSection, Settings::refreshRateKey), "25");
    EXPECT_EQ (controller.getFirstFreeUserSlot(), userSlot);

    // The session stays on the preset it had selected, which the list no longer offers.
    EXPECT_EQ (controller.getCurrentPresetName(), "Stored after the export");
    EXPECT_FALSE (controller.getManager().isSelectable (userSlot));
    EXPECT_TRUE (maker().getSiblingFile ("Quendrel Labs.old").getChildFile ("global.conf").loadFileAsString().contains ("linear"));

    // A refused package says so, and why, and changes nothing.
    ASSERT_TRUE (zip.replaceWithText ("not a zip"));
    click (page.importButton);
    waitForImport (page);
    EXPECT_TRUE (boxText().startsWith ("Invalid local data package. "));
    answerBox ("Ok");
    EXPECT_EQ (setting (Settings::refreshRateSection, Settings::refreshRateKey), "25");

    TestZip hostile;
    // A usable settings file comes ahead of the refused entry, so a package must be turned down as
    // a whole and not installed up to the point of failure.
    hostile.add ("global.conf", "<settings/>");
    hostile.add ("~/.profile", "planted");
    ASSERT_TRUE (hostile.writeTo (zip));
    click (page.importButton);
    waitForImport (page);
    EXPECT_TRUE (boxText().startsWith ("Opening file failed. Failed to unzip the provided file. The entry \"~/.profile\" has a name that is not allowed"));
    answerBox ("Ok");
    EXPECT_FALSE (home.getFolder().getChildFile (".profile").exists());
    EXPECT_EQ (setting (Settings::refreshRateSection, Settings::refreshRateKey), "25");
}

TEST_F (SettingsPageTest, ClosingThePageStopsTheImport)
{
    const Watchdog watchdog;
    ChosenFile chosen;
    chosen.file = home.getFolder().getChildFile ("package.zip");
    TestZip zip;
    // So much to unpack ahead of the settings that the page closes while the unpack runs: a
    // package this small would be installed before the page has gone.
    zip.addZeros ("presets/ballast.bin", LocalDataPackage::maxUnpackedBytes - (1 << 20));
    // The zeros stop 1 << 20 bytes (1 MiB) short of the unpacking limit. That leaves room for this
    // entry, so the package is valid and only closing the page can keep it from being installed.
    zip.add ("global.conf", "imported");
    ASSERT_TRUE (zip.writeTo (chosen.file));

    auto& page = openPage();
    const auto before = maker().getChildFile ("global.conf").loadFileAsString();
    page.importLocalData();
    // The file choice is answered within the call, so the import must already be under way here;
    // otherwise closing the page would prove nothing.
    ASSERT_TRUE (page.isImporting());

    // However far the unpack got, nothing is installed once the page has gone.
    editor->closeDialog();
    dispatchPendingMessages();
    EXPECT_EQ (currentBox(), nullptr);
    EXPECT_EQ (maker().getChildFile ("global.conf").loadFileAsString(), before);
    // The unpack folder must be gone once the dialog is closed and the messages are delivered, or
    // a half-filled folder would remain beside the real data.
    EXPECT_FALSE (maker().getSiblingFile ("Quendrel Labs.temp").exists());
}

TEST_F (SettingsPageTest, ExportWithoutLocalDataSaysSo)
{
    ChosenFile chosen;
    auto& page = openPage();
    // Removed once the page is open, so it is the click that finds the data incomplete. The empty
    // request list below shows that this is noticed before a file is asked for.
    maker().getChildFile ("global.conf").deleteFile();

    click (page.exportButton);
    EXPECT_EQ (boxText(), "Can't find local data. Error: Invalid local data structure.");
    EXPECT_TRUE (chosen.requests.empty());
    answerBox ("Ok");
}

TEST_F (SettingsPageTest, ClosedPageEndsTheOperationWithoutEffect)
{
    ChosenFile chosen;
    // Keeps the file choice open, as a real dialog would, so that the page can be closed while the
    // export is still waiting for its answer.
    chosen.answerLater = true;
    auto& page = openPage();

    click (page.exportButton);
    EXPECT_FALSE (page.exportButton.isEnabled());
    EXPECT_FALSE (page.importButton.isEnabled());
    EXPECT_FALSE (page.deleteButton.isEnabled());

    editor->closeDialog();
    // The callback outlives the page, so it has to notice that the page is gone before using it or
    // writing the file.
    chosen.pending (home.getFolder().getChildFile ("late.zip"));
    dispatchPendingMessages();
    EXPECT_FALSE (home.getFolder().getChildFile ("late.zip").exists());
    EXPECT_EQ (currentBox(), nullptr);

    // A delete question answered after the page has gone deletes nothing.
    auto& again = openPage();
    click (again.deleteButton);
    ASSERT_NE (currentBox(), nullptr);
    editor->closeDialog();
    // The box stays open without its page and can still be answered. Yes must then neither delete
    // anything nor bring up the second question.
    answerBox ("Yes");
    EXPECT_EQ (currentBox(), nullptr);
    EXPECT_TRUE (maker().getChildFile ("global.conf").existsAsFile());
}

TEST_F (SettingsPageTest, DeleteNeedsBothAnswers)
{
    auto& page = openPage();
    // The rate, the mode and the preset are all moved off their defaults, so that the checks at
    // the end can tell a real reset from values that were never changed.
    setSetting (Settings::refreshRateSection, Settings::refreshRateKey, "60");
    setGlobal (GlobalParamList::sliderMode, 1);
    auto& controller = processor->getParamController();
    const auto userSlot = controller.getFirstFreeUserSlot();
    ASSERT_TRUE (controller.storeUserPreset (userSlot, "Mine"));

    // Cancels once at each question. Both times the data must survive and the button must be
    // usable again for the next attempt.
    for (const auto* cancelIn : { "first", "second" })
    {
        SCOPED_TRACE (cancelIn);
        click (page.deleteButton);
        EXPECT_TRUE (boxText().startsWith ("Deletion of local data. "));
        EXPECT_TRUE (boxText().contains ("\"" + juce::SystemStats::getLogonName() + "\""));
        EXPECT_TRUE (boxText().endsWith ("\n\nDo you really want to proceed?"));

        if (juce::String (cancelIn) == "second")
        {
            answerBox ("Yes");
            EXPECT_EQ (boxText(), "Confirm deletion of local data. You are absolutely sure?");
        }

        answerBox ("Cancel");
        EXPECT_EQ (currentBox(), nullptr);
        EXPECT_TRUE (maker().getChildFile ("global.conf").existsAsFile());
        EXPECT_TRUE (page.deleteButton.isEnabled());
    }

    click (page.deleteButton);
    answerBox ("Yes");
    answerBox ("Yes, totally!");
    EXPECT_EQ (boxText(), "Local data deleted. Local data has been deleted.");
    answerBox ("OK");

    // Defaults, not the values this instance held, go back into the files.
    EXPECT_FALSE (maker().getChildFile ("global.conf").exists());
    EXPECT_EQ (global (GlobalParamList::sliderMode), "velocity");
    // Empty, not "25" as after an import: the stored value itself is gone, and no default has been
    // written in its place.
    EXPECT_EQ (setting (Settings::refreshRateSection, Settings::refreshRateKey), "");
    EXPECT_EQ (controller.getFirstFreeUserSlot(), userSlot);
    EXPECT_FALSE (controller.hasPresetNamed ("Mine"));
    // Passes a time ten seconds ahead, so that a delayed save falls due without the test waiting
    // for it. The file just deleted must come back with defaults, which shows that the old values
    // were dropped from memory too.
    processor->getGlobalSettings().poll (juce::Time::currentTimeMillis() + 10000);
    EXPECT_TRUE (maker().getChildFile ("global.conf").loadFileAsString().contains ("<sliderMode>velocity</sliderMode>"));
}

TEST_F (SettingsPageTest, UnknownReplyTakesThePageOffSearching)
{
    auto& page = openPage();
    setSetting (Settings::lastCheckSection, Settings::versionKey, "1.0.5");
    // The LL suffix matters: 45 * 86400000 is 3,888,000,000, beyond the 2,147,483,647 that a
    // 32-bit int can hold.
    setSetting (Settings::lastCheckSection, Settings::timeKey, juce::String (juce::Time::currentTimeMillis() - 45 * 86400000LL));
    page.statusBox.setText ("Searching...", false);

    // Hands the reply straight to the editor as if its update request had received it. This reply
    // brings no version, so the stored result of 45 days ago must stay and be shown again.
    editor->textReceived (&editor->updateRequest, "Unknown product");
    EXPECT_EQ (page.statusBox.getText(), "Product is up to date.\nSearched for updates 45 day(s) ago.");
}

TEST_F (SettingsPageTest, ProcessingNeverWaitsForAnImport)
{
    const Watchdog watchdog;
    processor = makeProcessor();
    // The block size matches the 64-sample buffers used below, since processBlock must not get
    // more than was announced here.
    processor->prepareToPlay (48000.0, 64);

    /** Runs a block on another thread while the swap holds the settings file lock. */
    struct BlockDuringSwap : LocalDataPackage
    {
        BlockDuringSwap (const juce::File& folder, juce::AudioProcessor& p)
            : LocalDataPackage (folder)
            , audio (p)
        {
        }

        // Every folder move of the import passes through here, which puts a processing call at
        // exactly the moment of the swap. If processBlock needed the lock held by the importing
        // thread, join would never return and the test would hang until the watchdog steps in.
        bool moveFolder (const juce::File& from, const juce::File& to) override
        {
            std::thread block ([this]
                               {
                                   juce::AudioBuffer<float> buffer (2, 64);
                                   buffer.clear();
                                   juce::MidiBuffer midi;
                                   audio.processBlock (buffer, midi);
                                   // Counted only after processBlock has returned, so the total
                                   // stands for finished blocks. It is atomic because it is raised
                                   // on another thread.
                                   ++blocks; });
            block.join();
            return LocalDataPackage::moveFolder (from, to);
        }

        juce::AudioProcessor& audio;
        std::atomic<int> blocks { 0 };
    };

    const auto zip = home.getFolder().getChildFile ("package.zip");
    // Exports the instance's own data first, to have a valid package for the swap.
    ASSERT_TRUE (LocalDataPackage (maker()).exportTo (zip).succeeded());

    BlockDuringSwap package (maker(), *processor);
    EXPECT_TRUE (package.importFrom (zip).succeeded());
    EXPECT_EQ (package.blocks.load(), 3); // two renames under the lock, then the old data to ".old"
    processor->releaseResources();
}

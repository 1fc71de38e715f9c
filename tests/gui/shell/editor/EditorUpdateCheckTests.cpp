/*
 * Runs the editor's update check against a local HTTP server and follows each answer to the stored
 * version, the offer of an update and the status text. A test points the service address setting
 * at its server, starts the check through ticks or checkForUpdate(), and then runs the message
 * loop until the request is over, since replies arrive there. TestEditor collects the status texts
 * in statuses, which are cleared before a check whose report is to be compared. The watchdog is
 * declared ahead of the server in each test that has one, so it also bounds the server's shutdown.
 */
#include "EditorHarness.h"

#include "LocalHttpServer.h"
#include "gui/shell/network/UpdateCheck.h"

namespace
{
using Behaviour = LocalHttpServer::Behaviour;
using Settings = QuendrelLabsEditor::Settings;

// The server's base address as text, without query parameters, in the form the service address
// setting takes.
juce::String addressOf (const LocalHttpServer& server)
{
    return server.getUrl ({}).toString (false);
}
} // namespace

TEST_F (EditorTest, FirstRunVersions)
{
    struct Case
    {
        const char* lastRun; // [current_version] version, null when missing
        const char* stored; // [last_update_check] version, null when missing
        const char* latest; // latestVersion after construction
        const char* storedAfter;
    };

    // The product's own version is 1.0.5. A stored 1.0.6 is kept when that version also ran last,
    // but replaced by 1.0.5 when 1.0.4 did. Text with markup is no version, so the editor falls
    // back on its own; spaces around 1.0.7 are ignored in reading. In both of these rows the
    // stored text itself stays as it was.
    const Case cases[] = {
        { nullptr, nullptr, "1.0.5", "1.0.5" },
        { "1.0.5", "1.0.6", "1.0.6", "1.0.6" },
        { "1.0.4", "1.0.6", "1.0.5", "1.0.5" },
        { "1.0.5", "<b>1.0.6</b>", "1.0.5", "<b>1.0.6</b>" },
        { "1.0.5", " 1.0.7 ", "1.0.7", " 1.0.7 " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored != nullptr ? c.stored : "none");
        // A fresh home for each row keeps the versions stored by one row from reaching the next.
        const TemporaryHome ownHome;
        processor = makeProcessor();

        if (c.lastRun != nullptr)
            setSetting (Settings::currentVersionSection, Settings::versionKey, c.lastRun);

        if (c.stored != nullptr)
            setSetting (Settings::lastCheckSection, Settings::versionKey, c.stored);

        // The constructor reads both versions, so they have to be stored before the editor is
        // opened.
        auto& e = openStill();
        EXPECT_EQ (e.getLatestVersion(), c.latest);
        // Holds even in the row where the latest version is 1.0.7: construction reads the version
        // but makes no offer until a comparison is run.
        EXPECT_FALSE (e.isUpdateAvailable());
        EXPECT_EQ (setting (Settings::currentVersionSection, Settings::versionKey), "1.0.5");
        EXPECT_EQ (setting (Settings::lastCheckSection, Settings::versionKey), c.storedAfter);

        // Both are fixture members and would outlive this row's home, so they are released while
        // it still exists.
        editor.reset();
        processor.reset();
    }
}

TEST_F (EditorTest, RequestAtTickThirtyOnlyWhenChecking)
{
    const Watchdog watchdog;
    LocalHttpServer server ({ Behaviour::answer, 200, "1.0.6", {} });

    for (const auto check : { 0, 1 })
    {
        SCOPED_TRACE (check);
        auto& e = openStill();
        setSetting (Settings::updateServiceSection, Settings::updateServiceKey, addressOf (server));
        setGlobal (GlobalParamList::checkForUpdate, check);
        // One server serves both rounds, so requests are counted from here.
        const auto requestsBefore = server.getRequestCount();

        while (e.getTickCount() < QuendrelLabsEditor::updateCheckTick - 1)
            tick();

        // The loop stops one tick short of updateCheckTick, which pins the start of the request to
        // the very next tick.
        EXPECT_FALSE (e.updateRequest.isBusy());
        tick();
        EXPECT_EQ (e.updateRequest.isBusy(), check == 1);

        if (check == 1)
        {
            EXPECT_TRUE (e.updateRequest.getUrl().toString (true).endsWith ("/api/version.php?p=QVN%20Corvanta%20KVO"));
            ASSERT_TRUE (runMessagesUntil ([&]
                                           { return e.isUpdateAvailable(); }));
            EXPECT_EQ (e.getLatestVersion(), "1.0.6");
            // One empty status means the check went through and had no failure to report.
            EXPECT_EQ (e.statuses, juce::StringArray { "" });
        }

        // Once per editor: the count stops at 50.
        tick (100);
        EXPECT_FALSE (e.updateRequest.isBusy());
        // check doubles as the expected number of new requests: 0 when checking is off, 1 when it
        // is on.
        EXPECT_EQ (server.getRequestCount(), requestsBefore + check);

        editor.reset();
        dispatchPendingMessages();
    }
}

TEST_F (EditorTest, RepliesAreStoredOnlyWhenTheyAreVersions)
{
    const Watchdog watchdog;

    struct Case
    {
        int status;
        std::string body;
        const char* stored; // [last_update_check] version afterwards
        bool available;
        const char* latest;
        const char* reported; // the status handed on: every reply refreshes the page that shows it,
                              // a failure with what failed
    };

    // Digits alone would pass for a version, but 33 of them are refused as unreadable.
    const std::string longNumber (33, '1');

    const Case cases[] = {
        { 200, "1.0.6", "1.0.6", true, "1.0.6", "" },
        { 200, "1.0.5", "1.0.5", false, "1.0.5", "" },
        { 200, "1.0.4", "1.0.4", false, "1.0.4", "" },
        { 200, "2", "2", true, "2", "" },
        { 200, "1.0", "1.0", false, "1.0.5", "" },
        { 200, "1.0.5.1", "1.0.5.1", true, "1.0.5.1", "" },
        { 200, "1.0.6\n", "1.0.6", true, "1.0.6", "" },
        { 200, "Unknown x", "1.0.7", false, "1.0.7", "" },
        { 200, longNumber, "1.0.7", false, "1.0.7", UpdateCheck::unreadableAnswerText },
        { 200, "1.0.6<b>", "1.0.7", false, "1.0.7", UpdateCheck::unreadableAnswerText },
        { 200, "1..6", "1.0.7", false, "1.0.7", UpdateCheck::unreadableAnswerText },
        { 200, "", "1.0.7", true, "1.0.7", "the update server's answer was empty" },
        { 404, "1.0.6", "1.0.7", true, "1.0.7", "the update server answered 404" },
        { 503, "Busy", "1.0.7", true, "1.0.7", "the update server answered 503" },
    };

    auto& e = openStill();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.status) + " " + juce::String (c.body).quoted());
        // A new server for each row starts its count at 0, so the wait below can look for exactly
        // one request.
        LocalHttpServer server ({ Behaviour::answer, c.status, c.body, {} });
        setSetting (Settings::updateServiceSection, Settings::updateServiceKey, addressOf (server));

        // An update is known before: what a reply does to it shows.
        setSetting (Settings::lastCheckSection, Settings::versionKey, "1.0.7");
        setSetting (Settings::lastCheckSection, Settings::timeKey, "0");
        e.compareWithLatestVersion();
        e.statuses.clear();

        e.checkForUpdate();
        ASSERT_TRUE (runMessagesUntil ([&]
                                       { return server.getRequestCount() == 1 && ! e.updateRequest.isBusy(); }));
        dispatchPendingMessages();

        EXPECT_EQ (setting (Settings::lastCheckSection, Settings::versionKey), c.stored);
        EXPECT_EQ (e.isUpdateAvailable(), c.available);
        EXPECT_EQ (e.getLatestVersion(), c.latest);
        EXPECT_EQ (e.statuses, juce::StringArray { c.reported });
        // The time of the check moves on from "0" only when a version was stored. No reply in the
        // table is 1.0.7 itself, so that text safely marks the rows that stored nothing.
        EXPECT_EQ (setting (Settings::lastCheckSection, Settings::timeKey) != "0", juce::String (c.stored) != "1.0.7");
    }
}

TEST_F (EditorTest, UnusableServiceAddressMakesNoRequest)
{
    const Watchdog watchdog;
    LocalHttpServer server ({ Behaviour::answer, 200, "1.0.6", {} });
    // Cuts off the scheme, so that the addresses below can carry one of their own and still lead
    // to the running server. If one of those were accepted, its request would be counted.
    const auto hostAndPort = addressOf (server).fromFirstOccurrenceOf ("://", false, false);
    auto& e = openStill();

    // Opening the editor has also written the default address into the settings.
    EXPECT_EQ (e.getUpdateServiceAddress(), UpdateCheck::defaultServiceAddress);
    EXPECT_EQ (setting (Settings::updateServiceSection, Settings::updateServiceKey), UpdateCheck::defaultServiceAddress);

    for (const auto& address : { "ftp://" + hostAndPort,
                                 "http://user:secret@" + hostAndPort,
                                 "http://" + hostAndPort + "/?next=1",
                                 "http://" + hostAndPort + "/#top",
                                 "http://" + hostAndPort + "/a b",
                                 juce::String ("http://"),
                                 juce::String ("javascript:alert(1)"),
                                 juce::String() })
    {
        SCOPED_TRACE (address);
        e.statuses.clear();
        setSetting (Settings::updateServiceSection, Settings::updateServiceKey, address);
        e.checkForUpdate();

        EXPECT_FALSE (e.updateRequest.isBusy());
        // The refusal is reported before checkForUpdate() returns: no messages are run in between.
        EXPECT_EQ (e.statuses, juce::StringArray { UpdateCheck::unusableAddressText });
    }

    // Runs what is still queued before counting, so that a late start of a request would not go
    // unnoticed.
    dispatchPendingMessages();
    EXPECT_EQ (server.getRequestCount(), 0);

    // A path of the service's own is kept in front of the version path.
    setSetting (Settings::updateServiceSection, Settings::updateServiceKey, "HTTP://" + hostAndPort + "/service/");
    e.checkForUpdate();
    // The scheme comes out in lower case, and the slash that ends the setting is not doubled in
    // front of the version path.
    EXPECT_EQ (e.updateRequest.getUrl().toString (true), "http://" + hostAndPort + "/service/api/version.php?p=QVN%20Corvanta%20KVO");
    ASSERT_TRUE (runMessagesUntil ([&]
                                   { return server.getRequestCount() == 1 && ! e.updateRequest.isBusy(); }));
}

// A check that gets no answer says so: at once when nothing listens, after the time-out when
// the server stays silent. What an earlier answer stored stays.
TEST_F (EditorTest, NoAnswerIsToldInWords)
{
    const Watchdog watchdog;
    LocalHttpServer silent ({ Behaviour::silent, 0, {}, {} });

    struct Case
    {
        juce::String address;
        const char* reported;
    };

    const Case cases[] = {
        { "http://127.0.0.1:" + juce::String (LocalHttpServer::findClosedPort()), "could not reach the update server" },
        { addressOf (silent), "the update server did not answer within 5 seconds" },
    };

    auto& e = openStill();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.reported);
        setSetting (Settings::updateServiceSection, Settings::updateServiceKey, c.address);
        setSetting (Settings::lastCheckSection, Settings::versionKey, "1.0.7");
        // Puts the update on offer before the check, so that the last expectation can show that a
        // failed check does not withdraw it.
        e.compareWithLatestVersion();
        e.statuses.clear();

        e.checkForUpdate();
        ASSERT_TRUE (runMessagesUntil ([&]
                                       { return ! e.statuses.isEmpty() && ! e.updateRequest.isBusy(); }));

        EXPECT_EQ (e.statuses, juce::StringArray { c.reported });
        EXPECT_EQ (setting (Settings::lastCheckSection, Settings::versionKey), "1.0.7");
        EXPECT_TRUE (e.isUpdateAvailable());
    }
}

TEST_F (EditorTest, DestroyedDuringASilentRequest)
{
    const Watchdog watchdog;
    LocalHttpServer silent ({ Behaviour::silent, 0, {}, {} });
    auto& e = openStill();
    setSetting (Settings::updateServiceSection, Settings::updateServiceKey, addressOf (silent));

    e.checkForUpdate();
    // Waits until the request has reached the server, so that the editor is destroyed while an
    // answer is truly outstanding.
    ASSERT_TRUE (runMessagesUntil ([&]
                                   { return silent.getRequestCount() == 1; }));

    // A second request while one runs is dropped.
    e.checkForUpdate();
    EXPECT_EQ (silent.getRequestCount(), 1);

    const auto started = juce::Time::getMillisecondCounterHiRes();
    editor.reset();
    const auto elapsedMs = juce::Time::getMillisecondCounterHiRes() - started;

    // The server never answers, so a quick end means that the destructor broke the request off
    // rather than waiting out its time limit.
    EXPECT_LT (elapsedMs, AsyncUrl::stopWaitMs);
    // Runs the messages left behind by the request now that the editor is gone; none of them may
    // touch it.
    dispatchPendingMessages();
}

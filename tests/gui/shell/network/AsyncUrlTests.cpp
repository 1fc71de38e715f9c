#include <gtest/gtest.h>

#include "gui/shell/network/AsyncUrl.h"

#include "LocalHttpServer.h"
#include "common/MessageLoop.h"

namespace
{
using Behaviour = LocalHttpServer::Behaviour;

/** Records what a request reports, in order, and on which thread. */
struct Recorder : AsyncUrl::Listener
{
    explicit Recorder (std::vector<juce::String>& sharedLog, const juce::String& listenerName = {})
        : log (sharedLog)
        , name (listenerName)
    {
    }

    void textReceived (AsyncUrl*, const juce::String& reply) override { note ("text " + reply); }
    void imageReceived (AsyncUrl*, const juce::Image& image) override { note ("image " + juce::String (image.getWidth())); }
    void requestFailed (AsyncUrl*, const juce::String& status) override { note ("failed " + status); }

    void note (const juce::String& what)
    {
        onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        log.push_back (name + what);
    }

    std::vector<juce::String>& log;
    juce::String name;
    bool onMessageThread = true;
};

/** One request on its own AsyncUrl, delivered; returns what the listener heard. */
std::vector<juce::String> fetch (AsyncUrl& request, const juce::URL& url)
{
    std::vector<juce::String> log;
    Recorder recorder (log);
    request.addListener (&recorder);

    EXPECT_TRUE (request.startTextRequest (url));
    EXPECT_TRUE (dispatchUntil ([&]
                                { return ! log.empty() && ! request.isBusy(); }));
    dispatchPendingMessages();

    request.removeListener (&recorder);
    return log;
}
} // namespace

TEST (AsyncUrl, TextIsReceivedOnlyFromASuccessfulAnswerWithABody)
{
    using Failure = AsyncUrl::Failure;

    struct Case
    {
        const char* what;
        LocalHttpServer::Answer answer;
        const char* heard;
        int status;
        const char* reply;
        Failure failure;
    };

    const Case cases[] = {
        { "a version", { Behaviour::answer, 200, "1.0.6", {} }, "text 1.0.6", 200, "1.0.6", Failure::none },
        { "not found, with a body", { Behaviour::answer, 404, "Not here", {} }, "failed 404", 404, "Not here", Failure::errorStatus },
        { "an empty body", { Behaviour::answer, 200, "", {} }, "failed 200", 200, "", Failure::emptyAnswer },
        { "a redirect, not followed", { Behaviour::answer, 302, "", "Location: http://127.0.0.1:1/\r\n" }, "failed 302", 302, "", Failure::errorStatus },
        { "a server error", { Behaviour::answer, 500, "Busy", {} }, "failed 500", 500, "Busy", Failure::errorStatus },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        LocalHttpServer server (c.answer);
        AsyncUrl request;

        EXPECT_EQ (fetch (request, server.getUrl()), std::vector<juce::String> { c.heard });
        EXPECT_EQ (request.getStatusCode(), c.status);
        EXPECT_EQ (request.getReply(), juce::String (c.reply));
        EXPECT_EQ (request.getFailure(), c.failure);
        EXPECT_EQ (server.getRequestCount(), 1);
    }
}

// No answer fails with status 0, told apart: a refusal comes at once, a silence only at the end
// of the time-out.
TEST (AsyncUrl, NoAnswerFailsWithStatusZeroAndNoStaleReply)
{
    AsyncUrl request;

    {
        LocalHttpServer server ({ Behaviour::answer, 200, "1.0.6", {} });
        ASSERT_EQ (fetch (request, server.getUrl()), std::vector<juce::String> { "text 1.0.6" });
        EXPECT_EQ (request.getFailure(), AsyncUrl::Failure::none);
    }

    // A refused connection after a reply: the earlier text is not reported again.
    const juce::URL closed ("http://127.0.0.1:" + juce::String (LocalHttpServer::findClosedPort()) + "/api/version.php");
    EXPECT_EQ (fetch (request, closed), std::vector<juce::String> { "failed 0" });
    EXPECT_EQ (request.getStatusCode(), 0);
    EXPECT_TRUE (request.getReply().isEmpty());
    EXPECT_EQ (request.getFailure(), AsyncUrl::Failure::noConnection);

    // A server that takes the request and never answers: the time-out ends it.
    LocalHttpServer silent ({ Behaviour::silent, 0, {}, {} });
    EXPECT_EQ (fetch (request, silent.getUrl()), std::vector<juce::String> { "failed 0" });
    EXPECT_EQ (silent.getRequestCount(), 1);
    EXPECT_TRUE (request.getReply().isEmpty());
    EXPECT_EQ (request.getFailure(), AsyncUrl::Failure::timedOut);
}

TEST (AsyncUrl, EndlessBodyIsCutAtFourKilobytes)
{
    LocalHttpServer server ({ Behaviour::endless, 200, {}, {} });
    AsyncUrl request;

    const auto heard = fetch (request, server.getUrl());
    ASSERT_EQ (heard.size(), 1u);
    EXPECT_EQ (heard.front(), "text " + juce::String::repeatedString ("x", AsyncUrl::maxTextBytes));
    EXPECT_EQ (request.getReply().length(), AsyncUrl::maxTextBytes);
}

TEST (AsyncUrl, OneRequestAtATimeAndStopNotifiesNoOne)
{
    LocalHttpServer silent ({ Behaviour::silent, 0, {}, {} });
    LocalHttpServer answering ({ Behaviour::answer, 200, "1.0.7", {} });
    AsyncUrl request;
    std::vector<juce::String> log;
    Recorder recorder (log);
    request.addListener (&recorder);

    ASSERT_TRUE (request.startTextRequest (silent.getUrl()));
    ASSERT_TRUE (dispatchUntil ([&]
                                { return silent.getRequestCount() == 1; }));

    // A second start while the first waits for its answer is dropped.
    EXPECT_FALSE (request.startTextRequest (answering.getUrl()));
    EXPECT_EQ (request.getUrl(), silent.getUrl());

    // Stopped, the waiting request ends within the stop's wait and reports nothing.
    EXPECT_TRUE (request.stop());
    EXPECT_FALSE (request.isBusy());
    EXPECT_TRUE (request.isCancelled());
    dispatchPendingMessages();
    EXPECT_TRUE (log.empty());

    // It can start again afterwards.
    ASSERT_TRUE (request.startTextRequest (answering.getUrl()));
    EXPECT_TRUE (dispatchUntil ([&]
                                { return ! log.empty() && ! request.isBusy(); }));
    EXPECT_EQ (log, std::vector<juce::String> { "text 1.0.7" });
    EXPECT_EQ (answering.getRequestCount(), 1);

    request.removeListener (&recorder);
}

TEST (AsyncUrl, ListenersHearFromTheLastAddedToTheFirstOnTheMessageThread)
{
    LocalHttpServer server ({ Behaviour::answer, 200, "1.0.6", {} });
    AsyncUrl request;
    std::vector<juce::String> log;
    Recorder first (log, "first "), second (log, "second "), third (log, "third ");

    for (auto* listener : { &first, &second, &third, &second })
        request.addListener (listener);

    ASSERT_TRUE (request.startTextRequest (server.getUrl()));
    ASSERT_TRUE (dispatchUntil ([&]
                                { return log.size() >= 3 && ! request.isBusy(); }));
    dispatchPendingMessages();

    EXPECT_EQ (log, (std::vector<juce::String> { "third text 1.0.6", "second text 1.0.6", "first text 1.0.6" }));
    EXPECT_TRUE (first.onMessageThread && second.onMessageThread && third.onMessageThread);
}

TEST (AsyncUrl, DestroyedWhileWaitingForAnAnswer)
{
    LocalHttpServer silent ({ Behaviour::silent, 0, {}, {} });
    std::vector<juce::String> log;
    Recorder recorder (log);

    {
        AsyncUrl request;
        request.addListener (&recorder);
        ASSERT_TRUE (request.startTextRequest (silent.getUrl()));
        ASSERT_TRUE (dispatchUntil ([&]
                                    { return silent.getRequestCount() == 1; }));
    }

    dispatchPendingMessages();
    EXPECT_TRUE (log.empty());
}

TEST (AsyncUrl, ImagesComeFromAFileOrAServer)
{
    juce::Image picture (juce::Image::RGB, 48, 32, true);
    juce::MemoryOutputStream png;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, png));
    const std::string pngBytes (static_cast<const char*> (png.getData()), png.getDataSize());

    const auto file = juce::File::createTempFile (".png");
    ASSERT_TRUE (file.replaceWithData (png.getData(), png.getDataSize()));

    LocalHttpServer server ({ Behaviour::answer, 200, pngBytes, "Content-Type: image/png\r\n" });
    LocalHttpServer notFound ({ Behaviour::answer, 404, "Not here", {} });

    struct Case
    {
        const char* what;
        juce::URL url;
        const char* heard;
    };

    const Case cases[] = {
        { "a local file", juce::URL (file), "image 48" },
        { "a served image", server.getUrl ("/picture.png"), "image 48" },
        { "a missing file", juce::URL (file.getSiblingFile ("missing.png")), "image 0" },
        { "not found", notFound.getUrl ("/picture.png"), "image 0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        AsyncUrl request;
        std::vector<juce::String> log;
        Recorder recorder (log);
        request.addListener (&recorder);

        ASSERT_TRUE (request.startImageRequest (c.url));
        EXPECT_EQ (request.getMode(), AsyncUrl::imageRequest);
        EXPECT_TRUE (dispatchUntil ([&]
                                    { return ! log.empty() && ! request.isBusy(); }));
        EXPECT_EQ (log, std::vector<juce::String> { c.heard });
        request.removeListener (&recorder);
    }

    file.deleteFile();
}

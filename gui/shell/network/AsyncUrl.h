#pragma once

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>

/** One background fetch of a URL, as text or as an image, reported to listeners on the
    message thread, from the last added to the first.

    A request runs on a thread named "url". It never waits without end: the connection has
    a time-out, redirects are not followed, and a text reply is cut at maxTextBytes (an
    image at maxImageBytes). Stopping cancels the connection from the calling thread and
    waits a bounded time; the thread is never killed, and a request stopped or ended after
    its owner stopped it notifies no one.

    A start while a request runs, or while its reply waits to be delivered, is dropped.
*/
class AsyncUrl : public juce::Thread,
                 public juce::ChangeBroadcaster,
                 private juce::AsyncUpdater
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** A text request answered 2xx with a body (at most maxTextBytes of it). */
        virtual void textReceived (AsyncUrl*, const juce::String& /*reply*/) {}

        /** Kept for the listeners' slot order; never called. */
        virtual void reserved() {}

        /** An image request ended; the image is invalid when nothing could be read or decoded. */
        virtual void imageReceived (AsyncUrl*, const juce::Image&) {}

        /** A text request got no answer, an answer other than 2xx, or an empty body; status
            is the HTTP status as decimal text, "0" when there was no answer at all.
        */
        virtual void requestFailed (AsyncUrl*, const juce::String& status) = 0;

        /** Kept for the listeners' slot order; the network layer here reports no progress. */
        virtual void progressChanged (AsyncUrl*, float /*fraction*/) {}
    };

    enum Mode
    {
        textRequest = 0,
        imageRequest = 1
    };

    /** Why a text request failed, for a message that says so in words. */
    enum class Failure
    {
        none,
        noConnection, // refused, no such host, no route: nothing answered
        timedOut, // nothing answered within timeoutMs
        errorStatus, // an answer other than 2xx (getStatusCode tells which)
        emptyAnswer // a 2xx answer without a body
    };

    static constexpr int timeoutMs = 5000;
    static constexpr int stopWaitMs = 2000;
    static constexpr int maxTextBytes = 4096;
    static constexpr int maxImageBytes = 16 << 20;

    AsyncUrl();

    /** Stops a running request, waiting until its thread has ended. */
    ~AsyncUrl() override;

    void addListener (Listener*);
    void removeListener (Listener*);

    /** False when the request was dropped because another one is under way. */
    bool startTextRequest (const juce::URL&);

    /** A local file URL is read from the file system. */
    bool startImageRequest (const juce::URL&);

    /** Cancels the request, which then notifies no one, and waits up to timeoutMs for its
        thread; true when the thread has ended. Message thread.
    */
    bool stop (int timeoutMs = stopWaitMs);

    bool isCancelled() const noexcept { return cancelled; }

    /** Whether a request runs or its reply waits for the message thread. */
    bool isBusy() const noexcept { return isThreadRunning() || deliveryPending; }

    Mode getMode() const noexcept { return mode; }
    const juce::URL& getUrl() const noexcept { return url; }

    /** -1 when started, 0 while connecting or when there was no answer, else the answer's
        HTTP status.
    */
    int getStatusCode() const noexcept { return statusCode; }

    /** The body of the last text request that ended, whatever its status; empty from the
        start of a request until it ends.
    */
    const juce::String& getReply() const noexcept { return reply; }

    /** Why the last text request that ended failed; none from the start of a request until
        it ends, and after a success. Message thread.
    */
    Failure getFailure() const noexcept { return failure; }

    void run() override;

private:
    struct Outcome
    {
        int status = 0;
        bool timedOut = false; // no answer, and the connection waited its whole time-out
        juce::MemoryBlock body;
        juce::Image image;
    };

    bool start (Mode, const juce::URL&);
    /** Reads at most limit bytes of the answer to a GET of url. The stream is reachable by
        stop while it exists. "url" thread. */
    void fetch (size_t limit, Outcome&);
    void readImage (Outcome&);
    void handleAsyncUpdate() override;

    juce::Array<Listener*> listeners;
    Mode mode = textRequest;
    std::atomic<int> statusCode { 0 };
    juce::URL url;
    juce::String reply;
    Failure failure = Failure::none;
    std::atomic<bool> cancelled { false };
    std::atomic<bool> deliveryPending { false };

    juce::CriticalSection streamLock; // guards activeStream between the "url" thread and stop
    juce::WebInputStream* activeStream = nullptr;

    juce::CriticalSection outcomeLock;
    Outcome outcome;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AsyncUrl)
};

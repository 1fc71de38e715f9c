/*
 * Fetches a URL on a background thread and hands the result to listeners on the message thread.
 * start sets up the request while no thread runs, run collects the answer in a local Outcome and
 * moves it to the shared one under outcomeLock, and handleAsyncUpdate takes it from there, decodes
 * text and notifies. The cancelled flag is tested before connecting, before handing over and
 * before notifying, so a stop at any of these stages silences the request. deliveryPending covers
 * the time between the thread's end and the delivery.
 */
#include "gui/shell/network/AsyncUrl.h"

#include "framework/state/RegularFileStream.h"

namespace
{
/** Reads until the stream ends or holds no more than limit bytes have been read. */
void readAtMost (juce::InputStream& stream, size_t limit, juce::MemoryBlock& bytes)
{
    char buffer[8192];

    while (bytes.getSize() < limit)
    {
        // The last read is cut to what the limit still allows: for 4096 bytes with 4000 read, 96
        // are asked for.
        const auto wanted = (int) juce::jmin (sizeof (buffer), limit - bytes.getSize());
        const auto got = stream.read (buffer, wanted);

        if (got <= 0)
            break;

        bytes.append (buffer, (size_t) got);
    }
}

/** The bytes as UTF-8 text, or byte by byte when they are not UTF-8 (a cut reply may end
    inside a character); JUCE's decoder would otherwise read past broken input.
*/
juce::String decodeText (const juce::MemoryBlock& body)
{
    juce::MemoryBlock text (body);
    text.append ("", 1);
    const auto* data = static_cast<const char*> (text.getData());
    const auto size = (int) body.getSize();

    if (juce::CharPointer_UTF8::isValidString (data, size))
        return juce::String::fromUTF8 (data, size);

    juce::String latin1;
    // Characters from 128 to 255 take two bytes each in UTF-8, so twice the size is enough.
    latin1.preallocateBytes ((size_t) size * 2);

    for (int i = 0; i < size && data[i] != 0; ++i)
        latin1 += (juce::juce_wchar) (juce::uint8) data[i];

    return latin1;
}

bool isSuccess (int status) noexcept
{
    return status >= 200 && status < 300;
}

AsyncUrl::Failure failureOf (int status, bool timedOut, const juce::String& reply) noexcept
{
    if (status == 0)
        return timedOut ? AsyncUrl::Failure::timedOut : AsyncUrl::Failure::noConnection;

    // The status goes before the body: a 404 with a page is errorStatus, a 204 without one
    // emptyAnswer.
    if (! isSuccess (status))
        return AsyncUrl::Failure::errorStatus;

    return reply.isEmpty() ? AsyncUrl::Failure::emptyAnswer : AsyncUrl::Failure::none;
}
} // namespace

AsyncUrl::AsyncUrl()
    : juce::Thread ("url")
{
}

AsyncUrl::~AsyncUrl()
{
    stop();

    // Cancelled, the connection ends within about a second; the thread is never killed.
    waitForThreadToExit (-1);
}

void AsyncUrl::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

void AsyncUrl::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

bool AsyncUrl::startTextRequest (const juce::URL& address)
{
    return start (textRequest, address);
}

bool AsyncUrl::startImageRequest (const juce::URL& address)
{
    return start (imageRequest, address);
}

bool AsyncUrl::start (Mode newMode, const juce::URL& address)
{
    if (isBusy())
        return false;

    // No thread runs and no delivery waits at this point, so mode and url can be written without a
    // lock; the thread only reads them.
    mode = newMode;
    statusCode = -1;
    cancelled = false;
    url = address;
    reply.clear();
    failure = Failure::none;
    startThread();
    return true;
}

bool AsyncUrl::stop (int waitMs)
{
    cancelled = true;
    signalThreadShouldExit();

    {
        // The lock keeps fetch from destroying the stream during cancel, as fetch must take it to
        // clear activeStream first.
        const juce::ScopedLock lock (streamLock);

        if (activeStream != nullptr)
            activeStream->cancel();
    }

    const auto ended = waitForThreadToExit (waitMs);

    // Only once the thread has ended can no new update be triggered. After a failed wait
    // deliveryPending is left alone, and handleAsyncUpdate drops a late result.
    if (ended)
    {
        cancelPendingUpdate();
        deliveryPending = false;
    }

    return ended;
}

void AsyncUrl::run()
{
    statusCode = 0;
    Outcome result;

    if (mode == textRequest)
        fetch ((size_t) maxTextBytes, result);
    else
        readImage (result);

    if (threadShouldExit() || cancelled)
        return;

    {
        const juce::ScopedLock lock (outcomeLock);
        outcome = std::move (result);
    }

    // Set while the thread still runs, so isBusy has no gap between the end of the thread and the
    // delivery in which a new start could slip in.
    deliveryPending = true;
    triggerAsyncUpdate();
}

void AsyncUrl::fetch (size_t limit, Outcome& result)
{
    juce::WebInputStream stream (url, false);
    stream.withConnectionTimeout (timeoutMs).withNumRedirectsToFollow (0);

    {
        const juce::ScopedLock lock (streamLock);

        // stop sets cancelled before it takes this lock, so either the flag is seen here or stop
        // finds the stream and cancels it.
        if (cancelled)
            return;

        activeStream = &stream;
    }

    // The network layer tells a refusal from a time-out by nothing but the time it took: a
    // refusal comes at once, a time-out only after the whole of it.
    const auto started = juce::Time::getMillisecondCounterHiRes();

    if (stream.connect (nullptr))
    {
        result.status = statusCode = stream.getStatusCode();
        readAtMost (stream, limit, result.body);
    }

    // A refusal after 3 ms is noConnection later on; only silence for the full 5000 ms counts as
    // timed out.
    result.timedOut = result.status == 0 && juce::Time::getMillisecondCounterHiRes() - started >= timeoutMs;

    const juce::ScopedLock lock (streamLock);
    activeStream = nullptr;
}

void AsyncUrl::readImage (Outcome& result)
{
    if (url.isLocalFile())
    {
        RegularFileStream file (url.getLocalFile());

        // One byte over the limit reveals an image that is too large: it is then rejected below,
        // not decoded from a cut body.
        if (file.openedOk())
            readAtMost (file, (size_t) maxImageBytes + 1, result.body);
    }
    else
    {
        fetch ((size_t) maxImageBytes + 1, result);
    }

    if (result.body.getSize() > 0 && result.body.getSize() <= (size_t) maxImageBytes)
        result.image = juce::ImageFileFormat::loadFrom (result.body.getData(), result.body.getSize());
}

void AsyncUrl::handleAsyncUpdate()
{
    // Cleared before the listeners are called, so that one of them can start the next request once
    // the thread has ended.
    deliveryPending = false;

    if (cancelled)
        return;

    Outcome result;

    {
        const juce::ScopedLock lock (outcomeLock);
        result = std::move (outcome);
    }

    if (mode == textRequest)
    {
        reply = decodeText (result.body);
        failure = failureOf (result.status, result.timedOut, reply);
    }

    // Going backwards, a listener that removes itself does not shift those still to be called. If
    // a callback removes several, the index may lie past the end, where juce::Array gives null.
    for (int i = listeners.size(); --i >= 0;)
    {
        auto* listener = listeners[i];

        if (listener == nullptr)
            continue;

        if (mode == imageRequest)
            listener->imageReceived (this, result.image);
        else if (failure == Failure::none)
            listener->textReceived (this, reply);
        else
            listener->requestFailed (this, juce::String (result.status));
    }
}

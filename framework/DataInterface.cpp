/*
 * Carries slot values between an editor and the DSP, directly within one process or as messages
 * through a peer channel. markPending() flags a slot; whoever answers it claims that flag with a
 * compare-and-exchange, so that one answer is taken, then stores the value and sets the valid
 * flag. Within one process the answer is computed under the processor lock or, while a block holds
 * that lock, by the audio thread in serveFlushRequest(). The atomic flushState settles which side
 * does the work, and the two events only shorten the waits.
 */
#include "framework/DataInterface.h"

namespace
{
constexpr int maxTries = 100;
constexpr int flushStartTimeoutMs = 10;
constexpr int flushDoneTimeoutMs = 1000;

/** Waits on an event until the state leaves `from` or the time is up; a stale signal only
    wakes the loop early. Answers whether the state left `from`. */
bool waitWhileState (const std::atomic<int>& state, int from, const juce::WaitableEvent& event, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (state.load (std::memory_order_acquire) == from)
    {
        const auto now = juce::Time::getMillisecondCounter();

        if (now >= end)
            return false;

        event.wait ((int) (end - now));
    }

    return true;
}
} // namespace

DataInterface::DataInterface (const juce::CriticalSection* lock, const std::vector<Descriptor>& descriptorList)
    : processorLock (lock)
{
    for (auto& flag : pending)
        flag.store (0);

    for (auto& bit : valid)
        bit.store (false);

    for (auto& descriptor : descriptorList)
        if (descriptor.kind == 0)
            descriptors.push_back (descriptor);
}

DataInterface::~DataInterface() = default;

juce::String DataInterface::getDescriptorName (int index) const
{
    return juce::isPositiveAndBelow (index, (int) descriptors.size()) ? descriptors[(size_t) index].name
                                                                      : juce::String();
}

// A void answer means that the slot has nothing to give: requestData() then returns false and
// flushPending() stores nothing.
juce::var DataInterface::getData (int)
{
    return {};
}

void DataInterface::setData (int, const juce::var&)
{
}

// A control message must hold exactly a slot and a value. A request for slots 2 and 5 is answered
// with one flat array: 2, value, 5, value; entries that are not valid slots are skipped. On false
// both arguments are left unchanged.
bool DataInterface::handleMessage (juce::int32& messageId, juce::var& data)
{
    if (messageId == controlMessage)
    {
        auto* args = data.getArray();

        if (args == nullptr || args->size() != 2 || ! args->getReference (0).isInt()
            || ! isSlot ((int) args->getReference (0)))
            return false;

        setData ((int) args->getReference (0), args->getReference (1));
        messageId = 0;
        data = juce::var();
        return true;
    }

    if (messageId == requestMessage)
    {
        auto* slots = data.getArray();

        if (slots == nullptr)
            return false;

        juce::Array<juce::var> answers;

        for (auto& slot : *slots)
        {
            if (! slot.isInt() || ! isSlot ((int) slot))
                continue;

            answers.add (slot);
            answers.add (getData ((int) slot));
        }

        messageId = replyMessage;
        data = juce::var (answers);
        return true;
    }

    return false;
}

void DataInterface::storeAnswer (int slot, const juce::var& value)
{
    // The answer it replaces moves aside, so that the audio thread never frees it.
    std::swap (retired[(size_t) slot], table[(size_t) slot]);
    // The var overwritten here is the one retired earlier; pollLocal() empties those before it
    // requests a flush, so the audio thread overwrites a void.
    table[(size_t) slot] = value;
    // Pairs with the acquire in isSlotValid(): a reader that sees true also sees the value.
    valid[(size_t) slot].store (true, std::memory_order_release);
}

void DataInterface::sendControl (int slot, const juce::var& value)
{
    if (! isSlot (slot))
        return;

    if (peerChannel == nullptr)
    {
        const juce::ScopedLock sl (*processorLock);
        setData (slot, value);
        return;
    }

    const juce::var message (juce::Array<juce::var> { slot, value });

    // Replies are polled between tries; after 100 refusals the value is dropped.
    for (int i = 0; i < maxTries; ++i)
    {
        if (peerChannel->send (controlMessage, message))
            return;

        juce::Thread::sleep (1);
        pollReplies();
    }
}

bool DataInterface::requestData (int slot)
{
    if (! isSlot (slot))
        return false;

    if (peerChannel == nullptr)
    {
        const juce::ScopedLock sl (*processorLock);
        auto value = getData (slot);

        if (value.isVoid())
            return false;

        storeAnswer (slot, value);
        return true;
    }

    markPending (slot);

    // When the last try is refused the slot stays pending, so a later sendRequests() lists it
    // again.
    for (int i = 0;; ++i)
    {
        if (sendRequests())
            break;

        if (i == maxTries - 1)
            return false;

        juce::Thread::sleep (1);
        pollReplies();
    }

    bool answered = false;

    for (int i = 0; i < maxTries; ++i)
    {
        // With a peer, true means that a message was taken, whichever slots it held; isSlotValid()
        // tells whether this one was stored.
        answered = pollReplies();

        if (answered)
            break;

        sendRequests();
        juce::Thread::sleep (1);
    }

    return answered;
}

void DataInterface::markPending (int slot)
{
    if (! isSlot (slot))
        return;

    // Cleared before the slot is marked, so that an answer arriving right after the marking keeps
    // its valid flag.
    valid[(size_t) slot].store (false);
    pending[(size_t) slot].store (1);
}

bool DataInterface::hasPendingRequests() const noexcept
{
    for (auto& flag : pending)
        if (flag.load() != 0)
            return true;

    return false;
}

bool DataInterface::pollReplies()
{
    return peerChannel == nullptr ? pollLocal() : pollPeer();
}

bool DataInterface::pollLocal()
{
    if (! hasPendingRequests())
        return true;

    if (processorLock->tryEnter())
    {
        flushPending();
        processorLock->exit();
        return true;
    }

    // The audio thread is inside a block: ask it to flush between two sub-blocks.
    const juce::ScopedLock pl (pollLock);

    // Freed here, on the editor's thread; no audio-thread flush runs until the request below.
    for (auto& answer : retired)
        answer = juce::var();

    // Reset before the request is published: done afterwards, it could erase the audio thread's
    // signal and cost the full timeout.
    flushStartedEvent.reset();
    flushDoneEvent.reset();
    flushState.store (flushRequested, std::memory_order_release);

    waitWhileState (flushState, flushRequested, flushStartedEvent, flushStartTimeoutMs);

    // Withdrawing the request only succeeds while the audio thread has not taken it.
    auto expected = (int) flushRequested;
    bool answeredByAudio = false;

    // The exchange fails once the audio thread has started or finished; a finished flush ends the
    // wait at once. If it succeeds, the request went untaken and this thread does the work below.
    if (! flushState.compare_exchange_strong (expected, flushIdle, std::memory_order_acq_rel))
        answeredByAudio = waitWhileState (flushState, flushStarted, flushDoneEvent, flushDoneTimeoutMs);

    if (! answeredByAudio)
    {
        // The audio thread flushes inside its block, so once the lock is ours it has finished.
        const juce::ScopedLock sl (*processorLock);
        flushPending();
    }

    flushState.store (flushIdle, std::memory_order_release);
    return true;
}

// Takes at most one message and returns true even when it is not a reply.
bool DataInterface::pollPeer()
{
    juce::int32 messageId = 0;
    juce::var data;

    if (! peerChannel->receive (messageId, data))
        return false;

    if (messageId == replyMessage)
    {
        const juce::ScopedLock sl (replyLock);

        if (auto* pairs = data.getArray(); pairs != nullptr && pairs->size() > 1)
        {
            for (int i = 0; i + 1 < pairs->size(); i += 2)
            {
                auto& slotValue = pairs->getReference (i);

                if (! slotValue.isInt() || ! isSlot ((int) slotValue))
                    continue;

                const auto slot = (int) slotValue;
                juce::int32 expected = 1;

                // Requests are sent again while waiting, so a slot may be answered twice; only the
                // first answer finds it pending.
                if (! pending[(size_t) slot].compare_exchange_strong (expected, 0))
                    continue;

                if (auto& value = pairs->getReference (i + 1); ! value.isVoid())
                    storeAnswer (slot, value);
            }
        }
    }

    return true;
}

bool DataInterface::sendRequests()
{
    // Happens on every call, even when nothing is sent, so stored answers must be read before the
    // next one.
    for (auto& bit : valid)
        bit.store (false);

    if (peerChannel == nullptr || ! hasPendingRequests())
        return true;

    juce::Array<juce::var> slots;

    for (int slot = 0; slot < numSlots; ++slot)
        if (pending[(size_t) slot].load() != 0)
            slots.add (slot);

    return peerChannel->send (requestMessage, juce::var (slots));
}

bool DataInterface::isSlotValid (int slot) const noexcept
{
    return isSlot (slot) && valid[(size_t) slot].load (std::memory_order_acquire);
}

const juce::var& DataInterface::getSlotValue (int slot) const noexcept
{
    static const juce::var none;
    return isSlot (slot) ? table[(size_t) slot] : none;
}

// Claims each slot before asking for its value, so one marked again meanwhile stays pending for
// the next flush.
void DataInterface::flushPending()
{
    for (int slot = 0; slot < numSlots; ++slot)
    {
        juce::int32 expected = 1;

        if (! pending[(size_t) slot].compare_exchange_strong (expected, 0))
            continue;

        auto value = getData (slot);

        if (! value.isVoid())
            storeAnswer (slot, value);
    }
}

// The relaxed load keeps a call without a request down to one read. The exchange then races
// pollLocal() withdrawing the request, and only one of them can win.
void DataInterface::serveFlushRequest()
{
    if (flushState.load (std::memory_order_relaxed) != flushRequested)
        return;

    auto expected = (int) flushRequested;

    if (! flushState.compare_exchange_strong (expected, flushStarted, std::memory_order_acq_rel))
        return;

    flushStartedEvent.signal();
    flushPending();
    // Stored before the signal, so that the woken waiter finds the state changed and does not
    // sleep again.
    flushState.store (flushDone, std::memory_order_release);
    flushDoneEvent.signal();
}

#pragma once

#include "framework/AudioProcessorRemoteDSP.h"

#include <array>
#include <atomic>
#include <vector>

/** The editor's window on the processor: answers by data-slot number and numbered commands.

    In local mode (no peer) answers are produced where the DSP state is consistent: on the
    audio thread between sub-blocks, or on the editor's thread while it holds the processor's
    callback lock. The editor never blocks the audio thread: it tries the lock, otherwise asks
    the audio thread for a flush and waits at most 10 ms for it to start, after which it takes
    the lock itself.

    Editor side: markPending, pollReplies, isSlotValid / getSlotValue, sendRequests.
    Audio side: serveFlushRequest after every sub-block.
    A slot number outside 0..26, from the editor or in a message, is ignored.
*/
class DataInterface : public AudioProcessorRemoteDSP
{
public:
    static constexpr int numSlots = 27;

    struct Descriptor
    {
        juce::int32 kind = 0;
        juce::String name;
        juce::int32 first = 0;
        juce::int32 second = 0;
    };

    /** processorLock is the processor's callback lock; it must outlive this object. */
    DataInterface (const juce::CriticalSection* lock, const std::vector<Descriptor>& descriptorList);
    ~DataInterface() override;

    juce::int64 getMessageBufferSize() const override { return messageBufferSize; }
    void setPeerChannel (PeerChannel* channel) override { peerChannel = channel; }
    bool hasPeerChannel() const noexcept { return peerChannel != nullptr; }
    int getNumDescriptors() const override { return (int) descriptors.size(); }
    juce::String getDescriptorName (int index) const override;
    bool handleMessage (juce::int32& messageId, juce::var& data) override;

    juce::var getData (int slot) override;
    void setData (int slot, const juce::var& value) override;

    //==============================================================================
    // Editor side (message thread)

    /** Carries out a command: under the processor lock locally, as 'ctr0' to a peer. */
    void sendControl (int slot, const juce::var& value);

    /** Produces one answer now; true when the slot holds it. */
    bool requestData (int slot);

    void markPending (int slot);
    bool hasPendingRequests() const noexcept;

    /** Produces (locally) or collects (from a peer) the answers of the pending slots. */
    bool pollReplies();

    /** Clears every valid bit; to a peer, also sends the pending slots. */
    bool sendRequests();

    bool isSlotValid (int slot) const noexcept;

    /** The last answer for a slot; read it only after seeing its valid bit set. An answer of
        fixed form may be filled again once its slot is asked for again: copy what you keep. */
    const juce::var& getSlotValue (int slot) const noexcept;

    //==============================================================================
    // Audio side

    /** Answers every pending slot; audio thread, or a thread holding the processor lock. */
    void flushPending();

    /** Runs a flush the editor asked for; called by the audio thread after each sub-block. */
    void serveFlushRequest();

private:
    static bool isSlot (int slot) noexcept { return slot >= 0 && slot < numSlots; }
    void storeAnswer (int slot, const juce::var& value);
    bool pollLocal();
    bool pollPeer();

    enum FlushState
    {
        flushIdle,
        flushRequested,
        flushStarted,
        flushDone
    };

    const juce::CriticalSection* processorLock;
    std::array<juce::var, numSlots> table;
    std::array<juce::var, numSlots> retired; // replaced answers, released on the editor's thread
    std::array<std::atomic<juce::int32>, numSlots> pending {};
    std::array<std::atomic<bool>, numSlots> valid {};
    juce::CriticalSection replyLock;
    PeerChannel* peerChannel = nullptr;
    juce::int64 messageBufferSize = 8192;
    std::vector<Descriptor> descriptors;

    // The state word, not the events, says whether the audio thread took the request:
    // a signal that arrives after the editor gave up must not answer the next request.
    std::atomic<int> flushState { flushIdle };
    juce::WaitableEvent flushStartedEvent, flushDoneEvent;
    juce::CriticalSection pollLock;

    JUCE_DECLARE_NON_COPYABLE (DataInterface)
};

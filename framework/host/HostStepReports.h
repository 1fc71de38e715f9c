#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

/**
    Steps that a host which keeps its own copy of the parameter values (a VST3 host) has yet to
    be shown.

    A host that writes 0.4 to an Off|On switch reads 0 back from the plug-in, and a saved state
    gives it 0 back after a restore; a host that answers from its own copy still holds 0.4 until
    it is told. JUCE's VST3 wrapper tells the host of a change only on the message thread and
    never inside the host's own call, so the host adaptor just marks the write (one atomic store,
    fit for the audio thread) and the reports go out before the next save: at once when the save
    runs on the message thread, else posted there and awaited for a bounded time. On Linux that
    thread is the plug-in's own, or the host's while it runs the plug-in's events (an editor is
    open or was).

    A program chosen by the host changes many values at once, on whatever thread the host uses:
    sendBeforeReturning shows them to the host without waiting for a save or for audio to run.
*/
class HostStepReports
{
public:
    /** send runs on the message thread and sends every marked step and changed value. */
    explicit HostStepReports (std::function<void()> send);

    /** After this, a report still on its way sends nothing. */
    ~HostStepReports();

    /** Any thread, the audio thread included. */
    void markPending() noexcept { pending.store (true); }

    /** Forgets the marks: a restored state is shown to the host whole. */
    void clearPending() noexcept { pending.store (false); }

    bool isPending() const noexcept { return pending.load(); }

    /** Reports posted before this send nothing when they arrive: what they would show the
        host was made stale by a restore, which the host reads anew. A report already sending
        on the message thread is waited for, up to timeoutMs: none goes out after this returns.
    */
    void voidPosted (int timeoutMs = 0) noexcept;

    /** Sends the pending reports before it returns; answers false when the message thread did
        not take them within timeoutMs (they go out when it does). Never on the audio thread.
    */
    bool flush (int timeoutMs);

    /** Sends now on the message thread, else has the message thread send and waits up to
        timeoutMs: many values changed at once (a program), and the host is to hold them before
        it goes on, so that nothing it writes next is overwritten by them. When the message
        thread does not take them in time they are voided and wait for the next flush instead.
        Never on the audio thread.
    */
    bool sendBeforeReturning (int timeoutMs);

private:
    struct Courier;
    struct Delivery;

    /** Sends at once when called on the message thread (or where there is none). */
    bool deliverOnMessageThread();
    /** Null when no message loop will run the delivery. */
    juce::ReferenceCountedObjectPtr<Delivery> post();

    juce::ReferenceCountedObjectPtr<Courier> courier;
    std::atomic<bool> pending { false };

    JUCE_DECLARE_NON_COPYABLE (HostStepReports)
};

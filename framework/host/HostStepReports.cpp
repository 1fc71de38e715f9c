#include "framework/host/HostStepReports.h"

#include <chrono>
#include <mutex>
#include <thread>

/** What a posted delivery reaches: the sender, until its owner goes. */
struct HostStepReports::Courier : juce::ReferenceCountedObject
{
    explicit Courier (std::function<void()> sendToUse)
        : send (std::move (sendToUse))
    {
    }

    void deliver (juce::uint32 postedIn = 0)
    {
        const std::lock_guard<std::mutex> lock (mutex);

        if (send != nullptr && (postedIn == 0 || postedIn == generation.load()))
        {
            sender = std::this_thread::get_id();
            send();
            sender = std::thread::id();
        }
    }

    void detach()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        send = nullptr;
    }

    /** Returns once no delivery is sending (or the time is up); the thread sending may call it
        from within its send. */
    void awaitSending (int timeoutMs)
    {
        if (sender.load() == std::this_thread::get_id())
            return;

        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

        for (;;)
        {
            if (mutex.try_lock())
            {
                mutex.unlock();
                return;
            }

            if (std::chrono::steady_clock::now() >= until)
                return;

            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }

    std::mutex mutex;
    std::atomic<std::thread::id> sender {}; // the thread inside send, if any
    std::function<void()> send;
    std::atomic<int> posted { 0 }; // deliveries on their way
    std::atomic<juce::uint32> generation { 1 };
};

/** One posted flush; the waiter and the message queue share it, so either may let go first. */
struct HostStepReports::Delivery : juce::CallbackMessage
{
    explicit Delivery (juce::ReferenceCountedObjectPtr<Courier> c)
        : courier (std::move (c))
        , generation (courier->generation.load())
    {
        ++courier->posted;
    }

    ~Delivery() override { arrive(); }

    void messageCallback() override
    {
        courier->deliver (generation);
        arrive();
        done.signal();
    }

    /** Once, when it ran or was dropped unrun. */
    void arrive()
    {
        if (! arrived.exchange (true))
            --courier->posted;
    }

    juce::ReferenceCountedObjectPtr<Courier> courier;
    const juce::uint32 generation;
    std::atomic<bool> arrived { false };
    juce::WaitableEvent done { true };
};

HostStepReports::HostStepReports (std::function<void()> send)
    : courier (new Courier (std::move (send)))
{
}

HostStepReports::~HostStepReports()
{
    courier->detach();
}

bool HostStepReports::flush (int timeoutMs)
{
    // A report posted before and still on its way is waited for too: the host is to hold
    // its values before the save.
    if (! pending.exchange (false) && courier->posted.load() == 0)
        return true;

    if (deliverOnMessageThread())
        return true;

    const auto delivery = post();
    return delivery != nullptr && delivery->done.wait (timeoutMs);
}

void HostStepReports::voidPosted (int timeoutMs) noexcept
{
    ++courier->generation;
    courier->awaitSending (timeoutMs);
}

bool HostStepReports::sendBeforeReturning (int timeoutMs)
{
    pending.store (false);

    if (deliverOnMessageThread())
        return true;

    if (const auto delivery = post(); delivery != nullptr && delivery->done.wait (timeoutMs))
        return true;

    // Late, it would overwrite what the host does next: the next flush sends the values then.
    voidPosted (timeoutMs);
    pending.store (true);
    return false;
}

bool HostStepReports::deliverOnMessageThread()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager != nullptr && ! messageManager->isThisTheMessageThread())
        return false;

    courier->deliver();
    return true;
}

juce::ReferenceCountedObjectPtr<HostStepReports::Delivery> HostStepReports::post()
{
    juce::ReferenceCountedObjectPtr<Delivery> delivery (new Delivery (courier));

    if (delivery->post())
        return delivery;

    // No message loop will run it: keep the marks for a later flush.
    pending.store (true);
    return nullptr;
}

#include "framework/host/HostStepReports.h"

#include <mutex>

/** What a posted delivery reaches: the sender, until its owner goes. */
struct HostStepReports::Courier : juce::ReferenceCountedObject
{
    explicit Courier (std::function<void()> sendToUse)
        : send (std::move (sendToUse))
    {
    }

    void deliver()
    {
        const std::lock_guard<std::mutex> lock (mutex);

        if (send != nullptr)
            send();
    }

    void detach()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        send = nullptr;
    }

    std::mutex mutex;
    std::function<void()> send;
};

/** One posted flush; the waiter and the message queue share it, so either may let go first. */
struct HostStepReports::Delivery : juce::CallbackMessage
{
    explicit Delivery (juce::ReferenceCountedObjectPtr<Courier> c)
        : courier (std::move (c))
    {
    }

    void messageCallback() override
    {
        courier->deliver();
        done.signal();
    }

    juce::ReferenceCountedObjectPtr<Courier> courier;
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
    if (! pending.exchange (false))
        return true;

    if (deliverOnMessageThread())
        return true;

    const auto delivery = post();
    return delivery != nullptr && delivery->done.wait (timeoutMs);
}

void HostStepReports::sendSoon()
{
    pending.store (false);

    if (! deliverOnMessageThread())
        post();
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

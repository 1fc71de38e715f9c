#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <mutex>

/** An engine object as the editor receives it: a reference-counted object in a juce::var that
    shares the object with the engine. The editor holds the handle as long as it shows it. */
template <typename Object>
struct SharedHandle : public juce::ReferenceCountedObject
{
    using Ptr = juce::ReferenceCountedObjectPtr<SharedHandle>;

    std::shared_ptr<Object> object;
};

/** Handles made ahead, so that the audio thread hands out an object without allocating. A
    handle is free again once the editor has dropped every reference to it.

    A free handle may still hold the last reference to its object, when whoever held the handle
    kept a copy of the object and dropped that copy first. The audio thread never lets go of
    such an object: it moves it into a queue made ahead, and releaseRetired() lets go of it on
    another thread.
*/
template <typename Object>
class SharedHandlePool
{
public:
    static constexpr int poolSize = 8;

    SharedHandlePool()
    {
        for (auto& handle : handles)
            handle = new SharedHandle<Object>();
    }

    /** Audio thread, under the processor's callback lock: a free handle holding the object, or
        null while the editor holds every one. Free handles give up what they held, so that
        none keeps an object of a side that went; while the queue is full, a free handle keeps
        its object and is not handed out. */
    SharedHandle<Object>* take (const std::shared_ptr<Object>& object) noexcept
    {
        SharedHandle<Object>* found = nullptr;

        for (auto& handle : handles)
        {
            if (handle->getReferenceCount() != 1)
                continue;

            if (handle->object != nullptr && ! retire (handle->object))
                continue;

            if (found == nullptr)
                found = handle.get();
        }

        if (found != nullptr)
            found->object = object;

        return found;
    }

    /** Any thread but the audio thread: lets go of the objects that free handles gave up. */
    void releaseRetired()
    {
        const std::lock_guard<std::mutex> lock (releaseLock);
        const auto scope = retiredFifo.read (retiredFifo.getNumReady());
        scope.forEach ([this] (int index)
                       { retired[(size_t) index].reset(); });
    }

    /** The objects waiting for releaseRetired(). */
    int getNumRetired() const noexcept { return retiredFifo.getNumReady(); }

private:
    bool retire (std::shared_ptr<Object>& object) noexcept
    {
        const auto scope = retiredFifo.write (1);

        if (scope.blockSize1 + scope.blockSize2 == 0)
            return false;

        // The slot is empty: moving into it lets go of nothing.
        retired[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = std::move (object);
        return true;
    }

    std::array<typename SharedHandle<Object>::Ptr, poolSize> handles;

    // One slot more than handles: the fifo keeps one unused, and every handle fits at once.
    static constexpr int retiredCapacity = poolSize + 1;
    std::array<std::shared_ptr<Object>, retiredCapacity> retired;
    juce::AbstractFifo retiredFifo { retiredCapacity };
    std::mutex releaseLock;
};

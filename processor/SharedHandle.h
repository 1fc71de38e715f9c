#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <memory>

/** An engine object as the editor receives it: a reference-counted object in a juce::var that
    shares the object with the engine. The editor holds the handle as long as it shows it. */
template <typename Object>
struct SharedHandle : public juce::ReferenceCountedObject
{
    using Ptr = juce::ReferenceCountedObjectPtr<SharedHandle>;

    std::shared_ptr<Object> object;
};

/** Handles made ahead, so that the audio thread hands out an object without allocating. A
    handle is free again once the editor has dropped every reference to it. Use it under the
    processor's callback lock.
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

    /** A free handle holding the object, or null while the editor holds every one. Free handles
        let go of what they held, so that none keeps an object of a side that went. */
    SharedHandle<Object>* take (std::shared_ptr<Object> object) noexcept
    {
        SharedHandle<Object>* found = nullptr;

        for (auto& handle : handles)
        {
            if (handle->getReferenceCount() != 1)
                continue;

            handle->object.reset();

            if (found == nullptr)
                found = handle.get();
        }

        if (found != nullptr)
            found->object = std::move (object);

        return found;
    }

private:
    std::array<typename SharedHandle<Object>::Ptr, poolSize> handles;
};

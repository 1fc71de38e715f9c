#pragma once

#include "common/StateTimeLimit.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <functional>
#include <thread>

namespace juce
{
// JUCE's own step of its message loop; the modal loops that would wrap it are compiled out.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

/** Delivers the messages posted so far, and those they post in turn, until none is left;
    returns how many were delivered. A message source that never runs dry is cut off at
    maxMessages, so the call always returns.
*/
inline int dispatchPendingMessages (int maxMessages = 10000)
{
    int delivered = 0;

    while (delivered < maxMessages && juce::dispatchNextMessageOnSystemQueue (true))
        ++delivered;

    return delivered;
}

/** Runs the message loop until the state is ready or the time limit has passed; whether it
    came. Say which state never came where it fails:
    ASSERT_TRUE (dispatchUntil (...)) << "the dialog never showed".
*/
inline bool dispatchUntil (const std::function<bool()>& ready, std::chrono::milliseconds limit = stateTimeLimit)
{
    return turnUntil ([]
                      { dispatchPendingMessages(); },
                      ready,
                      limit);
}

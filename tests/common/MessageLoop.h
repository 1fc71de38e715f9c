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

/** Takes turns until the state is ready or the time limit has passed; whether it came. The
    state is asked after each turn, and between turns the thread pauses a moment, so that the
    threads and the display server that bring the state about get the machine.
*/
inline bool turnUntil (const std::function<void()>& turn, const std::function<bool()>& ready, std::chrono::milliseconds limit = stateTimeLimit)
{
    const auto end = std::chrono::steady_clock::now() + limit;

    for (;;)
    {
        turn();

        if (ready())
            return true;

        if (std::chrono::steady_clock::now() >= end)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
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

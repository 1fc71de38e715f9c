#pragma once

#include <chrono>
#include <functional>
#include <thread>

/** How long a test waits for a state it needs (a control enabled, a page shown, a window
    mapped, a frame drawn, a thread at its gate) before it fails. A state that comes at all
    comes within a second or two; the rest is room for a sanitizer build on a loaded two-core
    machine.
*/
inline constexpr std::chrono::seconds stateTimeLimit { 60 };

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

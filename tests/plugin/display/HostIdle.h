#pragma once

#include "HostedPlugin.h"
#include "common/MessageLoop.h"

#include <vector>

/** One turn of each host's message loop, paced as a host's idle timer runs it (some 10 ms). */
inline void idleOnce (const std::vector<HostedPlugin*>& plugins)
{
    for (auto* plugin : plugins)
        plugin->idle();

    std::this_thread::sleep_for (std::chrono::milliseconds (10));
}

/** Runs the hosts' message loops until the state is ready or the time limit has passed;
    whether it came. */
inline bool idleUntil (const std::vector<HostedPlugin*>& plugins, const std::function<bool()>& ready, std::chrono::milliseconds limit = stateTimeLimit)
{
    return turnUntil ([&]
                      { idleOnce (plugins); },
                      ready,
                      limit);
}

inline bool idleUntil (HostedPlugin& plugin, const std::function<bool()>& ready, std::chrono::milliseconds limit = stateTimeLimit)
{
    return idleUntil (std::vector<HostedPlugin*> { &plugin }, ready, limit);
}

/*
 * Keeps one process-wide list behind a mutex: adding skips duplicates, and running takes the whole
 * list out before calling it in reverse.
 */
#include "framework/LastInstanceRelease.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace
{
std::mutex& listLock()
{
    // Built on the first call, so registering works even while other static objects are being
    // constructed.
    static std::mutex mutex;
    return mutex;
}

std::vector<LastInstanceRelease::Function>& pending()
{
    static std::vector<LastInstanceRelease::Function> functions;
    return functions;
}
} // namespace

void LastInstanceRelease::add (Function release)
{
    const std::lock_guard<std::mutex> lock (listLock());
    auto& functions = pending();

    if (std::find (functions.begin(), functions.end(), release) == functions.end())
        functions.push_back (release);
}

void LastInstanceRelease::runAll()
{
    std::vector<Function> functions;

    {
        const std::lock_guard<std::mutex> lock (listLock());
        // The swap empties the shared list, so a function registered during the run waits for the
        // next one.
        functions.swap (pending());
    }

    // Outside the list lock: a function may take its resource's lock, under which that
    // resource registers itself.
    std::for_each (functions.rbegin(), functions.rend(), [] (Function f)
                   { f(); });
}

int LastInstanceRelease::getNumPending()
{
    const std::lock_guard<std::mutex> lock (listLock());
    return (int) pending().size();
}

#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <thread>

/** Loads the system's GL driver on a thread of its own, once while JUCE runs.

    The first GL view to attach has JUCE choose its pixel format on the message thread while it
    holds the display lock, and the first choice in a process loads and starts the driver: a
    tenth of a second and more in software GL, with the editor frozen. Loaded here beforehand,
    on a connection of our own, the choice finds the driver in place; the connection stays open
    until JUCE shuts down, which keeps the driver loaded.

    Then JUCE's own connection gets its driver screen and a first context, made and dropped:
    those are set up once per connection, and JUCE would do it holding the display lock, on the
    message thread and on its render thread, which the message thread waits for.

    The load never overlaps a host's exit: an exit that begins during it waits for its end, and
    one that has begun keeps it from starting (see ProcessExit).

    Message thread only.
*/
class GlDriverPreload : private juce::DeletedAtShutdown
{
public:
    /** Starts the load unless it has started since JUCE started; needs a display name. */
    static void start();

    /** Whether the load has ended, with or without a driver. */
    static bool hasFinished() noexcept;

    /** The GL configurations the driver offered; 0 until it has, or without GL. */
    static int getConfigCount() noexcept;

    /** Whether the load has set JUCE's display connection up for GL as well. */
    static bool hasPreparedJucesConnection() noexcept;

    /** The thread that loaded the driver; a default id before the load. */
    static std::thread::id getLoadingThread() noexcept;

    ~GlDriverPreload() override;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (GlDriverPreload)

private:
    GlDriverPreload();
    void load();

    void* connection = nullptr; // the X display this opened, closed when this goes
    void* sharedConnection = nullptr; // JUCE's
    std::atomic<bool> finished { false };
    std::atomic<bool> preparedShared { false };
    std::atomic<int> configCount { 0 };
    std::thread::id loader;
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (GlDriverPreload)
};

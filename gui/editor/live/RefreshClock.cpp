/*
 * Tells the editor's refresh, from a single reading of the time, which of its two intervals have
 * passed.
 */
#include "gui/editor/live/RefreshClock.h"

juce::uint32 RefreshClock::now() const
{
    return timeSource != nullptr ? timeSource() : juce::Time::getMillisecondCounter();
}

RefreshClock::Tick RefreshClock::advance()
{
    const auto time = now();
    Tick tick;

    tick.display = (juce::uint32) (time - lastDisplayTime) >= displayIntervalMs;
    tick.peakRestart = (juce::uint32) (time - lastPeakRestartTime) >= peakRestartIntervalMs;

    // A late tick restarts from now, so missed intervals are not made up.
    if (tick.display)
        lastDisplayTime = time;

    if (tick.peakRestart)
        lastPeakRestartTime = time;

    return tick;
}

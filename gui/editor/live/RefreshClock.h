#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** The editor refresh's two clocks: the display tick, on which meter texts change (at most
    every 100 ms), and the peak restart of the held levels (every 5000 ms).

    Time is the system's millisecond counter, compared in unsigned differences so that its wrap
    after 49 days passes unnoticed. Tests set their own time source.
*/
class RefreshClock
{
public:
    static constexpr juce::uint32 displayIntervalMs = 100;
    static constexpr juce::uint32 peakRestartIntervalMs = 5000;

    using TimeSource = std::function<juce::uint32()>;

    struct Tick
    {
        bool display = false;
        bool peakRestart = false;
    };

    /** An empty source goes back to the system counter. */
    void setTimeSource (TimeSource source) { timeSource = std::move (source); }

    juce::uint32 now() const;

    /** Reads the time once and says which clocks fired; each one that fired starts again. */
    Tick advance();

private:
    TimeSource timeSource;
    juce::uint32 lastDisplayTime = 0, lastPeakRestartTime = 0;
};

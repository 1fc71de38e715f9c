#include "gui/editor/live/RefreshClock.h"

#include <gtest/gtest.h>

// Ticks at given times: which clocks fire. The counter wraps after 49 days; the unsigned
// differences carry the clocks across.
TEST (RefreshClock, DisplayAndPeakClocksFireOnTheirIntervalsAcrossTheWrap)
{
    struct Step
    {
        juce::uint32 now;
        bool display, peakRestart;
    };

    const Step steps[] = {
        { 0, false, false },
        { 99, false, false },
        { 100, true, false },
        { 150, false, false },
        { 199, false, false },
        { 200, true, false },
        { 4999, true, false },
        { 5000, false, true },
        { 5100, true, false },
        { 0xffffffa0u, true, true }, // far ahead: both
        { 0xfffffff0u, false, false },
        { 0x00000003u, false, false }, // wrapped: 99 ms after the last display
        { 0x00000004u, true, false },
        { 0x00001310u, true, false }, // 4976 ms after the last restart
        { 0x00001328u, false, true }, // 5000 ms after it, 24 ms after the display
    };

    juce::uint32 time = 0;
    RefreshClock clock;
    clock.setTimeSource ([&time]
                         { return time; });

    for (const auto& step : steps)
    {
        time = step.now;
        const auto tick = clock.advance();
        EXPECT_EQ (tick.display, step.display) << step.now;
        EXPECT_EQ (tick.peakRestart, step.peakRestart) << step.now;
    }

    clock.setTimeSource ({});
    const auto system = juce::Time::getMillisecondCounter();
    EXPECT_GE (clock.now(), system);
}

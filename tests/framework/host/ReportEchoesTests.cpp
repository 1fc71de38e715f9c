#include "framework/host/ReportEchoes.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr float reportedValue = 0.75f;
constexpr float restoredValue = 0.25f;
constexpr float otherValue = 0.5f;
constexpr auto window = (int) ReportEchoes::windowMs;

/** What happens to one parameter, at a time in ms from the report. */
struct Step
{
    enum What
    {
        restore,
        block,
        save,
        hostWrites
    };

    What what;
    int atMs;
    float value = 0.0f; // what the host writes
    bool echo = false; // whether the write is taken as the report's echo
};

struct Case
{
    const char* what;
    std::vector<Step> steps;
};
} // namespace

/** The host's write of a reported value is its echo only within the window after a restore
    that found the report still out: a report older than the window, a block, a save or the end
    of the window leave every later write to the host. */
TEST (ReportEchoes, AWriteIsAnEchoOnlyJustAfterARestoreThatFoundTheReportOut)
{
    const Case cases[] = {
        { "the echo just after the restore", { { Step::restore, 10 }, { Step::hostWrites, 20, reportedValue, true } } },
        { "the echo once only", { { Step::restore, 10 }, { Step::hostWrites, 20, reportedValue, true }, { Step::hostWrites, 30, reportedValue, false } } },
        { "a report older than the window at the restore", { { Step::restore, window }, { Step::hostWrites, window + 1, reportedValue, false } } },
        { "a report an hour old", { { Step::restore, 3600000 }, { Step::hostWrites, 3600001, reportedValue, false } } },
        { "a block after the restore", { { Step::restore, 10 }, { Step::block, 11 }, { Step::hostWrites, 12, reportedValue, false } } },
        { "a block before the restore", { { Step::block, 5 }, { Step::restore, 10 }, { Step::hostWrites, 12, reportedValue, true } } },
        { "a save after the restore", { { Step::restore, 10 }, { Step::save, 11 }, { Step::hostWrites, 12, reportedValue, false } } },
        { "the window over", { { Step::restore, 10 }, { Step::hostWrites, 10 + window, reportedValue, false } } },
        { "the last moment of the window", { { Step::restore, 10 }, { Step::hostWrites, 9 + window, reportedValue, true } } },
        { "another value first", { { Step::restore, 10 }, { Step::hostWrites, 11, otherValue, false }, { Step::hostWrites, 12, reportedValue, false } } },
        { "the restored value first", { { Step::restore, 10 }, { Step::hostWrites, 11, restoredValue, false }, { Step::hostWrites, 12, reportedValue, true } } },
        { "no restore", { { Step::hostWrites, 10, reportedValue, false } } },
        { "a second restore in the window", { { Step::restore, 10 }, { Step::restore, 10 + window - 1 }, { Step::hostWrites, 10 + window + 5, reportedValue, true } } },
        { "a second restore after a block", { { Step::restore, 10 }, { Step::block, 11 }, { Step::restore, 12 }, { Step::hostWrites, 13, reportedValue, false } } },
    };

    // Across the wrap of the millisecond counter too.
    for (const auto reportedAt : { juce::uint32 (1000), juce::uint32 (0xffffffffu - 20) })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.what) + ", reported at " + juce::String (reportedAt));
            constexpr int index = 1;
            ReportEchoes echoes (3);
            echoes.noteReported (index, reportedValue, reportedAt);
            float current = reportedValue;

            for (const auto& step : c.steps)
            {
                const auto now = reportedAt + (juce::uint32) step.atMs;

                switch (step.what)
                {
                    case Step::restore:
                        echoes.armOutstanding (now);
                        current = restoredValue;
                        break;
                    case Step::block:
                        echoes.closeWindow();
                        break;
                    case Step::save:
                        echoes.forgetAll();
                        break;
                    case Step::hostWrites:
                        EXPECT_EQ (echoes.takeEcho (index, step.value, current, now), step.echo) << "write of " << step.value << " at " << step.atMs << " ms";

                        if (! step.echo)
                            current = step.value;

                        break;
                }
            }

            EXPECT_FALSE (echoes.takeEcho (index - 1, reportedValue, restoredValue, reportedAt + 11)) << "another parameter";
        }
    }
}

/** What is over is let go, so that hosts' writes take the cheap path again. */
TEST (ReportEchoes, StaleReportsAndEchoesAreLetGo)
{
    ReportEchoes echoes (2);
    echoes.noteReported (0, reportedValue, 100);
    echoes.forgetStale (100 + ReportEchoes::windowMs - 1);
    EXPECT_TRUE (echoes.isNoted (0));
    echoes.forgetStale (100 + ReportEchoes::windowMs);
    EXPECT_FALSE (echoes.isNoted (0));

    echoes.noteReported (1, reportedValue, 1000);
    echoes.armOutstanding (1010);
    echoes.forgetStale (1010 + ReportEchoes::windowMs - 1);
    EXPECT_TRUE (echoes.isNoted (1));
    echoes.forgetStale (1010 + ReportEchoes::windowMs);
    EXPECT_FALSE (echoes.isNoted (1));
}

#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

/**
    The values a program change reported to the host (with the steps that went along),
    recognised when the host hands them back after a state it restored later.

    A host may take what the plug-in reports for edits of its own and queue them: JUCE's VST3
    host hands them on from its timer or at its next save, so a report made while the host was
    on its way into a restore can come back after it. Applied then, it would undo the restore
    behind the host's back (the host's copy holds the restored value, the plug-in the program's).
    A restore arms the reports still outstanding; the host's first write of that very value is
    their echo. Any other write that changes the value is the host's own and ends the wait.

    Any thread, the audio thread included: one atomic per parameter, no lock, no allocation.
*/
class ReportEchoes
{
public:
    explicit ReportEchoes (int numParameters);

    /** A value for index is about to be reported to the host. */
    void noteReported (int index, float value) noexcept;

    /** A restore: the echoes of the reports noted so far are expected from now on. */
    void armOutstanding() noexcept;

    /** The host holds what the plug-in holds (it has just been saved): nothing is expected. */
    void forgetAll() noexcept;

    /** Whether anything is noted or awaited for index: the cheap check before takeEcho. */
    bool isNoted (int index) const noexcept { return juce::isPositiveAndBelow (index, count) && slots[(size_t) index].load() != 0; }

    /** The host writes value to index, which now holds current: true when it is the echo of a
        report made before the latest restore, to be left unapplied. A write of the current
        value tells nothing and leaves the wait as it is. */
    bool takeEcho (int index, float value, float current) noexcept;

private:
    static constexpr juce::uint64 reported = juce::uint64 (1) << 32;
    static constexpr juce::uint64 armed = juce::uint64 (2) << 32;

    const int count;
    std::unique_ptr<std::atomic<juce::uint64>[]> slots; // state in the high word, value's bits in the low
};

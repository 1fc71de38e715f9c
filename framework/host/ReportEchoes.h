#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

/**
    The values a program change reported to the host (with the steps that went along),
    recognised when the host hands them back just after a state it restored later.

    A host may take what the plug-in reports for edits of its own and queue them: JUCE's VST3
    host hands them on from its timer or at its next save, so a report made while the host was
    on its way into a restore can come back after it. Applied then, it would undo the restore
    behind the host's back (the host's copy holds the restored value, the plug-in the program's).

    Such an echo can only come within a short window: a restore arms the reports made less than
    windowMs before it, and they stay armed until the first audio block, the first save, or
    windowMs after the restore, whichever comes first. Within it the host's first write of that
    very value is the echo; any other write that changes the value is the host's own and ends
    the wait. After it every write is the host's: a user's edit always applies.

    Times are the caller's monotonic milliseconds (juce::Time::getMillisecondCounter).
    Any thread, the audio thread included: one atomic per parameter, no lock, no allocation.
*/
class ReportEchoes
{
public:
    /** How long a host may hold a report before it hands it back. */
    static constexpr juce::uint32 windowMs = 250;

    explicit ReportEchoes (int numParameters);

    /** A value for index is about to be reported to the host. */
    void noteReported (int index, float value, juce::uint32 nowMs) noexcept;

    /** A restore: the echoes of the reports still out are expected from now on, for a while. */
    void armOutstanding (juce::uint32 nowMs) noexcept;

    /** An audio block has run: a host that hands its writes on with the blocks has done so. */
    void closeWindow() noexcept;

    /** The host holds what the plug-in holds (it has just been saved): nothing is expected. */
    void forgetAll() noexcept;

    /** Lets go of reports and echoes whose time is over; the message thread, now and then. */
    void forgetStale (juce::uint32 nowMs) noexcept;

    /** Whether anything is noted or awaited for index: the cheap check before takeEcho. */
    bool isNoted (int index) const noexcept { return juce::isPositiveAndBelow (index, count) && slots[(size_t) index].load() != 0; }

    /** The host writes value to index, which now holds current: true when it is the echo of a
        report made just before the latest restore, to be left unapplied. A write of the
        current value tells nothing and leaves the wait as it is. */
    bool takeEcho (int index, float value, float current, juce::uint32 nowMs) noexcept;

private:
    /** What a slot tells at a moment, given the window then. */
    enum class Kind
    {
        nothing,
        outstanding, // a report the host may still hand back
        awaited // armed by a restore whose window is open
    };

    Kind kindOf (juce::uint64 held, juce::uint32 window, juce::uint32 nowMs) const noexcept;

    const int count;
    // Per slot: the value's bits in the low word; above them the time stamp (ms, 30 bits) of
    // the report, or of the restore that armed it, and the state in the top two bits.
    std::unique_ptr<std::atomic<juce::uint64>[]> slots;
    // The latest restore's time stamp, with the top bit set while its window is open.
    std::atomic<juce::uint32> window { 0 };
};

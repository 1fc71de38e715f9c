#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <utility>

/** What the commands of a ParamController leave for its readers: the word of state flags that
    the processor base dispatches and clears, whether the live values equal the inactive A/B
    snapshot, whether the current preset is modified, and whether the history changed since the
    editor last asked.

    The word and the two marks are atomic: the host's automation writes them on the audio
    thread, outside the controller's lock. The history mark belongs to that lock.
*/
class ControllerStatus
{
public:
    /** What changed since the processor base last dispatched. */
    enum StateFlag : juce::uint32
    {
        statePresetSelected = 0x2,
        stateBankReset = 0x8,
        stateSetWithHistory = 0x10,
        statePresetReset = 0x20,
        stateABSwitched = 0x40,
        statePropertiesWithoutHistory = 0x100,
        stateUndone = 0x200,
        stateRedone = 0x400,
        stateConstructed = 0x800,
        stateSetWithoutHistory = 0x1000
    };

    juce::uint32 getStateFlags() const noexcept { return stateFlags.load(); }
    void clearStateFlags() noexcept { stateFlags.store (0); }
    void addStateFlags (juce::uint32 flags) noexcept { stateFlags.fetch_or (flags); }

    bool isABEqual() const noexcept { return abEqual; }
    void setABEqual (bool isEqual) noexcept { abEqual = isEqual; }

    bool isPresetModified() const noexcept { return presetModified; }
    void setPresetModified (bool isModified) noexcept { presetModified = isModified; }

    /** The controller's lock is held for both. */
    void markHistoryChanged() noexcept { historyChanged = true; }
    bool takeHistoryChanged() noexcept { return std::exchange (historyChanged, false); }

private:
    std::atomic<juce::uint32> stateFlags { stateConstructed };
    std::atomic<bool> abEqual { false };
    std::atomic<bool> presetModified { false };
    bool historyChanged = false;
};

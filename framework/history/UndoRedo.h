#pragma once

#include "framework/history/HistoryEntry.h"

#include <vector>

class ControllerStatus;
class ParamHistory;
class ParamManager;
class PresetBank;

/** The editor's undo and redo on a controller's history, its gestures and the step texts.

    Applying a step overwrites some present state; that state is captured first and stored in the
    same ring slot, so that the opposite direction can put it back. Every call takes the
    controller's lock; the gesture flags belong to it too.
*/
class UndoRedo
{
public:
    UndoRedo (ParamManager& managerToUse,
              ParamHistory& historyToUse,
              juce::CriticalSection& lockToUse,
              ControllerStatus& statusToUse,
              const PresetBank& presetsToUse);

    /** False, changing nothing, when history is off or there is nothing to undo. */
    bool undo();
    bool redo();

    /** Empty when undo (or redo) is not possible. */
    juce::String getUndoDescription() const;
    juce::String getRedoDescription() const;
    juce::String describe (const HistoryEntry& entry) const;

    /** A slider drag: one step from its start, none when it ends where it began. While it runs,
        editor changes of the parameter record nothing.
    */
    void beginGesture (int index);
    void collapseLastValueChange (int index);
    bool isGestureActive (int index) const;
    void setGestureActive (int index, bool isActive);

    //==============================================================================
    /** The present state that applying the step would overwrite, as a step of its kind. */
    HistoryEntry captureInverse (const HistoryEntry& step) const;
    void applyHistoryEntry (const HistoryEntry& step);

private:
    void updateFlagsAfterStep (juce::uint32 stateFlag);

    ParamManager& manager;
    ParamHistory& history;
    juce::CriticalSection& lock;
    ControllerStatus& status;
    const PresetBank& presets;
    std::vector<bool> gestureActive;

    JUCE_DECLARE_NON_COPYABLE (UndoRedo)
};

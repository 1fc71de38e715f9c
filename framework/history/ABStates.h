#pragma once

#include <juce_core/juce_core.h>

class ControllerStatus;
class ParamHistory;
class ParamManager;
class PresetBank;

/** The A and B comparison states. Both snapshots follow every edit while linked (the initial
    state); the first copy in either direction unlinks them, and from then on only the active
    snapshot takes the live values, at each switch, copy, preset load and preset save. Every
    call takes the controller's lock.
*/
class ABStates
{
public:
    static constexpr int slotA = 0;
    static constexpr int slotB = 1;

    ABStates (ParamManager& managerToUse,
              ParamHistory& historyToUse,
              juce::CriticalSection& lockToUse,
              ControllerStatus& statusToUse,
              const PresetBank& presetsToUse);

    /** Records a switch step (also when the snapshot is already active) and applies it. */
    void switchToA();
    void switchToB();

    void copyAToB();
    void copyBToA();

private:
    void switchTo (int slot);
    void copyWithHistory (int fromSlot);

    ParamManager& manager;
    ParamHistory& history;
    juce::CriticalSection& lock;
    ControllerStatus& status;
    const PresetBank& presets;

    JUCE_DECLARE_NON_COPYABLE (ABStates)
};

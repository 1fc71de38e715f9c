#pragma once

class ParamController;

/** The A and B comparison states. Both snapshots follow every edit while linked (the initial
    state); the first copy in either direction unlinks them, and from then on only the active
    snapshot takes the live values, at each switch, copy, preset load and preset save.
*/
class ABStates
{
public:
    static constexpr int slotA = 0;
    static constexpr int slotB = 1;

    explicit ABStates (ParamController& controllerToUse)
        : controller (controllerToUse)
    {
    }

    /** Records a switch step (also when the snapshot is already active) and applies it. */
    void switchToA();
    void switchToB();

    void copyAToB();
    void copyBToA();

private:
    void switchTo (int slot);
    void copyWithHistory (int fromSlot);

    ParamController& controller;
};

/*
 * Builds menus from the integer range of a parameter and translates a chosen id back into a value.
 * An id is the value plus an offset, so the building and the decoding functions must use the same
 * offsets. Zero stays unused as an id because JUCE returns it for a dismissed menu.
 */
#include "gui/editor/live/LatheMenus.h"

#include "processor/ParameterTable.h"

namespace LatheMenus
{
namespace
{
    void addChoiceItems (juce::PopupMenu& menu, const ParamController& params, int index, int idOffset)
    {
        const auto current = params.getValueAsInt (index);

        for (int v = params.getMinimumAsInt (index); v <= params.getMaximumAsInt (index); ++v)
            menu.addItem (v + idOffset, params.getTextForValue (index, v), true, v == current);
    }
} // namespace

juce::PopupMenu makeQualityMenu (const ParamController& params)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Quality");
    addChoiceItems (menu, params, qualityIndex, 1);
    menu.addSeparator();

    juce::PopupMenu breaker;
    // Breaker ids start at 20, so the highest quality value must stay at 18 or below for the ids
    // not to collide.
    addChoiceItems (breaker, params, circuitBreakerIndex, breakerIdOffset);
    menu.addSubMenu (params.getParameterName (circuitBreakerIndex), breaker);
    return menu;
}

QualityChoice qualityChoice (int result, const ParamController& params)
{
    // Quality ids run from 1 to the maximum plus 1: with a maximum of 3, id 4 is accepted and
    // gives value 3.
    if (result > 0 && result < params.getMaximumAsInt (qualityIndex) + 2)
        return { qualityIndex, params.getParameter (qualityIndex).valueToNormalised (result - 1), false };

    if (result >= breakerIdOffset)
        return { circuitBreakerIndex, params.getParameter (circuitBreakerIndex).valueToNormalised (result - breakerIdOffset), true };

    return {};
}

void addPitchMeterItems (juce::PopupMenu& menu, const ParamController& params)
{
    menu.addSectionHeader ("Pitch Meter");
    addChoiceItems (menu, params, latheMeterPitchTypeIndex, linesItemId);
}

int pitchDisplayForAction (int id) noexcept
{
    // Gives 0 for 100001 and 1 for 100002. A further pitch display would need its id added here.
    return id == linesItemId || id == distanceItemId ? id - linesItemId : -1;
}
} // namespace LatheMenus

#pragma once

#include "framework/parameters/ParamController.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The lathe page's own pop-up menus: the quality menu behind the toolbar's quality button
    (quality and, in a sub-menu, the circuit breaker) and the pitch meter's unit items that go
    in front of the context menu. Item ids stay fixed: quality value + 1, breaker value + 20,
    pitch display value + 100001.
*/
namespace LatheMenus
{
constexpr int breakerIdOffset = 20;
constexpr int linesItemId = 100001;
constexpr int distanceItemId = 100002;

juce::PopupMenu makeQualityMenu (const ParamController&);

/** What a quality menu result asks for: a parameter and its normalised value, and whether the
    breaker starts again; parameter -1 for a dismissed menu. */
struct QualityChoice
{
    int parameter = -1;
    float normalised = 0.0f;
    bool resetBreaker = false;
};

QualityChoice qualityChoice (int result, const ParamController&);

/** "Pitch Meter" with one ticked item per pitch display. */
void addPitchMeterItems (juce::PopupMenu&, const ParamController&);

/** The pitch display an action id chooses, -1 for any other id. */
int pitchDisplayForAction (int id) noexcept;
} // namespace LatheMenus

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
/** The root of every look of the toolkit: JUCE's V4 look with the UI scale factor.

    It overrides nothing, so on its own it draws exactly as LookAndFeel_V4. The
    overrides of its subclasses multiply their nominal font heights, line widths,
    radii and insets by scale; JUCE's inherited drawing ignores it. The owner writes
    scale (1.0, 1.25 or 1.5) directly and then repaints.
*/
class ScalableLookAndFeel : public LookAndFeel_V4
{
public:
    ScalableLookAndFeel() = default;

    float scale = 1.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScalableLookAndFeel)
};
} // namespace juce

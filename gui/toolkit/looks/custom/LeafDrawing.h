#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Drawing steps that the leaves of the custom look share. */
namespace LeafDrawing
{
/** The icon typeface at a height in pixels. */
juce::Font iconFont (float height);

/** The text colour of a resting, hovered or pressed button: the on colour, opaque, while
    toggled on or down. An enabled button that shows no state (one that is not toggleable)
    shows the on colour when hovered and the off colour at alpha 0xe6 at rest; any other button
    the off colour at alpha 0xe6 when hovered and 0x59 at rest.
*/
juce::Colour buttonTextColour (juce::Button&, bool highlighted, bool down);

/** A resting button (off, up, and not hovered while enabled) draws a shadow copy first. */
bool drawsRestingShadow (juce::Button&, bool highlighted, bool down);

/** A label's text in a bold face over an optional shadow copy 1.5 x scale lower right:
    the shadow is black at alpha x 0.2 (halved again when disabled), the text the label's
    colour, at half alpha when disabled. Both copies are one line of fitted text.
*/
void drawShadowedLabel (juce::Graphics&, juce::Label&, float scale, float fontHeight, bool withShadow, float minimumHorizontalScale);

/** The small downward arrow at the right of a combo box, in its text colour at half
    alpha, at 30 % of that when the box is disabled.
*/
void drawComboArrow (juce::Graphics&, int width, int height, juce::ComboBox&, float scale);

/** A new value box for a slider (the slider owns it), left-aligned in the font, 50.5 x
    20.5 (times scale) in size, in the slider's colours: a LinearBar slider's box shows
    through (clear label, editor at alpha 0.7); any other style's is opaque.
*/
juce::Label* createValueBox (juce::Slider&, const juce::Font&, float scale);
} // namespace LeafDrawing

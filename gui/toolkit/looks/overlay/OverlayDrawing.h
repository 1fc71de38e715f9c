#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Drawing steps that the looks of the overlay family share. */
namespace OverlayDrawing
{
/** A label as overlay pages show it: its background, then unless it is being edited its
    text on one line at its border's top-left, over a white copy 1 px lower. While it is
    edited and enabled, the colour is left at its outline colour for the caller.
*/
void drawLabelOverWhite (juce::Graphics&, juce::Label&, const juce::Font&, juce::Colour textColour);
} // namespace OverlayDrawing

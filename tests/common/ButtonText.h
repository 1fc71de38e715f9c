#pragma once

#include "common/RecordingGraphicsContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The colour of a button's text (or glyph) as the button paints itself in a state: the last
    glyph drawn, over any shadow copy; transparent when it draws no glyph. The button's own
    state is back as it was afterwards.
*/
inline juce::Colour paintedTextColour (juce::Button& button, juce::Button::ButtonState state = juce::Button::buttonNormal)
{
    const auto before = button.getState();
    button.setState (state);
    RecordingCanvas canvas (button.getWidth(), button.getHeight());
    button.paintEntireComponent (canvas.g, false);
    button.setState (before);
    return canvas.context.glyphs.empty() ? juce::Colour() : canvas.context.glyphs.back().colour;
}

/*
 * Same letter-pair drawing with the brightness swapped; hover is ignored here too.
 */
#include "gui/toolkit/looks/toolbar/LookAndFeelToolbarBA.h"

void LookAndFeelToolbarBA::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool down)
{
    drawLetterPair (g, button, down, false);
}

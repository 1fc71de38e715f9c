/*
 * Passes the press state to the shared letter-pair drawing; hover is ignored.
 */
#include "gui/toolkit/looks/toolbar/LookAndFeelToolbarAB.h"

void LookAndFeelToolbarAB::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool down)
{
    drawLetterPair (g, button, down, true);
}

/*
 * Builds the base button with an empty name and nothing else.
 */
#include "gui/toolkit/components/ScalableButton.h"

ScalableButton::ScalableButton()
    : juce::Button ({})
{
}

/*
 * Draws shadowed labels through LeafDrawing in type of 15 x scale, squashable to 0.75.
 */
#include "gui/toolkit/looks/custom/LookAndFeelSmallLabel.h"

#include "gui/toolkit/looks/custom/LeafDrawing.h"

void LookAndFeelSmallLabel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    LeafDrawing::drawShadowedLabel (g, label, scale, 15.0f * scale, true, 0.75f);
}

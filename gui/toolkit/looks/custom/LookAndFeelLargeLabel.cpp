/*
 * Draws labels through LeafDrawing in type of 17 x scale, with the shadow switched off.
 */
#include "gui/toolkit/looks/custom/LookAndFeelLargeLabel.h"

#include "gui/toolkit/looks/custom/LeafDrawing.h"

void LookAndFeelLargeLabel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    LeafDrawing::drawShadowedLabel (g, label, scale, 17.0f * scale, false, 1.0f);
}

#include "gui/toolkit/looks/overlay/LookAndFeelBigLabel.h"

#include "gui/toolkit/fonts/FontRegistry.h"
#include "gui/toolkit/looks/overlay/OverlayDrawing.h"

void LookAndFeelBigLabel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // A title keeps its colour whatever the label says, disabled or not.
    OverlayDrawing::drawLabelOverWhite (g, label, FontRegistry::getBoldFont (24.0f * scale), juce::Colour (0xff111111));
}

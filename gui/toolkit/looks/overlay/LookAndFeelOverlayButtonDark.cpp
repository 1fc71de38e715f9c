/*
 * Draws button text in a single pass, in the colour the button has for its on or off state, with
 * no body behind it.
 */
#include "gui/toolkit/looks/overlay/LookAndFeelOverlayButtonDark.h"

#include "gui/toolkit/fonts/FontRegistry.h"
#include "gui/toolkit/looks/LookDrawing.h"

juce::Font LookAndFeelOverlayButtonDark::getFont()
{
    return FontRegistry::getBoldFont (14.0f * scale);
}

void LookAndFeelOverlayButtonDark::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto width = button.getWidth(), height = button.getHeight();
    // The cap on the inset grows with scale; on low buttons 30% of the height is smaller and wins,
    // which leaves about 40% for the text.
    const auto y = juce::jmin (button.proportionOfHeight (0.3f), LookDrawing::scaledInt (4.5f, scale));
    const auto colour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                                   : juce::TextButton::textColourOffId);

    g.setFont (FontRegistry::getBoldFont (14.0f * scale));
    g.setColour (LookDrawing::alphaTimes (colour, button.isEnabled() ? 1.0f : 0.7f));
    g.drawFittedText (button.getButtonText(), 1, y, width - 2, height - 2 * y, juce::Justification::centred, 2);
}

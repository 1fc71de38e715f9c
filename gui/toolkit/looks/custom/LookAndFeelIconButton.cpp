/*
 * Draws a button's icon and text twice while it rests, first as a shadow and then in the button's
 * colour, and once otherwise. The layout comes from the height and the scale, and drawIcon is the
 * step a subclass replaces. The colour is set before drawIcon, which relies on it.
 */
#include "gui/toolkit/looks/custom/LookAndFeelIconButton.h"

#include "gui/toolkit/colours/Palette.h"
#include "gui/toolkit/fonts/FontRegistry.h"
#include "gui/toolkit/looks/LookDrawing.h"
#include "gui/toolkit/looks/custom/LeafDrawing.h"

using LookDrawing::scaledInt;

void LookAndFeelIconButton::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    const auto s = scale;
    const auto width = button.getWidth(), height = button.getHeight();
    const auto y0 = down ? scaledInt (1.5f, s) : 0;
    const auto edge = scaledInt (9.5f, s);
    const auto side = height - 2 * edge;
    // Each part is truncated by itself: at scale 1.25 this is 1 + 50 = 51, where 42 x 1.25 in one
    // step would give 52.
    const auto textX = scaledInt (1.5f, s) + scaledInt (40.5f, s);
    const auto textY = y0 + scaledInt (1.5f, s);
    const auto textWidth = width - scaledInt (36.5f, s);
    const auto textHeight = height - scaledInt (8.5f, s);
    const auto font = FontRegistry::getBoldFont (15.0f * s);

    if (LeafDrawing::drawsRestingShadow (button, highlighted, down))
    {
        g.setColour (juce::Colour (Palette::black).withAlpha ((juce::uint8) 0x26));
        drawIcon (g, { edge + 1, y0 + edge + 1, side - scaledInt (8.5f, s), side - scaledInt (4.5f, s) });
        g.setFont (font);
        g.drawFittedText (button.getButtonText(), textX + 1, textY + 1, textWidth, textHeight, juce::Justification::left, 2, 0.0f);
    }

    g.setColour (LeafDrawing::buttonTextColour (button, highlighted, down));
    drawIcon (g, { edge, y0 + edge, side - scaledInt (8.5f, s), side - scaledInt (6.5f, s) });
    g.setFont (font);
    g.drawFittedText (button.getButtonText(), textX, textY, textWidth, textHeight, juce::Justification::left, 2, 0.0f);
}

// An override should leave the context's colour as it found it, because the text is drawn with it
// afterwards.
void LookAndFeelIconButton::drawIcon (juce::Graphics&, juce::Rectangle<int>)
{
}

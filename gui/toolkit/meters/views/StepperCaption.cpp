/*
 * Paints the current mode's name on a bevelled box and, while hovered, a sign for the half the
 * pointer is in. mouseMove() records the pointer's height, getHoverSign() turns it and the mode
 * index into a sign, and paint() draws that. Moves and exits repaint just the two sign squares.
 */
#include "gui/toolkit/meters/views/StepperCaption.h"

#include "gui/toolkit/fonts/FontRegistry.h"
#include "gui/toolkit/meters/views/MeterDrawing.h"

using MeterDrawing::rounded;

StepperCaption::StepperCaption()
{
    setClickMode (stepsUpOrDown);
}

juce::String StepperCaption::getHoverSign() const
{
    if (! isHovered())
        return {};

    // Integer division: at height 41 the upper half is rows 0 to 19.
    if (pointerY < getHeight() / 2)
        return getModeIndex() > 0 ? "-" : "";

    return getModeIndex() < getModeNames().size() - 1 ? "+" : "";
}

juce::Rectangle<int> StepperCaption::getUpperSignArea() const noexcept
{
    // Rounding outward keeps partly covered pixels: at scale 1.25, y 12.5 to 25 becomes 12 to 25.
    return juce::Rectangle<float> (8.0f * scale, 10.0f * scale, 10.0f * scale, 10.0f * scale).getSmallestIntegerContainer();
}

juce::Rectangle<int> StepperCaption::getLowerSignArea() const noexcept
{
    return juce::Rectangle<float> (8.0f * scale, (float) getHeight() - 20.0f * scale, 10.0f * scale, 10.0f * scale).getSmallestIntegerContainer();
}

void StepperCaption::repaintSigns()
{
    // Both are needed, as a move across the middle clears one sign and draws the other.
    repaint (getUpperSignArea());
    repaint (getLowerSignArea());
}

void StepperCaption::mouseMove (const juce::MouseEvent& event)
{
    MeterBackground::mouseMove (event);
    pointerY = event.y;
    repaintSigns();
}

void StepperCaption::mouseExit (const juce::MouseEvent& event)
{
    MeterBackground::mouseExit (event);
    repaintSigns();
}

void StepperCaption::paint (juce::Graphics& g)
{
    const auto enabled = isEnabled();
    look.scale = scale;
    look.drawBevelBox (g, 0, 0, getWidth(), getHeight(), enabled);

    const auto colour = captionColour.withMultipliedBrightness (enabled ? 1.0f : 0.3f);
    g.setColour (colour);
    g.setFont (FontRegistry::getBoldFont (13.0f * scale));
    g.drawText (getModeNames()[getModeIndex()], getLocalBounds(), juce::Justification::centred, false);

    const auto sign = getHoverSign();

    if (sign.isEmpty())
        return;

    // At scale 1 the baselines, 19 and height - 11, and the right edge at 17 lie inside the
    // squares that repaintSigns() repaints; move them together.
    const auto baseline = sign == "-" ? rounded (19.0f, scale) : getHeight() - rounded (11.0f, scale);
    g.setFont (FontRegistry::getBoldFont (19.0f * scale));
    g.drawSingleLineText (sign, rounded (17.0f, scale), baseline, juce::Justification::right);
}

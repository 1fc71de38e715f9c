/*
 * A timer advances the step and repaints; each square's opacity is a sine of that step.
 */
#include "gui/toolkit/widgets/LoaderSpinner.h"

#include "gui/toolkit/colours/Palette.h"

#include <cmath>

LoaderSpinner::LoaderSpinner()
    : colour (Palette::grey)
{
    startTimer (tickMs);
}

void LoaderSpinner::stop()
{
    setVisible (false);
    stopTimer();
}

float LoaderSpinner::getSquareOpacity (int square) const noexcept
{
    // At step 0 square 0 is at 0.5 and square 1, a tenth of a period ahead, at about 0.79. The
    // cast keeps the division from truncating to 0.
    const auto phase = (double) step / stepsPerPeriod + square * 0.1;
    return (float) ((std::sin (phase * juce::MathConstants<double>::twoPi) + 1.0) * 0.5);
}

void LoaderSpinner::paint (juce::Graphics& g)
{
    for (int i = 0; i < numSquares; ++i)
    {
        g.setColour (colour.withMultipliedAlpha (getSquareOpacity (i)));
        g.fillRect (i * 10, 0, 8, 8);
    }
}

void LoaderSpinner::timerCallback()
{
    step = (step + 1) % stepsPerPeriod;
    repaint();
}

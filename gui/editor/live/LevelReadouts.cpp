#include "gui/editor/live/LevelReadouts.h"

#include "framework/parameters/NumberText.h"

#include <cmath>

namespace LevelReadouts
{
double gainToDb (double gain) noexcept
{
    static const double factor = 20.0 / std::log (10.0);
    return factor * std::log (gain);
}

double levelDb (double gain) noexcept
{
    // A NaN level compares false, so it takes the floor too.
    return gainToDb (gain > levelFloor ? gain : levelFloor);
}

void HeldPair::update (double newLeft, double newRight, bool restart) noexcept
{
    left = restart ? newLeft : juce::jmax (left, newLeft);
    right = restart ? newRight : juce::jmax (right, newRight);
}

OvershootLed overshootLed (double leftPeak, double rightPeak, double& heldDb)
{
    const auto peakDb = juce::jmax (levelDb (leftPeak), levelDb (rightPeak));
    heldDb = juce::jmax (heldDb, peakDb);

    OvershootLed led;
    const auto now = peakDb > OvershootLed::thresholdDb;
    const auto held = heldDb > OvershootLed::thresholdDb;

    if (! now && ! held)
        return led;

    // How far the held peak stands above the threshold: that much less input keeps it below.
    led.brightness = 1.0f;
    led.colourIndex = now ? 1 : 3;
    led.tooltip = "Reduce plugin input signal level by " + detail::formatFixed (heldDb - OvershootLed::thresholdDb, 1)
                  + " dB to prevent plugin output overshoots";
    return led;
}
} // namespace LevelReadouts

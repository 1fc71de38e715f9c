#pragma once

#include <juce_core/juce_core.h>

/** The level read-outs of the lathe page: linear levels turned into dB above a floor, held
    levels that restart on the peak-restart tick, and the output-overshoot LED.
*/
namespace LevelReadouts
{
/** The smallest linear level turned into dB, and the level in dB meaning "nothing". */
constexpr double levelFloor = 0.001;
constexpr double silentLevelDb = -60.0;

/** 20 log10 of a linear level. */
double gainToDb (double gain) noexcept;

/** A linear level in dB, never below the floor's -60 dB (nor NaN). */
double levelDb (double gain) noexcept;

/** A left/right pair of held levels in dB: restarted at the new values, or raised to them. */
struct HeldPair
{
    double left = silentLevelDb, right = silentLevelDb;

    void update (double newLeft, double newRight, bool restart) noexcept;
    double louder() const noexcept { return juce::jmax (left, right); }
};

/** The output-overshoot LED: lit (colour 1) while the output peaks above -1 dB, dim-lit
    (colour 3) while only the held peak does, with a tooltip saying how far to reduce the input. */
struct OvershootLed
{
    static constexpr double thresholdDb = -1.0;

    float brightness = 0.0f;
    int colourIndex = 1;
    juce::String tooltip;
};

/** Raises heldDb to the louder channel of the output peak pair and gives the LED's look. */
OvershootLed overshootLed (double leftPeak, double rightPeak, double& heldDb);
} // namespace LevelReadouts

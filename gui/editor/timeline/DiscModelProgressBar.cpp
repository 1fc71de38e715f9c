/*
 * Draws a strip of equal cells, coloured by integer states that are read afresh from the owner's
 * vector at each paint.
 */
#include "gui/editor/timeline/DiscModelProgressBar.h"

#include "gui/toolkit/colours/Palette.h"

namespace
{
constexpr juce::uint32 emptyColour = 0xff444444;
constexpr int confirmedState = 2;
constexpr juce::uint8 disabledAlpha = 0x4c;
} // namespace

DiscModelProgressBar::DiscModelProgressBar()
{
    setInterceptsMouseClicks (false, false);
}

void DiscModelProgressBar::setSegmentStates (const std::vector<int>& states)
{
    segmentStates = &states;
    // Repaints even for the same vector, since its contents may have changed in place.
    repaint();
}

void DiscModelProgressBar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (emptyColour));

    const auto h = (float) getHeight();

    if (segmentStates == nullptr || segmentStates->empty() || h <= 0.0f)
        return;

    const auto cellWidth = (float) getWidth() / (float) cellCount;
    // Surplus states are ignored and a short vector leaves the rest of the bar empty: 30 states on
    // a 600 pixel bar reach x = 150 at most, in cells of 5 pixels.
    const auto count = juce::jmin ((int) segmentStates->size(), cellCount);

    for (int i = 0; i < count; ++i)
    {
        const auto state = (*segmentStates)[(size_t) i];

        if (state == 0)
            continue;

        // Any other state than confirmed counts as outdated, also one the model never makes.
        auto colour = juce::Colour (state == confirmedState ? Palette::lightBlue : Palette::pink);

        if (! isEnabled())
            colour = colour.withAlpha (disabledAlpha);

        g.setColour (colour);
        g.fillRect (juce::Rectangle<float> ((float) i * cellWidth, 0.0f, cellWidth, h));
    }
}

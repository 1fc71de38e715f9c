/*
 * Shows level 0 as text and picks its colour from the overload threshold. levelsChanged() compares
 * both with the stored pair and repaints just the number's area when either differs; paint() works
 * them out again and stores them, so a full repaint also brings the comparison up to date.
 */
#include "gui/toolkit/meters/views/PeakReadout.h"

#include "gui/toolkit/fonts/FontRegistry.h"
#include "gui/toolkit/meters/views/LevelReadout.h"
#include "gui/toolkit/meters/views/MeterDrawing.h"

using MeterDrawing::rounded;

PeakReadout::PeakReadout() = default;

juce::uint32 PeakReadout::getMilliseconds() const
{
    return juce::Time::getMillisecondCounter();
}

juce::String PeakReadout::getShownText() const
{
    return LevelReadout::formatLevel (getLevel (0), relative ? reference : 0.0f, {});
}

juce::Colour PeakReadout::getNumberColour() const
{
    if (getMilliseconds() - resetTime < settleMs)
        return textColour;

    const auto threshold = usesVuThreshold ? vuThreshold : peakThreshold;
    // The level itself is compared, not the relative number shown. The margin of 0.01 keeps a
    // level right at the threshold in the normal colour.
    return (double) getLevel (0) > threshold + 0.01 ? peakOverColour : textColour;
}

juce::Rectangle<int> PeakReadout::getNumberArea() const noexcept
{
    const auto inset = rounded (7.0f, scale);
    return { inset, 0, getWidth() - 2 * inset, rounded (36.0f, scale) };
}

void PeakReadout::levelsChanged()
{
    const auto text = getShownText();
    const auto colour = getNumberColour();

    // While hidden, the stored text and colour are left alone, so a change is not taken as shown.
    if (! isVisible() || (text == lastText && colour == lastColour))
        return;

    lastText = text;
    lastColour = colour;
    lastDirtyArea = getNumberArea();
    repaint (lastDirtyArea);
}

void PeakReadout::paint (juce::Graphics& g)
{
    lastText = getShownText();
    lastColour = getNumberColour();

    g.setColour (lastColour);
    g.setFont (FontRegistry::getBoldFont (24.0f * scale));
    g.drawText (lastText, 0, 0, getWidth(), rounded (24.0f, scale), juce::Justification::centred, false);

    g.setColour (captionColour);
    g.setFont (FontRegistry::getBoldFont (13.0f * scale));
    g.drawText (caption, 0, getHeight() - rounded (31.0f, scale), getWidth(), rounded (16.0f, scale), juce::Justification::centred, false);
}

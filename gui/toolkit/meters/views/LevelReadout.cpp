/*
 * Shows level 0 as text with one decimal, above a caption. levelsChanged formats the level and
 * repaints only when the text differs from the last one, so small changes of level that round
 * alike cost no painting.
 */
#include "gui/toolkit/meters/views/LevelReadout.h"

#include "gui/toolkit/fonts/FontRegistry.h"
#include "gui/toolkit/meters/views/MeterDrawing.h"

using MeterDrawing::rounded;

LevelReadout::LevelReadout() = default;

juce::String LevelReadout::formatLevel (float level, float referenceLevel, const juce::String& textForSilence)
{
    // The negated comparison sends a level that is not a number to the silence text too.
    if (! (level > silence))
        return textForSilence;

    const juce::String text (level - referenceLevel, 1);
    // A difference of -0.04 rounds to "-0.0", which would make the sign flicker around zero.
    return text == "-0.0" ? juce::String ("0.0") : text;
}

juce::String LevelReadout::getShownText() const
{
    return formatLevel (getLevel (0), relative ? reference : 0.0f, "...");
}

juce::Rectangle<int> LevelReadout::getNumberArea() const noexcept
{
    const auto inset = rounded (7.0f, scale), top = rounded (3.0f, scale);
    return { inset, top, getWidth() - 2 * inset, rounded (24.0f, scale) - 2 * top };
}

void LevelReadout::levelsChanged()
{
    const auto text = getShownText();

    if (! isVisible() || text == lastText)
        return;

    lastText = text;
    lastDirtyArea = getNumberArea();
    // Limited to the number, so the caption is not part of the repainted area.
    repaint (lastDirtyArea);
}

void LevelReadout::paint (juce::Graphics& g)
{
    // Records what is really drawn, also when the repaint came from elsewhere, so that
    // levelsChanged compares with the text on screen.
    lastText = getShownText();

    g.setColour (textColour);
    g.setFont (FontRegistry::getBoldFont (24.0f * scale));
    g.drawText (lastText, 0, 0, getWidth(), rounded (24.0f, scale), juce::Justification::centred, false);

    g.setColour (captionColour);
    g.setFont (FontRegistry::getBoldFont (13.0f * scale));
    g.drawText (caption, 0, getHeight() - rounded (31.0f, scale), getWidth(), rounded (16.0f, scale), juce::Justification::centred, false);
}

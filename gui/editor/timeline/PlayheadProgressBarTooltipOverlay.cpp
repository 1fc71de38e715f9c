/*
 * Paints the box that describes the section last found by the progress bar. It keeps no section of
 * its own: each paint asks the bar for its hovered indices, prefers a marker to a content section,
 * and converts seconds to pixels by the bar's width and side length.
 */
#include "gui/editor/timeline/PlayheadProgressBarTooltipOverlay.h"

#include "gui/editor/timeline/PlayheadProgressBar.h"
#include "gui/toolkit/colours/Palette.h"
#include "gui/toolkit/fonts/FontRegistry.h"
#include "processor/TimeText.h"

PlayheadProgressBarTooltipOverlay::PlayheadProgressBarTooltipOverlay()
{
    setInterceptsMouseClicks (false, false);
    setVisible (false);
}

void PlayheadProgressBarTooltipOverlay::setProgressBar (PlayheadProgressBar* newBar)
{
    bar = newBar;
}

void PlayheadProgressBarTooltipOverlay::paint (juce::Graphics& g)
{
    if (bar == nullptr)
        return;

    const auto markerIndex = bar->getHoveredMarkerSection();
    const auto contentIndex = bar->getHoveredContentSection();
    const auto isMarker = markerIndex >= 0;

    if (! isMarker && contentIndex < 0)
        return;

    const auto s = scale;
    const auto r = [s] (float nominal)
    { return (int) (nominal * s + 0.5f); };
    const auto boxWidth = r (168.0f);
    const auto boxHeight = 72.0f * s;

    // The section on the bar, in the bar's pixels; the box lies r10 further right than the bar.
    const auto& section = isMarker ? bar->getMarkerSections()[(size_t) markerIndex] : bar->getContentSections()[(size_t) contentIndex];
    const auto pixelsPerSecond = (float) bar->getWidth() / (float) bar->getSideLength();
    const auto centre = section.getX() * pixelsPerSecond + 0.5f * section.getWidth() * pixelsPerSecond;

    // At scale 1, with a 600 pixel bar and a 1200 second side, a section from 300 to 500 has its
    // centre at 200, so left is 200 - 84 + 10 = 126.
    auto left = centre - 0.5f * (float) boxWidth + (float) r (10.0f);

    if (left < 0.0f)
        left = 0.0f;

    // Tested last, so in a component narrower than the box the right edges meet and the left side
    // is cut off.
    if (left > (float) (getWidth() - boxWidth))
        left = (float) (getWidth() - boxWidth);

    g.setColour (juce::Colour (Palette::white));
    g.fillRoundedRectangle (left, 0.0f, (float) boxWidth, boxHeight, 3.0f * s);

    juce::Path pointer;
    // The tip stays on the section's centre while the base is held inside the box's ends. The base
    // starts 3 nominal pixels above the lower edge, so box and pointer overlap without a gap.
    pointer.addTriangle (juce::jmax (left + (float) r (5.0f), centre + (float) r (6.0f)), boxHeight - (float) r (3.0f), juce::jmin (left + (float) boxWidth - (float) r (5.0f), centre + (float) r (14.0f)), boxHeight - (float) r (3.0f), centre + (float) r (10.0f), (float) r (78.0f));
    g.fillPath (pointer);

    const auto start = (double) section.getX();
    const auto length = isMarker ? bar->getMarkerLength() : (double) section.getWidth();
    const auto number = (isMarker ? markerIndex : contentIndex) + 1;

    // Labels and values are separate blocks on the same lines, flush left and flush right, so
    // their line breaks must match; the number stands beside the heading.
    const juce::String labels = juce::String (isMarker ? "Marker Section\n" : "Content Section\n") + "Start: \nEnd: \nDuration: \n";
    const auto values = juce::String (number) + "\n" + TimeText::format (start) + "\n" + TimeText::format (start + (double) section.getWidth()) + "\n"
                        + TimeText::format (length) + "\n";

    const auto textLeft = (int) (left + (float) r (8.0f));
    const auto lineWidth = boxWidth - r (16.0f);

    g.setFont (FontRegistry::getBoldFont ((float) r (16.0f)));
    g.setColour (juce::Colour (Palette::grey));
    g.drawMultiLineText (labels, textLeft, r (16.0f), lineWidth, juce::Justification::left);
    g.setColour (juce::Colour (Palette::black));
    g.drawMultiLineText (values, textLeft, r (16.0f), lineWidth, juce::Justification::right);
}

/*
 * Draws a side's time line and answers which stretch of it lies under the mouse. setMarkers turns
 * the markers into two lists of sections in seconds, using the side and marker lengths held at
 * that moment, so those are set first. Mouse events become a time, findSectionsAt stores the
 * matching indices, and the tooltip box reads them back when it paints. The bar's own painting
 * works from the markers, not from the sections.
 */
#include "gui/editor/timeline/PlayheadProgressBar.h"

#include "framework/host/QuendrelLabsAudioPlayHead.h"
#include "gui/editor/timeline/PlayheadProgressBarTooltipOverlay.h"
#include "gui/toolkit/colours/Palette.h"
#include "processor/ParameterTable.h"
#include "processor/QvnCorvantaVmAudioProcessor.h"

#include <cmath>

namespace
{
constexpr juce::uint32 backgroundColour = 0xff303030;
constexpr juce::uint32 markerColour = 0xff444444;
constexpr juce::uint32 playedMarkerColour = 0x4cfecb8f; // the light orange at alpha 0.3
constexpr double shortestSide = 1.0; // seconds; a side this short or shorter shows nothing
} // namespace

PlayheadProgressBar::PlayheadProgressBar() = default;

void PlayheadProgressBar::setPlayPosition (double seconds)
{
    if (! std::isfinite (seconds) || seconds == playPosition)
        return;

    playPosition = seconds;
    repaint();
}

void PlayheadProgressBar::setSideLength (double seconds)
{
    if (! std::isfinite (seconds) || seconds == sideLength)
        return;

    sideLength = seconds;
    repaint();
}

void PlayheadProgressBar::setSideStart (double seconds)
{
    // No repaint: the start is used for moving the host and is not drawn.
    if (std::isfinite (seconds))
        sideStart = seconds;
}

void PlayheadProgressBar::setMarkerLength (double seconds)
{
    if (! std::isfinite (seconds) || ! (seconds > 0.0) || seconds == markerLength)
        return;

    markerLength = seconds;
    repaint();
}

void PlayheadProgressBar::setMarkers (const MarkerSet& newMarkers)
{
    markers = newMarkers;
    rebuildSections();
    repaint();
}

void PlayheadProgressBar::setTooltipOverlay (PlayheadProgressBarTooltipOverlay* newOverlay)
{
    overlay = newOverlay;

    if (overlay != nullptr)
        overlay->setVisible (false);
}

void PlayheadProgressBar::setProcessor (QvnCorvantaVmAudioProcessor* newProcessor)
{
    processor = newProcessor;
}

//==============================================================================
void PlayheadProgressBar::rebuildSections()
{
    markerSections.clear();
    contentSections.clear();
    // The walk needs the markers in ascending order. With a side of 100, a marker length of 2 and
    // markers at 10, 11 and 40, the content sections are 0 to 10, 13 to 40 and 42 to 100.
    auto previousEnd = 0.0f;

    // Overlapping markers leave no content section between them.
    for (const auto t : markers)
    {
        if (t - previousEnd > 0.0)
            contentSections.push_back ({ previousEnd, 0.0f, (float) (t - previousEnd), 1.0f });

        markerSections.push_back ({ (float) t, 0.0f, (float) markerLength, 1.0f });
        previousEnd = (float) (t + markerLength);
    }

    if (sideLength > previousEnd)
        contentSections.push_back ({ previousEnd, 0.0f, (float) (sideLength - previousEnd), 1.0f });
}

void PlayheadProgressBar::findSectionsAt (double seconds)
{
    // Cleared first, so a time outside the sections, or a side too short, leaves no earlier hit
    // behind.
    hoveredMarker = -1;
    hoveredContent = -1;

    if (sideLength <= shortestSide)
        return;

    // Start included, end excluded, so a shared edge belongs to the later section. Where markers
    // overlap, the search below stops at the first one.
    const auto holds = [seconds] (const juce::Rectangle<float>& section)
    { return section.getX() <= seconds && seconds < section.getX() + section.getWidth(); };

    for (size_t i = 0; i < markerSections.size() && hoveredMarker < 0; ++i)
        if (holds (markerSections[i]))
            hoveredMarker = (int) i;

    for (size_t i = 0; i < contentSections.size() && hoveredContent < 0; ++i)
        if (holds (contentSections[i]))
            hoveredContent = (int) i;
}

double PlayheadProgressBar::timeAt (const juce::MouseEvent& e) const noexcept
{
    // Callers check that the width is above 0. At x = 150 on a 600 pixel bar a 1200 second side
    // gives 300; a drag beyond the bar gives times below 0 or past the end.
    return (double) ((float) e.x / (float) getWidth()) * sideLength;
}

void PlayheadProgressBar::showSectionAt (const juce::MouseEvent& e)
{
    if (getWidth() <= 0)
        return;

    findSectionsAt (timeAt (e));

    if (overlay != nullptr)
    {
        overlay->setVisible (true);
        // Needed during a drag, when the box is already visible but its section may have changed.
        // With no section found the box draws nothing.
        overlay->repaint();
    }
}

//==============================================================================
void PlayheadProgressBar::mouseDown (const juce::MouseEvent& e)
{
    showSectionAt (e);
}

void PlayheadProgressBar::mouseDrag (const juce::MouseEvent& e)
{
    showSectionAt (e);
}

void PlayheadProgressBar::mouseExit (const juce::MouseEvent&)
{
    if (overlay != nullptr)
        overlay->setVisible (false);
}

void PlayheadProgressBar::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (processor == nullptr || getWidth() <= 0 || ! processor->getParamController().getValueAsBool (hostPlayHeadSyncIndex))
        return;

    auto* playHead = dynamic_cast<QuendrelLabsAudioPlayHead*> (processor->getPlayHead());

    // The cast gives null for a missing play head or one of another type, and the double click
    // then does nothing.
    if (playHead == nullptr || ! playHead->canControlTransport())
        return;

    findSectionsAt (timeAt (e));

    if (hoveredContent >= 0)
        playHead->setPosition (sideStart + contentSections[(size_t) hoveredContent].getX());

    // Comes second, so the marker's start is the one that stands if both kinds were found.
    if (hoveredMarker >= 0)
        playHead->setPosition (sideStart + markerSections[(size_t) hoveredMarker].getX());
}

void PlayheadProgressBar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));

    // Leaving here also keeps the divisions by the side length below away from 0.
    if (sideLength <= shortestSide)
        return;

    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto pixelsPerSecond = w / (float) sideLength;

    for (const auto t : markers)
    {
        const auto played = t <= playPosition && playPosition < t + markerLength;
        g.setColour (juce::Colour (played ? playedMarkerColour : markerColour));
        g.fillRect (juce::Rectangle<float> ((float) t * pixelsPerSecond, 0.0f, (float) markerLength * pixelsPerSecond, h));
    }

    // At -1 (no position) the play head lies left of the bar, out of sight.
    const auto x = (float) (playPosition / sideLength * (double) w);
    g.setColour (juce::Colour (Palette::orange));
    g.fillRect (juce::Rectangle<float> (x - 0.75f, 0.0f, 1.5f * scale, h));
}

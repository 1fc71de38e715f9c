#pragma once

#include "gui/toolkit/components/ScalableComp.h"
#include "processor/TimeText.h" // MarkerSet

#include <vector>

class PlayheadProgressBarTooltipOverlay;
class QvnCorvantaVmAudioProcessor;

/** The active disc side's time line: its content sections (the programme between markers)
    and marker sections (the gap each track marker leaves), the marker gaps drawn, the play
    head over them. Holding a button on the bar shows the section under the mouse in the
    tooltip box; a double click moves the host to that section's start when host sync is on
    and the host lets the plug-in drive its transport.

    Times are seconds from the side's start. Setters ignore values that are not finite and
    repaint only on a change. Message thread only.
*/
class PlayheadProgressBar : public ScalableComp
{
public:
    PlayheadProgressBar();

    /** The host position relative to the side's start; -1 when there is none. */
    void setPlayPosition (double seconds);
    void setSideLength (double seconds);

    /** The side's start on the host's timeline: where a double click sends the host. */
    void setSideStart (double seconds);

    /** The gap one marker leaves (above 0); the sections follow with the next setMarkers. */
    void setMarkerLength (double seconds);
    void setMarkers (const MarkerSet& newMarkers);

    /** The box this bar shows while a button is held on it; hidden by this call. */
    void setTooltipOverlay (PlayheadProgressBarTooltipOverlay* overlay);

    /** Where host sync (parameter 0) is read and whose play head moves the host. */
    void setProcessor (QvnCorvantaVmAudioProcessor* processor);

    /** Finds the marker and content sections that hold the time (-1 where none does). */
    void findSectionsAt (double seconds);

    int getHoveredMarkerSection() const noexcept { return hoveredMarker; }
    int getHoveredContentSection() const noexcept { return hoveredContent; }
    const std::vector<juce::Rectangle<float>>& getMarkerSections() const noexcept { return markerSections; }
    const std::vector<juce::Rectangle<float>>& getContentSections() const noexcept { return contentSections; }
    double getSideLength() const noexcept { return sideLength; }
    double getMarkerLength() const noexcept { return markerLength; }
    double getPlayPosition() const noexcept { return playPosition; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override {}

private:
    void rebuildSections();
    double timeAt (const juce::MouseEvent&) const noexcept;
    void showSectionAt (const juce::MouseEvent&);

    int hoveredMarker = -1;
    int hoveredContent = -1;
    double playPosition = 0.0;
    double sideLength = 0.0;
    double sideStart = 0.0;
    double markerLength = 0.0;
    MarkerSet markers;
    std::vector<juce::Rectangle<float>> markerSections, contentSections; // x: start, width: length
    juce::Component::SafePointer<PlayheadProgressBarTooltipOverlay> overlay;
    QvnCorvantaVmAudioProcessor* processor = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayheadProgressBar)
};

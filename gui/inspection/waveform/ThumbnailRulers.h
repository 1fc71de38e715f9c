#pragma once

#include "gui/inspection/waveform/ThumbnailComponent.h"
#include "gui/toolkit/components/ScalableComp.h"

/** The layer under the waveform: the lanes' centre lines, a time ruler with a tick and a
    "mm:ss" label per second (thinned out as the view zooms out), and shaded bands for every
    other disc revolution.

    It follows the waveform it is given for the content's length and channels, and takes the
    same zoom and scroll. Labels read project time: the waveform starts timeOffset seconds
    into the project, and ticks fall on whole project seconds. Message thread only.
*/
class ThumbnailRulers : public ScalableComp
{
public:
    /** The waveform is not owned and must outlive the rulers. */
    explicit ThumbnailRulers (ThumbnailComponent& source);

    /** The project time of the waveform's start, in seconds. */
    void setTimeOffset (double seconds);

    /** The waveform's zoom and left-edge time (waveform seconds); repaints. */
    void setView (double newZoom, double newViewStart);

    /** One revolution in seconds (60 / rpm); not positive for no bands. Repaints on a change. */
    void setRevolutionPeriod (double seconds);

    /** Single lanes draw their centre line on the bottom edge (the one-sided level view). */
    void setBaselineAtBottom (bool shouldBeAtBottom);

    /** The lanes start leftInset pixels in and leave bottomSpace pixels for the labels;
        the ruler gap is kept for the page's layout, the drawing does not use it.
    */
    void setLayoutValues (int newLeftInset, int newBottomSpace, int newRulerGap);

    double getTimeOffset() const noexcept { return timeOffset; }
    double getRevolutionPeriod() const noexcept { return revolutionPeriod; }
    bool isBaselineAtBottom() const noexcept { return baselineAtBottom; }
    int getLeftInset() const noexcept { return leftInset; }
    int getBottomSpace() const noexcept { return bottomSpace; }
    int getRulerGap() const noexcept { return rulerGap; }

    static constexpr juce::uint32 centreLineColour = 0xff808080;
    static constexpr juce::uint32 tickColour = 0x66808080;
    static constexpr juce::uint32 labelColour = 0xff808080;
    static constexpr juce::uint32 bandColour = 0xff303030;

    void paint (juce::Graphics&) override;

private:
    void drawCentreLine (juce::Graphics&, juce::Rectangle<float> lane) const;

    ThumbnailComponent& source;
    double timeOffset = 0.0;
    double revolutionPeriod = -1.0;
    bool baselineAtBottom = false;
    int leftInset = 20;
    int bottomSpace = 20;
    int rulerGap = 3;
    double zoom = 1.0;
    double viewStart = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThumbnailRulers)
};

#pragma once

#include <functional>
#include <memory>

#include "gui/toolkit/colours/ColourRamp.h"

#include <juce_audio_utils/juce_audio_utils.h>

/** The waveform of audio held in memory, drawn through a min/max summary.

    It shows a captured stereo programme in two lanes, or one channel over the whole height;
    in the disc statistics it shows one quantity of the side's level data as a one-sided
    waveform (upper half only) coloured by a heat gradient. Zoom and scroll follow the page's
    waveform slider and scroll bar.

    Message thread only; the thumbnail cache runs its own thread ("thumb cache"), on which a
    background load sums the buffer up in a few large blocks into a thumbnail of its own. That
    one replaces the view's when it is whole: painting takes the lock of the thumbnail it draws,
    and a load into that one would hold it for the whole capture's set-up.
*/
class ThumbnailComponent : public juce::Component,
                           public juce::ChangeListener,
                           private juce::AsyncUpdater
{
public:
    /** Without follow-zoom a short programme is drawn in a window at least this long. */
    static constexpr double minimumWindowSeconds = 10.0;

    /** Lanes of a stereo view stand this far apart, in pixels. */
    static constexpr int laneGap = 10;

    explicit ThumbnailComponent (int sourceSamplesPerThumbnailSample);
    ~ThumbnailComponent() override;

    /** Replaces the content with the whole buffer (all its channels) at that sample rate. */
    void loadBuffer (const juce::AudioBuffer<float>& buffer, double sampleRate);

    /** The same, summed up on the thumbnail's own thread in a few blocks: the length and the
        channel count are known at once, the whole waveform arrives in one step as soon as the
        thread has summed it. The owner keeps the buffer's samples alive until the next load.
    */
    void loadBufferInBackground (const juce::AudioBuffer<float>& buffer, double sampleRate, std::shared_ptr<const void> owner);

    /** Called on the thumbnail's thread after each turn of the background loads that start
        later, while the view's thumbnail is still the one from before; for tests.
    */
    void setBackgroundTurnObserver (std::function<void()> observer);

    /** Empties the view, ending a background load first. */
    void clear();

    /** Samples a background load sums up in one turn of the thumbnail's thread. */
    static constexpr int backgroundBlockSamples = 1 << 17;

    /** Fills the waveform in one colour; repaints. */
    void setSolidColour (juce::Colour colour);

    /** Colours the waveform by height from the ramp, for values stored as value / scale
        (offset: the value at the bottom edge, when positive); height in pixels. Repaints.
    */
    void setHeatGradient (const ColourRamp& ramp, int height, double scale, double offset);

    /** Zoom (how many times the window is shorter than the content) and the left-edge time. */
    void setView (double newZoom, double newViewStart);

    /** With follow-zoom the window is the content's length / zoom; otherwise at least 10 s. */
    void setFollowZoom (bool shouldFollow);

    /** -1 draws every channel in a lane of its own; 0 or more only that channel. Repaints. */
    void setDisplayChannel (int channel);

    /** Draws only the upper half, with the centre line on the bottom edge. Repaints. */
    void setUpperHalfOnly (bool shouldDrawUpperHalfOnly);

    int getDisplayChannel() const noexcept { return displayChannel; }
    bool isUpperHalfOnly() const noexcept { return upperHalfOnly; }
    bool isFollowingZoom() const noexcept { return followZoom; }
    double getZoom() const noexcept { return zoom; }
    double getViewStart() const noexcept { return viewStart; }
    juce::Colour getSolidColour() const noexcept { return solidColour; }
    const juce::ColourGradient& getFillGradient() const noexcept { return fillGradient; }

    /** Channels of content; during a background load, those of the whole buffer. */
    int getNumChannels() const { return juce::jmax (thumbnail->getNumChannels(), loadingChannels); }
    /** Seconds of content; during a background load, the length of the whole buffer. */
    double getTotalLength() const { return juce::jmax (thumbnail->getTotalLength(), loadingLength); }
    /** The thumbnail drawn: a finished background load's as soon as it has finished. */
    juce::AudioThumbnail& getThumbnail();

    //==============================================================================
    void paint (juce::Graphics&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    int displayChannel = -1;
    juce::Colour solidColour;
    juce::ColourGradient fillGradient;
    double zoom = 1.0;
    double viewStart = 0.0;
    bool followZoom = false;
    bool upperHalfOnly = false;
    juce::AudioFormatManager formatManager;
    juce::AudioThumbnailCache cache { 5 };

    class BackgroundLoad;
    void cancelBackgroundLoad();
    void takeFinishedBackgroundLoad (bool repaintView = true);
    void handleAsyncUpdate() override;
    std::unique_ptr<juce::AudioThumbnail> makeThumbnail();

    const int samplesPerThumbnailSample;
    std::unique_ptr<juce::AudioThumbnail> thumbnail;
    std::unique_ptr<BackgroundLoad> backgroundLoad;
    std::function<void()> backgroundTurnObserver;
    double loadingLength = 0.0;
    int loadingChannels = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThumbnailComponent)
};

#include "gui/inspection/waveform/ThumbnailComponent.h"

#include "gui/inspection/HeatColours.h"
#include "gui/toolkit/colours/Palette.h"

#include <atomic>
#include <cmath>

/** Sums a buffer up on the thumbnail cache's thread into a thumbnail of its own, a large block
    a turn. The thumbnail's own reader would take 256 samples a turn, with a pause after each: a
    capture would fill in at about the speed it plays. The view's thumbnail is never touched
    here: setting one up for a long capture makes an entry per sample under its lock, which the
    view's painting would wait for.
*/
class ThumbnailComponent::BackgroundLoad : public juce::TimeSliceClient
{
public:
    BackgroundLoad (ThumbnailComponent& viewToTell, std::unique_ptr<juce::AudioThumbnail> thumbnailToFill, const juce::AudioBuffer<float>& source, double rate, std::shared_ptr<const void> sourceOwner, std::function<void()> turnObserver)
        : view (viewToTell)
        , thumbnail (std::move (thumbnailToFill))
        , buffer (const_cast<float* const*> (source.getArrayOfReadPointers()), source.getNumChannels(), source.getNumSamples())
        , sampleRate (rate)
        , owner (std::move (sourceOwner))
        , observer (std::move (turnObserver))
    {
    }

    int useTimeSlice() override
    {
        if (! started)
        {
            thumbnail->reset (buffer.getNumChannels(), sampleRate, buffer.getNumSamples());
            started = true;
        }
        else
        {
            const auto count = juce::jmin (backgroundBlockSamples, buffer.getNumSamples() - done);

            if (count > 0)
                thumbnail->addBlock (done, buffer, done, count);

            done += juce::jmax (0, count);
        }

        if (observer != nullptr)
            observer();

        if (done < buffer.getNumSamples())
            return 0;

        finished = true;
        view.triggerAsyncUpdate();
        return -1;
    }

    bool hasFinished() const noexcept { return finished.load(); }

    /** Once finished and no longer called. */
    std::unique_ptr<juce::AudioThumbnail> takeThumbnail() { return std::move (thumbnail); }

private:
    ThumbnailComponent& view;
    std::unique_ptr<juce::AudioThumbnail> thumbnail;
    const juce::AudioBuffer<float> buffer; // refers to the owner's samples
    const double sampleRate;
    const std::shared_ptr<const void> owner;
    const std::function<void()> observer;
    bool started = false;
    int done = 0;
    std::atomic<bool> finished { false };
};

ThumbnailComponent::ThumbnailComponent (int sourceSamplesPerThumbnailSample)
    : samplesPerThumbnailSample (juce::jmax (1, sourceSamplesPerThumbnailSample))
    , thumbnail (makeThumbnail())
{
    formatManager.registerBasicFormats();
    thumbnail->addChangeListener (this);
    setBufferedToImage (true);

    // JUCE cannot fill with a gradient of no colours: data may come before the colour does.
    setSolidColour (juce::Colour (Palette::lightBlue));
}

ThumbnailComponent::~ThumbnailComponent()
{
    cancelBackgroundLoad();
    cancelPendingUpdate();
    thumbnail->removeChangeListener (this);

    // The cache's own stop kills its thread after 2 s, which a loaded machine may take to
    // schedule it: that kill ends the process.
    cache.getTimeSliceThread().stopThread (-1);
}

std::unique_ptr<juce::AudioThumbnail> ThumbnailComponent::makeThumbnail()
{
    return std::make_unique<juce::AudioThumbnail> (samplesPerThumbnailSample, formatManager, cache);
}

void ThumbnailComponent::cancelBackgroundLoad()
{
    // Waits for a turn that is running: one block, or the set-up of the load's own thumbnail.
    if (backgroundLoad != nullptr)
        cache.getTimeSliceThread().removeTimeSliceClient (backgroundLoad.get());

    backgroundLoad = nullptr;
    loadingLength = 0.0;
    loadingChannels = 0;
}

void ThumbnailComponent::takeFinishedBackgroundLoad (bool repaintView)
{
    if (backgroundLoad == nullptr || ! backgroundLoad->hasFinished())
        return;

    // Its last turn touches the thumbnail no more; the cancel waits for the thread to return
    // from that turn.
    auto loaded = backgroundLoad->takeThumbnail();
    cancelBackgroundLoad();

    thumbnail->removeChangeListener (this);
    thumbnail = std::move (loaded);
    thumbnail->addChangeListener (this);

    if (repaintView)
        repaint();
}

void ThumbnailComponent::handleAsyncUpdate()
{
    takeFinishedBackgroundLoad();
}

juce::AudioThumbnail& ThumbnailComponent::getThumbnail()
{
    takeFinishedBackgroundLoad();
    return *thumbnail;
}

void ThumbnailComponent::setBackgroundTurnObserver (std::function<void()> observer)
{
    backgroundTurnObserver = std::move (observer);
}

void ThumbnailComponent::clear()
{
    cancelBackgroundLoad();
    thumbnail->clear();
}

void ThumbnailComponent::loadBuffer (const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    clear();
    thumbnail->reset (buffer.getNumChannels(), sampleRate, buffer.getNumSamples());
    thumbnail->addBlock (0, buffer, 0, buffer.getNumSamples());
}

void ThumbnailComponent::loadBufferInBackground (const juce::AudioBuffer<float>& buffer, double sampleRate, std::shared_ptr<const void> owner)
{
    clear();

    if (buffer.getNumChannels() <= 0 || buffer.getNumSamples() <= 0 || ! (sampleRate > 0.0))
        return;

    loadingLength = buffer.getNumSamples() / sampleRate;
    loadingChannels = buffer.getNumChannels();
    backgroundLoad = std::make_unique<BackgroundLoad> (*this, makeThumbnail(), buffer, sampleRate, std::move (owner), backgroundTurnObserver);
    cache.getTimeSliceThread().addTimeSliceClient (backgroundLoad.get());
}

void ThumbnailComponent::setSolidColour (juce::Colour colour)
{
    solidColour = colour;
    // At least a pixel long: a gradient of no length divides by zero when it is drawn.
    fillGradient = juce::ColourGradient::vertical (colour, 0.0f, colour, (float) juce::jmax (1, getHeight()));
    repaint();
}

void ThumbnailComponent::setHeatGradient (const ColourRamp& ramp, int height, double scale, double offset)
{
    const auto range = offset > 0.0 ? scale - offset : scale;
    const auto position = [range, offset] (float threshold)
    {
        const auto p = ((double) threshold - offset) / range;
        return std::isfinite (p) ? juce::jlimit (0.0, 1.0, p) : 0.0;
    };

    const juce::Colour low (ramp.colour0), normal (ramp.colour1), high (ramp.colour2);
    const auto normalLightened = HeatColours::lightened (normal);

    // From the bottom edge (0) up to the top (1).
    fillGradient = juce::ColourGradient (normalLightened, 0.0f, (float) juce::jmax (1, height), high, 0.0f, 0.0f, false);
    fillGradient.addColour (position (ramp.low1), low == normal ? HeatColours::lightened (low) : low);

    for (const auto threshold : { ramp.high1, ramp.middle, ramp.low2 })
        fillGradient.addColour (position (threshold), normalLightened);

    if (high != normal)
    {
        fillGradient.addColour (position (ramp.high2), high);
    }
    else
    {
        // Values above the range look like those inside it: the top shows the light colour too.
        const auto highLightened = HeatColours::lightened (high);
        fillGradient.addColour (position (ramp.high2), highLightened);

        for (int i = 0; i < fillGradient.getNumColours(); ++i)
            if (fillGradient.getColourPosition (i) >= 1.0)
                fillGradient.setColour (i, highLightened);
    }

    repaint();
}

void ThumbnailComponent::setView (double newZoom, double newViewStart)
{
    zoom = newZoom;
    viewStart = newViewStart;
    repaint();
}

void ThumbnailComponent::setFollowZoom (bool shouldFollow)
{
    followZoom = shouldFollow;
    repaint();
}

void ThumbnailComponent::setDisplayChannel (int channel)
{
    displayChannel = channel;
    repaint();
}

void ThumbnailComponent::setUpperHalfOnly (bool shouldDrawUpperHalfOnly)
{
    upperHalfOnly = shouldDrawUpperHalfOnly;
    repaint();
}

//==============================================================================
void ThumbnailComponent::paint (juce::Graphics& g)
{
    // A load that has finished is drawn now: taken over from here it needs no second paint,
    // and a repaint asked for while this one runs could be lost.
    takeFinishedBackgroundLoad (false);
    auto& shown = *thumbnail;
    const auto numChannels = shown.getNumChannels();
    const auto total = shown.getTotalLength();

    if (numChannels <= 0 || ! (total > 0.0))
        return;

    const auto span = followZoom ? total / zoom : juce::jmax (total, minimumWindowSeconds);

    if (! (span > 0.0) || ! std::isfinite (span))
        return;

    const auto endTime = viewStart + span;
    g.setFillType (juce::FillType (fillGradient));

    if (numChannels == 1 && displayChannel == -1)
        displayChannel = 0;

    const auto width = getWidth(), height = getHeight();

    if (displayChannel >= 0)
    {
        const juce::Rectangle<int> lane (0, 0, width, upperHalfOnly ? 2 * height : height);
        shown.drawChannel (g, lane, viewStart, endTime, displayChannel, 1.0f);
    }
    else if (numChannels == 2)
    {
        const auto half = height / 2;
        const auto laneHeight = juce::jmax (half - laneGap / 2, 0);
        shown.drawChannel (g, { 0, 0, width, laneHeight }, viewStart, endTime, 0, 1.0f);
        shown.drawChannel (g, { 0, half + laneGap / 2, width, laneHeight }, viewStart, endTime, 1, 1.0f);
    }
}

void ThumbnailComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == thumbnail.get())
        repaint();
}

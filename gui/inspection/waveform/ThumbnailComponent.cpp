#include "gui/inspection/waveform/ThumbnailComponent.h"

#include "gui/inspection/HeatColours.h"
#include "gui/toolkit/colours/Palette.h"

#include <cmath>

/** Sums a buffer up into the thumbnail on the thumbnail cache's thread, a large block a turn.
    The thumbnail's own reader would take 256 samples a turn, with a pause after each: a
    capture would fill in at about the speed it plays.
*/
class ThumbnailComponent::BackgroundLoad : public juce::TimeSliceClient
{
public:
    BackgroundLoad (juce::AudioThumbnail& thumbnailToFill, const juce::AudioBuffer<float>& source, double rate, std::shared_ptr<const void> sourceOwner)
        : thumbnail (thumbnailToFill)
        , buffer (const_cast<float* const*> (source.getArrayOfReadPointers()), source.getNumChannels(), source.getNumSamples())
        , sampleRate (rate)
        , owner (std::move (sourceOwner))
    {
    }

    int useTimeSlice() override
    {
        // The thumbnail's channels are made here too: for a long capture that takes a while.
        if (! started)
        {
            thumbnail.reset (buffer.getNumChannels(), sampleRate, buffer.getNumSamples());
            started = true;
        }

        const auto count = juce::jmin (backgroundBlockSamples, buffer.getNumSamples() - done);

        if (count > 0)
            thumbnail.addBlock (done, buffer, done, count);

        done += juce::jmax (0, count);
        return done < buffer.getNumSamples() ? 0 : -1;
    }

private:
    juce::AudioThumbnail& thumbnail;
    const juce::AudioBuffer<float> buffer; // refers to the owner's samples
    const double sampleRate;
    const std::shared_ptr<const void> owner;
    bool started = false;
    int done = 0;
};

ThumbnailComponent::ThumbnailComponent (int sourceSamplesPerThumbnailSample)
    : thumbnail (juce::jmax (1, sourceSamplesPerThumbnailSample), formatManager, cache)
{
    formatManager.registerBasicFormats();
    thumbnail.addChangeListener (this);
    setBufferedToImage (true);

    // JUCE cannot fill with a gradient of no colours: data may come before the colour does.
    setSolidColour (juce::Colour (Palette::lightBlue));
}

ThumbnailComponent::~ThumbnailComponent()
{
    cancelBackgroundLoad();
    thumbnail.removeChangeListener (this);
}

void ThumbnailComponent::cancelBackgroundLoad()
{
    // Waits for a turn that is running: one block at most.
    if (backgroundLoad != nullptr)
        cache.getTimeSliceThread().removeTimeSliceClient (backgroundLoad.get());

    backgroundLoad = nullptr;
    loadingLength = 0.0;
}

void ThumbnailComponent::clear()
{
    cancelBackgroundLoad();
    thumbnail.clear();
}

void ThumbnailComponent::loadBuffer (const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    clear();
    thumbnail.reset (buffer.getNumChannels(), sampleRate, buffer.getNumSamples());
    thumbnail.addBlock (0, buffer, 0, buffer.getNumSamples());
}

void ThumbnailComponent::loadBufferInBackground (const juce::AudioBuffer<float>& buffer, double sampleRate, std::shared_ptr<const void> owner)
{
    clear();

    if (buffer.getNumChannels() <= 0 || buffer.getNumSamples() <= 0 || ! (sampleRate > 0.0))
        return;

    loadingLength = buffer.getNumSamples() / sampleRate;
    backgroundLoad = std::make_unique<BackgroundLoad> (thumbnail, buffer, sampleRate, std::move (owner));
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
    const auto numChannels = thumbnail.getNumChannels();
    const auto total = thumbnail.getTotalLength();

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
        thumbnail.drawChannel (g, lane, viewStart, endTime, displayChannel, 1.0f);
    }
    else if (numChannels == 2)
    {
        const auto half = height / 2;
        const auto laneHeight = juce::jmax (half - laneGap / 2, 0);
        thumbnail.drawChannel (g, { 0, 0, width, laneHeight }, viewStart, endTime, 0, 1.0f);
        thumbnail.drawChannel (g, { 0, half + laneGap / 2, width, laneHeight }, viewStart, endTime, 1, 1.0f);
    }
}

void ThumbnailComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &thumbnail)
        repaint();
}

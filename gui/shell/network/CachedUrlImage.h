#pragma once

#include "gui/shell/network/AsyncUrl.h"
#include "gui/toolkit/widgets/LoaderSpinner.h"

/** An image fetched from a URL (or read from a local file) in the background, with a
    spinner until it arrives. The image is reduced to cover the component, proportions
    kept, halving it first for a smoother result; an image that cannot be had shows a
    warning box "Image data not accessible".
*/
class CachedUrlImage : public juce::ImageComponent,
                       public AsyncUrl::Listener
{
public:
    CachedUrlImage();
    ~CachedUrlImage() override;

    /** Shows the spinner and starts fetching; dropped while a fetch runs. */
    bool load (const juce::URL&);

    /** Halves the image while it is more than twice the target's width or height, then
        scales it to exactly width x height (both at least 1).
    */
    static juce::Image rescaleByHalving (juce::Image, int width, int height);

    /** The spinner, 40 x 40 in the middle, whatever the scale. */
    void resized() override;

    void imageReceived (AsyncUrl*, const juce::Image&) override;
    void requestFailed (AsyncUrl*, const juce::String& status) override;

    const juce::String& getAddress() const noexcept { return address; }
    LoaderSpinner& getSpinner() noexcept { return spinner; }
    AsyncUrl& getRequest() noexcept { return request; }

    static constexpr const char* failureTitle = "Image data not accessible";

private:
    void showFailure();

    juce::String address; // of the image last asked for
    LoaderSpinner spinner;
    AsyncUrl request; // goes first: its thread ends before the rest

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CachedUrlImage)
};

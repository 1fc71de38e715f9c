/*
 * Shows an image that arrives in the background, with a spinner in its place meanwhile. load hands
 * the URL to the request and starts the spinner; imageReceived stops it and either fits the image
 * to the component's size at that moment or shows the warning. A later resize moves the spinner
 * but does not fit the image again.
 */
#include "gui/shell/network/CachedUrlImage.h"

namespace
{
constexpr int spinnerSize = 40;
} // namespace

CachedUrlImage::CachedUrlImage()
{
    addAndMakeVisible (spinner);
    request.addListener (this);
}

CachedUrlImage::~CachedUrlImage()
{
    request.removeListener (this);
}

bool CachedUrlImage::load (const juce::URL& url)
{
    // A dropped request returns before anything changes, so the address and spinner still belong
    // to the running fetch.
    if (! request.startImageRequest (url))
        return false;

    address = url.toString (true);
    spinner.setVisible (true);
    spinner.startTimer (LoaderSpinner::tickMs);
    return true;
}

juce::Image CachedUrlImage::rescaleByHalving (juce::Image image, int width, int height)
{
    width = juce::jmax (1, width);
    height = juce::jmax (1, height);

    // For 1000 x 500 to 400 x 200, one halving gives 500 x 250, and the last step does the rest.
    while (image.getWidth() > 2 * width || image.getHeight() > 2 * height)
        image = image.rescaled (juce::jmax (1, image.getWidth() / 2), juce::jmax (1, image.getHeight() / 2));

    return image.rescaled (width, height);
}

void CachedUrlImage::resized()
{
    spinner.setBounds ((getWidth() - spinnerSize) / 2, (getHeight() - spinnerSize) / 2, spinnerSize, spinnerSize);
}

void CachedUrlImage::imageReceived (AsyncUrl* source, const juce::Image& received)
{
    if (source != &request)
        return;

    // Nothing read or nothing decoded: there is no size to fit.
    if (! received.isValid())
    {
        showFailure();
        return;
    }

    spinner.stop();

    const auto w = (double) received.getWidth(), h = (double) received.getHeight();
    const auto width = (double) juce::jmax (1, getWidth()), height = (double) juce::jmax (1, getHeight());

    // Covers the component: the side that fits more closely decides.
    auto factor = 1.0;

    // A 1000 x 500 image in a 200 x 200 component gets the factor 200 / 500 = 0.4 and becomes 400
    // x 200: the height fits and the width overhangs.
    if (w / h > width / height)
        factor = height / h;
    else if (w / h != width / height)
        factor = width / w;

    setImagePlacement (juce::RectanglePlacement::fillDestination);
    setImage (rescaleByHalving (received, (int) (w * factor + 0.5), (int) (h * factor + 0.5)));
}

// Required by the listener interface; a failed image request comes through imageReceived with an
// invalid image instead.
void CachedUrlImage::requestFailed (AsyncUrl* source, const juce::String&)
{
    if (source == &request)
        showFailure();
}

void CachedUrlImage::showFailure()
{
    spinner.stop();
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, failureTitle, {}, {}, this);
}

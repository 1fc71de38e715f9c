#pragma once

#include "gui/toolkit/components/ScalableComp.h"
#include "gui/toolkit/threads/JobThread.h"

#include <functional>

/** The artwork under both pages of the product editor: the lathe page's picture with the
    product's outlines and edition word, or the inspection page's picture. It is buffered to
    an image, so it is painted again only when its scale or page changes. Clicks pass through.

    The picture of the page not shown is decoded beforehand on a thread of its own and held:
    a page switch then finds it in JUCE's image cache instead of decoding it on the message
    thread, a tenth of a second and more.
*/
class Background : public ScalableComp
{
public:
    Background();
    ~Background() override;

    /** True while the inspection page shows; repaints on a change. */
    void setInspectionMode (bool shouldShowInspection);
    bool isInspectionMode() const noexcept { return inspectionMode; }

    /** The embedded picture for a page at a scale: 1.25 and 1.5 by equality, the 1.0 picture
        for any other scale. Invalid when the resource is missing.
    */
    static juce::Image getPageImage (bool inspection, float uiScale);

    /** A new scale picks another picture. */
    using ScalableComp::setScale;
    void setScale (float newScale) override;

    void paint (juce::Graphics&) override;

    /** The decodes asked for beforehand have ended. */
    bool arePicturesReady() const noexcept { return decoder.getNumJobs() == 0; }

    /** Called on the decoding thread as each decode asked for from now on ends; for tests. */
    void setDecodeObserver (std::function<void()> observer);

    /** The edition word of the lathe page, after the product outlines. */
    static constexpr const char* editionWord = "KVO";

private:
    /** Decodes the picture of the page not shown, at the current scale, on the decoder. */
    void decodeOtherPage();

    bool inspectionMode = false;

    // Both pages' pictures at the current scale, once decoded: held, they stay in the cache.
    juce::SpinLock heldLock;
    juce::Image held[2];
    float heldScale = 1.0f; // under heldLock
    JobThread decoder { "background decode" };
    std::function<void()> decodeObserver;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Background)
};

#pragma once

#include "gui/toolkit/components/ScalableComp.h"

/** The artwork under both pages of the product editor: the lathe page's picture with the
    product's outlines and edition word, or the inspection page's picture. It is buffered to
    an image, so it is painted again only when its scale or page changes. Clicks pass through.
*/
class Background : public ScalableComp
{
public:
    Background();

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

    /** The edition word of the lathe page, after the product outlines. */
    static constexpr const char* editionWord = "KVO";

private:
    bool inspectionMode = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Background)
};

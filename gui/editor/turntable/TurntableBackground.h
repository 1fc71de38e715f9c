#pragma once

#include "gui/toolkit/components/ScalableComp.h"

/** The turntable's platter under the disc, with its rubber mat rings; drawn from its size
    alone, so it is cached as an image and repainted only on a change of size or scale.
*/
class TurntableBackground : public ScalableComp
{
public:
    TurntableBackground();

    using ScalableComp::setScale;
    void setScale (float newScale) override;

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TurntableBackground)
};

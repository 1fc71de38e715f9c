#pragma once

#include "gui/editor/turntable/TurntableBackground.h"
#include "gui/editor/turntable/TurntableDisc.h"
#include "gui/editor/turntable/TurntablePin.h"

/** The lacquer disc on the lathe's platter, from a low angle: the platter, the disc with
    its cut band, marker rings, cutter pointer and turning label, and the spindle pin, in
    that order from the bottom. The editor's tick feeds it every frame; each setter repaints
    only what changed. Clicks pass through it. Message thread only.
*/
class Turntable : public ScalableComp
{
public:
    Turntable();

    /** 0.5833333, 0.8333333 or 1.0 for a 7, 10 or 12 inch disc. */
    void setDiscScale (float factor) { disc.setDiscScale (factor); }
    void setGrooveBand (float innerMm, float outerMm) { disc.setGrooveBand (innerMm, outerMm); }
    void setUsedFraction (float fraction) { disc.setUsedFraction (fraction); }
    void setRotation (float degrees) { disc.setRotation (degrees); }
    void setMarkerRings (const std::vector<float>& startDiametersMm, const std::vector<float>& endDiametersMm)
    {
        disc.setMarkerRings (startDiametersMm, endDiametersMm);
    }
    void setCutDiameter (float diameterMm) { disc.updateCutPosition (diameterMm, false); }
    void setInsideSide (float flag) { disc.setInsideSide (flag); }

    using ScalableComp::setScale;
    void setScale (float newScale) override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    TurntableDisc& getDisc() noexcept { return disc; }
    TurntableBackground& getPlatter() noexcept { return platter; }
    TurntablePin& getPin() noexcept { return pin; }

private:
    TurntableBackground platter;
    TurntableDisc disc;
    TurntablePin pin;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Turntable)
};

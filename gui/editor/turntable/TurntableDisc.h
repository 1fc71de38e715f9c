#pragma once

#include "gui/toolkit/components/ScalableComp.h"

#include <vector>

/** The lacquer disc on the turntable, seen from a low angle: its size, the programme band
    with the part already cut, the marker rings, the cutter's pointer, the turning star on the
    label. Diameters are millimetres; a diameter maps onto the same pixels whatever the disc
    size, the reference diameter filling the whole disc frame.

    Setters ignore values that are not finite, do nothing when the value did not change and
    otherwise repaint only what the value moves. The body of the disc (everything but the
    highlighted ring, the star and the pointer) is kept as an image between its changes, so
    that the star and the pointer, which move every frame, repaint at the cost of a copy.
    Message thread only.
*/
class TurntableDisc : public ScalableComp
{
public:
    static constexpr float referenceDiameter = 308.4f;

    TurntableDisc();

    /** 7/12, 10/12 or 1 of the 12-inch disc. */
    void setDiscScale (float factor);

    /** The programme band's inner and outer diameter. */
    void setGrooveBand (float innerMm, float outerMm);

    /** The cut part of the band, from the outside in; above 1 the side is over-full and the
        label turns pink. Changes of 0.005 or less are ignored once a fraction is set.
    */
    void setUsedFraction (float fraction);

    /** The disc's angle in degrees; repaints only the star on the label. */
    void setRotation (float degrees);
    float getRotation() const noexcept { return rotation; }

    /** One ring per marker: where its gap begins (the larger diameter) and ends. Lists of
        different lengths read 0 where one runs out.
    */
    void setMarkerRings (const std::vector<float>& startDiametersMm, const std::vector<float>& endDiametersMm);

    /** Moves the cutter's pointer to the diameter, clamped into the band; force recomputes it
        even when the diameter is unchanged (after the geometry changed).
    */
    void updateCutPosition (float diameterMm, bool force);

    /** Non-zero while the cut position lies on the modelled part of the side. */
    void setInsideSide (float flag);

    using ScalableComp::setScale;
    void setScale (float newScale) override;

    void paint (juce::Graphics&) override;

    /** Draws the disc's body as paint caches it: rim, lacquer, cut band, blank, rings not
        under the cutter, label.
    */
    void paintBody (juce::Graphics&) const;
    void resized() override;

    /** The disc frame scaled by diameter / reference about its centre, then moved by dy
        pixels (up when negative).
    */
    juce::Rectangle<float> ellipseForDiameter (float diameterMm, float dy) const noexcept;

    /** The box the star on the label turns in. */
    juce::Rectangle<float> getStarFrame() const noexcept;

    float getUsedBoundary() const noexcept { return usedBoundary; }
    int getHighlightedRing() const noexcept { return highlightedRing; }
    juce::Point<float> getPointerTip() const noexcept { return pointerTip; }
    float getLift() const noexcept { return lift; }

private:
    float clampToBand (float diameterMm) const noexcept;
    float boundaryFor (float fraction) const noexcept;
    juce::Point<float> tipFor (float diameterMm) const noexcept;
    int findHighlightedRing (float diameterMm) const noexcept;
    void repaintAround (juce::Point<float> tip);
    void bodyChanged();
    std::vector<bool> ringsUnderCutter() const;
    void paintMovingParts (juce::Graphics&);

    bool insideSide = false;
    std::vector<float> ringStarts, ringEnds;
    int highlightedRing = -1;
    float innerDiameter = 120.65f;
    float outerDiameter = 293.0f;
    float usedBoundary = 0.0f;
    juce::Point<float> pointerTip;
    juce::Rectangle<float> discFrame;
    juce::Rectangle<float> starFrame; // as last painted
    float lift = 20.0f;
    float rotation = 0.0f;
    float discScale = 1.0f;
    float usedFraction = 0.0f;
    float cutDiameter = 293.0f;

    juce::Image body; // paintBody's result at the last paint's pixel scale; invalid when stale
    float bodyPixelScale = 0.0f;
    std::vector<bool> bodyRingsUnderCutter; // the rings body left out for the highlight

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TurntableDisc)
};

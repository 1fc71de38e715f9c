#pragma once

#include "gui/toolkit/components/ScalableComp.h"

/** A schematic of the cutting head beside the groove microscope: two amplifiers, two drive
    coils and the stylus over the lacquer. Coils and stylus move with the groove at the page's
    play head, magnified (excursion sideways, groove width downwards), and the stylus tip
    leaves a trace that builds up as the play head moves. A press on the lower half clears
    the trace. Message thread only.
*/
class CutterIllustration : public ScalableComp
{
public:
    /** Pixels per metre (at scale 1) of the stylus's sideways and downward movement. */
    static constexpr double excursionPixelsPerMetre = 140000.0;
    static constexpr double widthPixelsPerMetre = 70000.0;

    CutterIllustration();

    /** Metres; repaints the moving parts when either value changed. */
    void setCutterPosition (double newGrooveWidth, double newExcursion);

    double getGrooveWidth() const noexcept { return grooveWidth; }
    double getExcursion() const noexcept { return excursion; }

    /** The accumulated trace, r(100) x r(60) pixels. */
    const juce::Image& getTraceImage() const noexcept { return traceImage; }

    /** Where the trace is drawn, in the component's coordinates. */
    juce::Rectangle<float> getTraceArea() const noexcept;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    int r (float units) const noexcept { return (int) (units * scale + 0.5f); }

    double grooveWidth = 0.0;
    double excursion = 0.0;
    juce::Image traceImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CutterIllustration)
};

#pragma once

#include "gui/editor/frequency/FrequencyMagnitudeDisplay.h"

/** Laid over the sine-to-geometry graph: the curves' titles, their values at one chosen
    frequency, that frequency on the axis and a dashed line through it. A left press or drag
    chooses the frequency; the choice stays when the mouse leaves and moves with the UI scale.
    A right click is told to the listeners (the editor opens its menu). Message thread only.
*/
class CVPlotLegend : public FrequencyMagnitudeBackground
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void legendRightClicked (CVPlotLegend* legend, const juce::MouseEvent& event) = 0;
    };

    CVPlotLegend();

    /** The graph whose layers the read-out samples; none shows "-". */
    void setDisplay (FrequencyMagnitudeDisplay* display);

    void addListener (Listener* listener) { listeners.addIfNotAlreadyThere (listener); }
    void removeListener (Listener* listener) { listeners.removeFirstMatchingValue (listener); }

    /** The inspected point moves with the scale. */
    void setScale (float newScale) override;

    /** The frequency as the read-out shows it: whole hertz below 800, else kilohertz with one
        decimal ("12.3 k"); the same in every locale.
    */
    static juce::String formatFrequency (double hz);

    /** The frequency at the inspected point, limited to the axis. */
    double getInspectedFrequency() const noexcept;

    juce::Point<float> getInspectedPoint() const noexcept { return inspected; }

    /** The box behind the frequency read-out, in the legend's pixels. */
    juce::Rectangle<float> getFrequencyBoxArea() const noexcept;
    juce::Rectangle<float> getPlotArea() const noexcept { return plotArea; }

    void mouseMove (const juce::MouseEvent&) override {}
    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void inspect (const juce::MouseEvent&);
    float getDashedLineX() const noexcept;

    /** The graph's frequency labels leave out what the box covers. */
    void coverLabelsUnderBox();

    juce::Array<Listener*> listeners; // called from the last added to the first
    juce::Point<float> inspected { 268.0f, 0.0f };
    juce::Rectangle<float> plotArea;
    juce::Component::SafePointer<FrequencyMagnitudeDisplay> display;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CVPlotLegend)
};

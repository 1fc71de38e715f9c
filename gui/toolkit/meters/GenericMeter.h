#pragma once

#include "gui/toolkit/colours/ColourRamp.h"
#include "gui/toolkit/components/ScalableComp.h"
#include "gui/toolkit/looks/custom/LookAndFeelLargeLabel.h"
#include "gui/toolkit/looks/custom/LookAndFeelList.h"
#include "gui/toolkit/looks/custom/LookAndFeelSmallLabel.h"

#include <limits>

/** The base of the numeric meters: one measured quantity (or a pair) with a caption, a unit
    and a value text.

    The owner pushes every reading; on the ticks that update the display it passes the
    display flag, and the largest reading since the previous display is shown and forgotten.
    The meter also keeps the range of values seen since the last reset (the extremes), a
    maximum, a warning threshold, an optional value shown as a text and an optional colour
    ramp. A left click and a right-button press are told to the listeners. Message thread only.
*/
class GenericMeter : public ScalableComp
{
public:
    /** Hears clicks on a meter. Not owned by the meter. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The left mouse button was released after a press on the meter. */
        virtual void meterClicked (GenericMeter* meter) = 0;

        /** The right mouse button was pressed over the meter. */
        virtual void meterMenuRequested (const juce::MouseEvent& event, GenericMeter* meter) = 0;
    };

    GenericMeter();
    ~GenericMeter() override;

    /** Stores a reading and remembers it as the pending peak; on a display tick shows the
        pending peak and forgets it.
    */
    void pushValue (float x, bool display);

    /** The same for a pair of readings, each with its own pending peak. */
    void pushValuePair (float a, float b, bool display);

    virtual void setValuePair (float a, float b) = 0;
    virtual void setValue (float x) = 0;
    virtual void showValuePair (float a, float b) = 0;
    virtual void showValue (float x) = 0;

    /** Shows a value pair (two rows, or two numbers) instead of one value. */
    virtual void setDualMode (bool shouldShowPair);

    virtual void setMaximum (float newMaximum);
    virtual void setWarningThreshold (float newThreshold);

    /** Collapses the extremes onto the current values. */
    virtual void resetExtremes (bool repaintMeter);

    /** Sets the caption and the unit texts. */
    virtual void setLabels (const juce::String& name, const juce::String& unit);

    /** The scale of a linear meter: tick and label positions in the meter's unit, the label
        texts and the range shown. Other meters have no scale and ignore it.
    */
    virtual void setTicks (const juce::Array<float>& minor, const juce::Array<float>& major, const juce::Array<float>& positions, const juce::StringArray& texts, float newMinimum, float newMaximum);

    /** The same with the range worked out from the ticks. */
    virtual void setTicksAutoRange (const juce::Array<float>& minor, const juce::Array<float>& major, const juce::Array<float>& positions, const juce::StringArray& texts);

    /** The maximum and the warning threshold together. */
    void setLimit (float limit);

    /** Shows the text wherever the value equals this one exactly. */
    void setSpecialValue (float value, const juce::String& text);

    /** The ramp that colours the value; not owned; null switches it off. */
    void setColourMap (const ColourRamp* ramp);

    /** Adds a listener unless it is null or already there. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** The value with the decimals, the special text for the special value, and no minus
        sign on a value that rounds to zero.
    */
    juce::String formatValue (float x, int decimals) const;

    using ScalableComp::setScale;
    void setScale (float newScale) override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    float getValue1() const noexcept { return value1; }
    float getValue2() const noexcept { return value2; }
    juce::Range<float> getExtremes1() const noexcept { return extremes1; }
    juce::Range<float> getExtremes2() const noexcept { return extremes2; }
    juce::String getValueText() const { return valueLabel.getText(); }
    juce::Colour getValueTextColour() const { return valueLabel.findColour (juce::Label::textColourId); }

protected:
    /** Takes a new current value: the extremes take either the previous value (the meter
        runs one reading behind) or the new one. False when the value did not change.
    */
    static bool takeValue (float newValue, float& current, juce::Range<float>& extremes, bool mergePrevious);

    /** Seeds both extremes with the current values at the first change. */
    void seedExtremesOnce();

    /** Writes the scale into the three looks. */
    void scaleLooks (float newScale);

    bool initialised = false;
    juce::Range<float> extremes1, extremes2;
    float value1 = 0.0f, value2 = 0.0f;
    float pendingPeak1 = std::numeric_limits<float>::lowest();
    float pendingPeak2 = std::numeric_limits<float>::lowest();
    float maximum = 100.0f;
    float warningThreshold = 100.0f;
    bool hasSpecialValue = false;
    float specialValue = -100.0f;
    juce::String specialText;
    bool dualMode = false;
    const ColourRamp* colourMap = nullptr;

    // The looks come before the labels, so the labels go first.
    LookAndFeelList listLook;
    LookAndFeelLargeLabel largeLook;
    LookAndFeelSmallLabel smallLook;
    juce::Label nameLabel, unitLabel, valueLabel;

private:
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericMeter)
};

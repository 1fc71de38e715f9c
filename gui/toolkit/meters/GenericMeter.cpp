/*
 * Keeps one or two current values, their running extremes and the labels that show them. pushValue
 * and pushValuePair hand each value to setValue or setValuePair and gather the peak since the last
 * display; a push with display set passes that peak to showValue or showValuePair and starts a new
 * one. takeValue and seedExtremesOnce maintain the extremes for the setters, and mouse events go
 * to the listeners.
 */
#include "gui/toolkit/meters/GenericMeter.h"

#include "gui/toolkit/colours/Palette.h"
#include "gui/toolkit/meters/ListenerCalls.h"

GenericMeter::GenericMeter()
{
    nameLabel.setLookAndFeel (&listLook);
    nameLabel.setText ("-", juce::dontSendNotification);
    nameLabel.setColour (juce::Label::textColourId, juce::Colour (Palette::white));

    valueLabel.setLookAndFeel (&largeLook);
    valueLabel.setColour (juce::Label::textColourId, juce::Colour (Palette::white));
    valueLabel.setJustificationType (juce::Justification::centred);

    unitLabel.setLookAndFeel (&listLook);
    unitLabel.setJustificationType (juce::Justification::right);
    unitLabel.setColour (juce::Label::textColourId, juce::Colour (Palette::grey));
    unitLabel.setText ("-", juce::dontSendNotification);

    // Clicks on the texts reach the meter.
    for (auto* label : { &nameLabel, &valueLabel, &unitLabel })
    {
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*label);
    }
}

GenericMeter::~GenericMeter()
{
    // JUCE asserts in debug builds if a look is destroyed while a component still refers to it, so
    // the labels let go first.
    for (auto* label : { &nameLabel, &valueLabel, &unitLabel })
        label->setLookAndFeel (nullptr);
}

void GenericMeter::pushValue (float x, bool display)
{
    // Stored before showing, because showValue may read the current value, as BoxMeter's does for
    // its colour. Pushing 0.2, 0.9, then 0.4 with display stores 0.4 and shows 0.9.
    setValue (x);
    pendingPeak1 = juce::jmax (pendingPeak1, x);

    if (display)
    {
        showValue (pendingPeak1);
        // lowest() is the most negative float, so even a negative value replaces it on the next
        // push.
        pendingPeak1 = std::numeric_limits<float>::lowest();
    }
}

void GenericMeter::pushValuePair (float a, float b, bool display)
{
    setValuePair (a, b);
    pendingPeak1 = juce::jmax (pendingPeak1, a);
    pendingPeak2 = juce::jmax (pendingPeak2, b);

    if (display)
    {
        // The peaks are gathered separately: pushes (1, 5) and (4, 2) give (4, 5).
        showValuePair (pendingPeak1, pendingPeak2);
        pendingPeak1 = std::numeric_limits<float>::lowest();
        pendingPeak2 = std::numeric_limits<float>::lowest();
    }
}

void GenericMeter::setDualMode (bool shouldShowPair)
{
    dualMode = shouldShowPair;
    resized();
}

void GenericMeter::setMaximum (float newMaximum)
{
    maximum = newMaximum;
}

void GenericMeter::setWarningThreshold (float newThreshold)
{
    warningThreshold = newThreshold;
}

void GenericMeter::resetExtremes (bool repaintMeter)
{
    // Collapses each range onto its latest value, so tracking restarts from there.
    extremes1 = { value1, value1 };
    extremes2 = { value2, value2 };

    if (repaintMeter)
        repaint();
}

void GenericMeter::setLabels (const juce::String& name, const juce::String& unit)
{
    nameLabel.setText (name, juce::dontSendNotification);
    unitLabel.setText (unit, juce::dontSendNotification);
}

void GenericMeter::setTicks (const juce::Array<float>&, const juce::Array<float>&, const juce::Array<float>&, const juce::StringArray&, float, float)
{
}

void GenericMeter::setTicksAutoRange (const juce::Array<float>&, const juce::Array<float>&, const juce::Array<float>&, const juce::StringArray&)
{
}

void GenericMeter::setLimit (float limit)
{
    setMaximum (limit);
    setWarningThreshold (limit);
}

void GenericMeter::setSpecialValue (float value, const juce::String& text)
{
    specialValue = value;
    hasSpecialValue = true;
    specialText = text;
}

// The ramp is kept by pointer, not copied, so it must outlive its use here; null turns the mapping
// off.
void GenericMeter::setColourMap (const ColourRamp* ramp)
{
    colourMap = ramp;
}

void GenericMeter::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void GenericMeter::removeListener (Listener* listener)
{
    // One removal is enough, as addListener never stores a listener twice.
    listeners.removeFirstMatchingValue (listener);
}

juce::String GenericMeter::formatValue (float x, int decimals) const
{
    // Exact float match: a value that only rounds to the same digits is still printed as a number.
    if (hasSpecialValue && x == specialValue)
        return specialText;

    // A small negative value can round to minus zero: -0.04 with one decimal gives "-0.0",
    // returned as "0.0".
    const auto text = juce::String ((double) x, decimals);
    const auto zero = juce::String (0.0, decimals);
    return text == "-" + zero ? zero : text;
}

void GenericMeter::setScale (float newScale)
{
    scale = newScale;
    needsLayout = true;
    resized();
    scaleLooks (newScale);
}

void GenericMeter::scaleLooks (float newScale)
{
    listLook.scale = newScale;
    largeLook.scale = newScale;
    smallLook.scale = newScale;
}

// Returns whether the value changed. With mergePrevious the extremes take in the outgoing value,
// so they trail by one change: after 3 seeds them, 7 leaves them at 3 to 3, and a following 5
// widens them to 3 to 7. Without it they include the new value at once.
bool GenericMeter::takeValue (float newValue, float& current, juce::Range<float>& extremes, bool mergePrevious)
{
    if (newValue == current)
        return false;

    if (mergePrevious)
        extremes = extremes.getUnionWith (current);

    current = newValue;

    if (! mergePrevious)
        extremes = extremes.getUnionWith (current);

    return true;
}

void GenericMeter::seedExtremesOnce()
{
    if (initialised)
        return;

    // Runs after takeValue has merged the start value, which was never measured; overwriting the
    // ranges drops it again.
    extremes1 = { value1, value1 };
    extremes2 = { value2, value2 };
    initialised = true;
}

void GenericMeter::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        ListenerCalls::callBackwards (*this, listeners, [this, &event] (Listener& l)
                                      { l.meterMenuRequested (event, this); });
}

void GenericMeter::mouseUp (const juce::MouseEvent& event)
{
    // On mouseUp JUCE still reports the button just released, so this test works after the
    // release.
    if (event.mods.isLeftButtonDown())
        ListenerCalls::callBackwards (*this, listeners, [this] (Listener& l)
                                      { l.meterClicked (this); });
}

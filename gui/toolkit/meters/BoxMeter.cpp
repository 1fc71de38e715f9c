/*
 * Shows a meter's value as text in labels over a dark rounded box. Pushes arrive through the base
 * class: setValue or setValuePair stores the numbers and tracks their extremes, then showValue or
 * showValuePair rewrites the value label's colour and text. resized places the caption first,
 * since the row of value and unit depends on it.
 */
#include "gui/toolkit/meters/BoxMeter.h"

#include "gui/toolkit/colours/Palette.h"

BoxMeter::BoxMeter()
{
    setOpaque (false);

    nameLabel.setJustificationType (juce::Justification::centredBottom);
    nameLabel.setColour (juce::Label::textColourId, juce::Colour (0xffaaaaaa));

    valueLabel.setBorderSize ({});
    valueLabel.setJustificationType (juce::Justification::bottomRight);

    // Replaces the look given by the base constructor; the base destructor detaches it.
    unitLabel.setLookAndFeel (&smallLook);
    unitLabel.setBorderSize ({});
    unitLabel.setJustificationType (juce::Justification::bottomLeft);
}

// The text on screen keeps its old decimals until the next show call.
void BoxMeter::setDecimals (int numDecimals)
{
    decimals = numDecimals;
}

void BoxMeter::setValueColour (juce::Colour colour)
{
    valueColour = colour;
    valueLabel.setColour (juce::Label::textColourId, colour);
}

void BoxMeter::setValue (float x)
{
    if (takeValue (x, value1, extremes1, true))
        seedExtremesOnce();
}

void BoxMeter::setValuePair (float a, float b)
{
    // Both calls run before the test below, so || cannot skip storing the second value.
    const auto firstChanged = takeValue (a, value1, extremes1, true);
    const auto secondChanged = takeValue (b, value2, extremes2, true);

    if (firstChanged || secondChanged)
        seedExtremesOnce();
}

void BoxMeter::showValue (float x)
{
    // With a ramp, valueColour is overwritten here, so a colour from setValueColour lasts only
    // until the next call.
    if (colourMap != nullptr)
        valueColour = colourMap->colourAt (value1);

    valueLabel.setColour (juce::Label::textColourId, valueColour);
    valueLabel.setText (formatValue (x, decimals), juce::dontSendNotification);
}

void BoxMeter::showValuePair (float a, float b)
{
    // The colour follows the peaks, the text the current values.
    const auto warning = a >= warningThreshold || b >= warningThreshold;
    valueLabel.setColour (juce::Label::textColourId, warning ? juce::Colour (Palette::pink) : valueColour);
    valueLabel.setText (juce::String ((double) value1, decimals) + "  " + juce::String ((double) value2, decimals), juce::dontSendNotification);
}

void BoxMeter::setScale (float newScale)
{
    // Bypasses GenericMeter::setScale, which lays out on every call. The looks get the scale
    // before any layout.
    scaleLooks (newScale);
    ScalableComp::setScale (newScale, false);
}

bool BoxMeter::placeCaption()
{
    if (nameLabel.getText().isEmpty())
    {
        nameLabel.setBounds (0, 0, getWidth(), 0);
        return false;
    }

    nameLabel.setBounds (0, rounded (3.0f), getWidth(), rounded (16.0f));
    return true;
}

void BoxMeter::resized()
{
    const auto unitWidth = rounded (20.0f);
    // With a caption the row sits near the bottom: at scale 1 and height 50 it spans 24 to 44.
    const auto valueY = placeCaption() ? getHeight() - rounded (26.0f) : 0;

    valueLabel.setBounds (0, valueY, getWidth() - rounded (16.0f) - unitWidth, rounded (20.0f));
    unitLabel.setBounds (valueLabel.getRight() + rounded (4.0f), valueLabel.getY(), unitWidth, rounded (20.0f));
}

void BoxMeter::paint (juce::Graphics& g)
{
    if (! isVisible())
        return;

    g.setColour (juce::Colour (Palette::darkGrey));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 3.0f * scale);
}

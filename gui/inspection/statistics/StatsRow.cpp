/*
 * Builds and lays out a table row, turns SI values into display text and reports clicks to its
 * listeners. A value is stored with its unit type, scaled and formatted, then written through the
 * same path as free text, which also decides whether the column's marker button shows. Positions
 * are merely stored, so they have to be set before the text or value they belong to. A units
 * switch formats again from the stored values.
 */
#include "gui/inspection/statistics/StatsRow.h"

#include "framework/parameters/DistanceUnits.h"
#include "gui/toolkit/colours/Palette.h"
#include "gui/toolkit/meters/ListenerCalls.h"

namespace
{
// A code point from Unicode's private use area: it has no standard shape, so the marker needs a
// font that supplies one.
constexpr juce::juce_wchar markerGlyph = 0xf041;

/** The factor from the SI value handed in to the metric display unit of a unit type. */
double displayFactor (int unitType) noexcept
{
    // Type 0 turns 0.25 into 25 and type 1 turns 0.25 into 250; a type without a case passes
    // through unchanged.
    switch (unitType)
    {
        case 0:
        case 4:
            return 100.0;
        case 1:
            return 1000.0;
        case 2:
            return 1000000.0;
        default:
            return 1.0;
    }
}

/** Texts that stand for a missing value rather than a value. */
bool namesAValue (const juce::String& text)
{
    return text.isNotEmpty() && text != "-" && text != "...";
}
} // namespace

StatsRow::StatsRow (const juce::String& caption, bool header)
    : isHeader (header)
{
    const juce::Colour grey (Palette::grey);

    // The labels join the row before the markers do, so a marker lies in front of a label it
    // overlaps and receives the click.
    for (auto* label : { &captionLabel, &columns[head].label, &columns[min].label, &columns[max].label, &unitLabel })
    {
        label->setLookAndFeel (&listLook);
        addAndMakeVisible (*label);
    }

    captionLabel.setColour (juce::Label::textColourId, grey);
    unitLabel.setColour (juce::Label::textColourId, grey);

    for (auto& column : columns)
    {
        column.marker.setButtonText (juce::String::charToString (markerGlyph));
        column.marker.setLookAndFeel (&markerLook);
        column.marker.setColour (juce::TextButton::textColourOnId, juce::Colour (Palette::orange));
        column.marker.setColour (juce::TextButton::textColourOffId, grey);
        column.marker.addListener (this);
        // Added hidden; updateMarker shows it once the column has both a value and positions.
        addChildComponent (column.marker);
    }

    // A press on the caption belongs to the row: the page selects the row's heat map.
    setInterceptsMouseClicks (true, true);
    // Presses on the caption fall through to the row's own mouseDown. The value and unit labels
    // keep their own mouse handling, so a press on them does not reach it.
    captionLabel.setInterceptsMouseClicks (false, false);

    if (isHeader)
        for (auto* label : { &captionLabel, &columns[head].label, &columns[min].label, &columns[max].label, &unitLabel })
            label->setColour (juce::Label::textColourId, grey);

    captionLabel.setText (caption, juce::dontSendNotification);
}

StatsRow::~StatsRow()
{
    // The buttons and labels let go of the looks, which are members of this row, before any member
    // is destroyed.
    for (auto& column : columns)
    {
        column.marker.removeListener (this);
        column.marker.setLookAndFeel (nullptr);
    }

    for (auto* label : { &captionLabel, &columns[head].label, &columns[min].label, &columns[max].label, &unitLabel })
        label->setLookAndFeel (nullptr);
}

void StatsRow::setText (Column column, const juce::String& text, bool numeric)
{
    auto& c = columns[(size_t) column];
    c.label.setText (text, juce::dontSendNotification);
    // With numeric true, a later refreshText replaces this text with one made from the stored
    // value and unit type, which this call leaves alone.
    c.numeric = numeric;
    updateMarker (c);
}

void StatsRow::setValue (Column column, float value, int unitType)
{
    auto& c = columns[(size_t) column];
    c.unitType = unitType;
    c.value = value;
    c.decimals = 1;
    // Has to be set before refreshText, which returns early for a column that is not numeric.
    c.numeric = true;
    refreshText (column);
}

void StatsRow::refreshText (Column column)
{
    auto& c = columns[(size_t) column];

    if (! c.numeric)
        return;

    // The metric number is handed over even in imperial mode; the imperial flag goes to
    // formatDistance with it. A stored 0.5 of type 0 arrives there as 50.
    const auto shown = (double) c.value * displayFactor (c.unitType);
    setText (column, formatDistance (shown, (DistanceUnitType) c.unitType, c.decimals, imperial, false), true);
}

void StatsRow::setPositions (Column column, const juce::Array<double>& positions)
{
    columns[(size_t) column].positions = positions;
}

void StatsRow::updateMarker (ValueColumn& column)
{
    // Both conditions count: a placeholder such as "-" hides the marker even if positions from an
    // earlier value are still stored.
    column.marker.setVisible (namesAValue (column.label.getText()) && ! column.positions.isEmpty());
}

void StatsRow::setUnitText (const juce::String& text)
{
    unitLabel.setText (text, juce::dontSendNotification);
}

void StatsRow::setCaption (const juce::String& text)
{
    captionLabel.setText (text, juce::dontSendNotification);
}

void StatsRow::setImperial (bool shouldBeImperial)
{
    imperial = shouldBeImperial;

    // Each text is made from the stored SI value and not from the text on show, so switching back
    // and forth adds no rounding error.
    for (auto column : { head, min, max })
        refreshText (column);
}

void StatsRow::setValueColours (juce::Colour caption, juce::Colour headColour, juce::Colour minColour, juce::Colour maxColour)
{
    captionLabel.setColour (juce::Label::textColourId, caption);
    columns[head].label.setColour (juce::Label::textColourId, headColour);
    columns[min].label.setColour (juce::Label::textColourId, minColour);
    columns[max].label.setColour (juce::Label::textColourId, maxColour);
    unitLabel.setColour (juce::Label::textColourId, juce::Colour (Palette::grey));
}

void StatsRow::addListener (Listener* listener)
{
    // A listener added twice is still called once per event. The row keeps a plain pointer, so a
    // listener must be removed before it is destroyed.
    listeners.addIfNotAlreadyThere (listener);
}

void StatsRow::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

//==============================================================================
void StatsRow::buttonClicked (juce::Button* button)
{
    for (auto& column : columns)
    {
        if (button != &column.marker)
            continue;

        // A copy: a listener may replace the positions while the others are still to come.
        const auto positions = column.positions;
        ListenerCalls::callBackwards (*this, listeners, [this, &positions] (Listener& l)
                                      { l.statsRowPositionClicked (*this, positions); });
        // Returns without touching a member after the callbacks.
        return;
    }
}

void StatsRow::mouseDown (const juce::MouseEvent&)
{
    ListenerCalls::callBackwards (*this, listeners, [this] (Listener& l)
                                  { l.statsRowClicked (*this); });
}

void StatsRow::resized()
{
    ScalableComp::resized();

    const auto w = (double) getWidth();
    const auto h = (double) getHeight();
    const auto part = [] (double x)
    { return (int) x; };
    const auto buttonWidth = part (0.5 * h);
    const auto labelWidth = part (0.2 * w);

    // Left edges of the value labels, cut to whole pixels. A row of 500 x 20 gives 135, 250 and
    // 352, with labels 100 wide.
    const std::array<int, numColumns> edges { part (0.27 * w), part (0.5 * w), part (0.705 * w) };
    // The header's titles sit over the values, whose markers stand left of them.
    const auto shift = isHeader ? buttonWidth : 0;

    captionLabel.setBounds (0, 0, part (0.27 * w), getHeight());
    columns[head].label.setBounds (edges[head], 0, labelWidth, getHeight());
    columns[min].label.setBounds (edges[min] - shift, 0, labelWidth, getHeight());
    columns[max].label.setBounds (edges[max] - shift, 0, labelWidth, getHeight());
    unitLabel.setBounds (part (0.85 * w), 0, labelWidth, getHeight());

    // In that 500 x 20 row a marker is 10 wide and ends 3 pixels before its label: the first one
    // covers 122 to 132 and its label starts at 135.
    for (size_t i = 0; i < columns.size(); ++i)
        columns[i].marker.setBounds (edges[i] - part (0.18 * h) - buttonWidth, part (0.1 * h), buttonWidth, part (0.8 * h));
}

void StatsRow::setScale (float newScale)
{
    // The looks take the new scale first, so whatever the base call lays out or redraws already
    // finds it.
    listLook.scale = newScale;
    markerLook.scale = newScale;
    ScalableComp::setScale (newScale);
}

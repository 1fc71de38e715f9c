/*
 * Draws a tick strip and one or two value rows, with value positions coming from xOf. setValue and
 * setValuePair update the markers and extremes and repaint only the rows that changed, while
 * showValue and showValuePair change only the text, so the number may differ from the marker's
 * position. setTicks stores the range, and resized works out margins and rows; both end up in
 * rebuildTicks, since the tick shapes depend on range and width alike. When the two range ends are
 * equal there is no scale, and paint stops after the tick shapes, which are then empty.
 */
#include "gui/toolkit/meters/LinearMeter.h"

#include "gui/toolkit/colours/Palette.h"
#include "gui/toolkit/fonts/FontRegistry.h"
#include "gui/toolkit/looks/LookDrawing.h"

#include <cmath>

LinearMeter::LinearMeter() = default;

void LinearMeter::setValue (float x)
{
    if (! takeValue (x, value1, extremes1, false))
        return;

    // This must follow takeValue: the extremes are seeded from the current values, so value1 has
    // to hold the new reading already. Otherwise the band would start at the old value.
    seedExtremesOnce();
    repaint (row1);
}

void LinearMeter::setValuePair (float a, float b)
{
    // Both results are stored before they are tested, because calling takeValue inside the ||
    // would skip the second reading whenever the first had changed. Passing true makes these
    // extremes run one reading behind, unlike those in setValue.
    const auto firstChanged = takeValue (a, value1, extremes1, true);
    const auto secondChanged = takeValue (b, value2, extremes2, true);

    if (firstChanged || secondChanged)
        seedExtremesOnce();

    if (firstChanged)
        repaint (row1);

    if (secondChanged)
        repaint (row2);
}

void LinearMeter::showValue (float x)
{
    valueLabel.setText (formatValue (x, 1), juce::dontSendNotification);
}

void LinearMeter::showValuePair (float a, float b)
{
    valueLabel.setText (formatValue (a, 1) + "  " + formatValue (b, 1), juce::dontSendNotification);
}

void LinearMeter::setDualMode (bool shouldShowPair)
{
    GenericMeter::setDualMode (shouldShowPair);
    repaint (row2);
}

void LinearMeter::setTicks (const juce::Array<float>& minor, const juce::Array<float>& major, const juce::Array<float>& positions, const juce::StringArray& texts, float newMinimum, float newMaximum)
{
    minorTicks = minor;
    majorTicks = major;
    labelPositions = positions;
    labelTexts = texts;
    rangeMinimum = newMinimum;
    rangeMaximum = newMaximum;
    // Clearing the flag makes the next changed value seed the extremes again, so the band does not
    // carry over from the old scale. The range must be stored before rebuildTicks, which reads it
    // through xOf.
    initialised = false;
    rebuildTicks();
    repaint();
}

void LinearMeter::setTicksAutoRange (const juce::Array<float>& minor, const juce::Array<float>& major, const juce::Array<float>& positions, const juce::StringArray& texts)
{
    // An empty list counts as 0 at both ends.
    const auto firstOf = [] (const juce::Array<float>& ticks)
    { return ticks.isEmpty() ? 0.0f : ticks.getFirst(); };
    const auto lastOf = [] (const juce::Array<float>& ticks)
    { return ticks.isEmpty() ? 0.0f : ticks.getLast(); };

    // The major ticks decide the direction, or the minor ones if there are no major ticks. Only
    // first and last entries are read, so the lists must already be in order.
    const auto& leading = major.isEmpty() ? minor : major;
    const auto first = firstOf (leading), last = lastOf (leading);
    auto from = first, to = last;

    // The range is widened to hold both lists. Rising: major 0 to 50 with minor -5 to 55 gives -5
    // to 55. Falling: major 40 to 0 with minor 45 to -5 gives 45 to -5.
    if (! minor.isEmpty())
    {
        if (last > first)
        {
            from = juce::jmin (firstOf (minor), firstOf (major));
            to = juce::jmax (lastOf (minor), lastOf (major));
        }
        else
        {
            from = juce::jmax (firstOf (minor), firstOf (major));
            to = juce::jmin (lastOf (minor), lastOf (major));
        }
    }

    setTicks (minor, major, positions, texts, from, to);
}

void LinearMeter::setBarColour (juce::Colour colour)
{
    barColour = colour;
}

void LinearMeter::setBarThickness (int thickness)
{
    barThickness = thickness;
    repaint();
}

void LinearMeter::setShowBar (bool shouldShow)
{
    showBar = shouldShow;
    repaint();
}

void LinearMeter::hideLabels()
{
    for (auto* label : { &nameLabel, &valueLabel, &unitLabel })
        label->setVisible (false);

    resized();
}

// Negative for a range that runs downward, which is what mirrors the meter. Equal ends would
// divide by zero, so rebuildTicks and paint return before they get here.
float LinearMeter::pixelsPerUnit() const noexcept
{
    return (float) (getWidth() - 2 * sideMargin) / (rangeMaximum - rangeMinimum);
}

// At width 236 and side margin 18, a range of 0 to 100 gives 2 pixels per unit, so 25 lies at 68.
// With the range 100 to 0 the factor is -2 and 25 lies at 168.
float LinearMeter::xOf (float value) const noexcept
{
    return (value - rangeMinimum) * pixelsPerUnit() + (float) sideMargin;
}

void LinearMeter::resized()
{
    const auto s = scale;
    const auto width = getWidth(), height = getHeight();

    markerWidth = 5.0f * s;
    sideMargin = rounded (18.0f);
    scaleStrip = { 0, rounded (3.0f), width, rounded (26.0f) };

    // Two rows and their gap fill the height of the single one: a thickness of 26 at scale 1 gives
    // 12 + 2 + 12.
    const auto rowHeight = dualMode ? rounded ((float) (barThickness / 2 - 1)) : rounded ((float) barThickness);
    // The row reaches past both ends of the scale to leave room for a marker centred on an end
    // value. At width 236 and scale 1 the scale runs from 18 to 218 and the row from 16 to 221.
    row1 = { sideMargin - (int) (markerWidth * 0.5f - 0.5f),
             scaleStrip.getBottom() + rounded (4.0f),
             (int) (markerWidth + 0.5f) - 2 * sideMargin + width,
             rowHeight };

    if (dualMode)
        row2 = row1.translated (0, row1.getHeight() + rounded (2.0f));

    // The value label overlaps its neighbours; its text is centred.
    const auto third = (width - 2 * sideMargin) / 3;
    nameLabel.setBounds (rounded (10.0f), height - rounded (24.0f), rounded (40.0f) + third, rounded (20.0f));
    valueLabel.setBounds (rounded (30.0f) + third, height - rounded (25.0f), rounded (50.0f) + third, rounded (20.0f));
    unitLabel.setBounds (width - rounded (10.0f) - third, height - rounded (24.0f), third, rounded (20.0f));

    // Comes last because tick positions use the new width, side margin and strip.
    rebuildTicks();
}

void LinearMeter::rebuildTicks()
{
    minorTickShape.clear();
    majorTickShape.clear();

    // The shapes are cleared before this test, so ticks of an earlier range do not remain.
    if (rangeMinimum == rangeMaximum)
        return;

    const auto s = scale;
    const auto bottom = (float) scaleStrip.getBottom();

    // Ticks stand on the bottom edge of the strip, and their x is cut to a whole pixel to keep the
    // one-pixel lines sharp.
    for (const auto v : minorTicks)
        minorTickShape.addRectangle ((float) (int) xOf (v), bottom - 2.0f * s, 1.0f, 2.0f * s);

    for (const auto v : majorTicks)
        majorTickShape.addRectangle ((float) (int) xOf (v), bottom - 4.0f * s, 1.0f, 4.0f * s);
}

void LinearMeter::paintRow (juce::Graphics& g, juce::Rectangle<int> row, juce::Range<float> extremes, float value, bool withBand)
{
    const auto rowArea = row.toFloat();
    const auto x1 = xOf (extremes.getStart()), x2 = xOf (extremes.getEnd());

    // Values that are not numbers draw nothing.
    if (withBand && std::isfinite (x1) && std::isfinite (x2))
    {
        // On a downward range the lower extreme lies to the right, hence the smaller and larger x.
        // Half a marker is added on each side, so the band also covers a marker standing at either
        // extreme.
        const auto band = juce::Rectangle<float>::leftTopRightBottom (juce::jmin (x1, x2) - markerWidth * 0.5f,
                                                                      rowArea.getY(),
                                                                      juce::jmax (x1, x2) + markerWidth * 0.5f,
                                                                      rowArea.getBottom())
                              .constrainedWithin (rowArea);
        g.setColour (LookDrawing::alphaTimes (barColour, 0.1f));
        g.fillRect (band);
    }

    // jlimit needs its lower bound first, so the ends are swapped for a downward range. A value
    // beyond the scale leaves its marker at the nearer end; NaN passes through and is caught
    // below.
    const auto limited = rangeMinimum <= rangeMaximum ? juce::jlimit (rangeMinimum, rangeMaximum, value)
                                                      : juce::jlimit (rangeMaximum, rangeMinimum, value);

    if (std::isnan (limited))
        return;

    g.setColour (barColour);
    g.fillRect (juce::Rectangle<float> (xOf (limited) - markerWidth * 0.5f, rowArea.getY(), markerWidth, rowArea.getHeight()));
}

void LinearMeter::paint (juce::Graphics& g)
{
    if (! isVisible())
        return;

    const auto s = scale;

    g.setColour (juce::Colour (Palette::white).withMultipliedBrightness (0.3f));
    g.fillPath (minorTickShape);
    g.setColour (juce::Colour (Palette::white));
    g.fillPath (majorTickShape);

    if (rangeMinimum == rangeMaximum)
        return;

    g.setFont (FontRegistry::getSemiboldFont (15.0f * s));

    // Labels have their own positions, independent of the ticks, and pair with the texts by index.
    // A missing text reads as an empty string, so that label stays blank.
    for (int i = 0; i < labelPositions.size(); ++i)
        g.drawSingleLineText (labelTexts[i], (int) ((labelPositions[i] - rangeMinimum) * pixelsPerUnit()) + sideMargin, rounded (17.0f), juce::Justification::horizontallyCentred);

    g.setColour (juce::Colour (Palette::darkGrey));
    g.fillRect (row1);

    if (dualMode)
        g.fillRect (row2);

    // The ramp follows value1 alone, and its colour serves both rows. It overwrites barColour, so
    // it remains after the map is switched off until setBarColour is called.
    if (colourMap != nullptr)
        barColour = colourMap->colourAt (value1);

    // One clip for both rows: a marker never reaches past the ends of its row.
    g.reduceClipRegion (row1.getX(), row1.getY(), row1.getWidth(), rounded (4.0f) + 2 * row1.getHeight());

    // showBar affects only this row; the second is always drawn with its band.
    paintRow (g, row1, extremes1, value1, showBar);

    if (dualMode)
        paintRow (g, row2, extremes2, value2, true);
}

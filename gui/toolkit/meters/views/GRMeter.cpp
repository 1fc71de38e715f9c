/*
 * Draws one or two bars hanging down from the height of 0 dB, each as long as its gain reduction.
 * paint asks getBar for each column, which reads the level and takes its horizontal extent from
 * getColumn; an empty rectangle means that nothing is drawn.
 */
#include "gui/toolkit/meters/views/GRMeter.h"

#include "gui/toolkit/colours/Palette.h"
#include "gui/toolkit/meters/views/MeterDrawing.h"

GRMeter::GRMeter()
{
    setRange (-20.0f, 0.0f);
}

void GRMeter::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void GRMeter::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

juce::Range<float> GRMeter::getColumn (int column) const noexcept
{
    const auto content = contentArea;

    if (! dual)
        return { content.getX(), content.getRight() };

    // The gap between the columns is 2 px times the scale: a content width of 42 at scale 1 gives
    // two columns of 20, the second starting 22 px in.
    const auto width = (content.getWidth() - 2.0f * scale) / 2.0f;
    const auto x = content.getX() + (float) column * (width + 2.0f * scale);
    return { x, x + width };
}

juce::Rectangle<float> GRMeter::getBar (int column) const noexcept
{
    const auto reduction = getLevel (column);

    // The negated comparison also turns away a level that is not a number, and the span test
    // guards the division below.
    if (! (reduction > 0.0f) || span <= 0.0f)
        return {};

    const auto columnRange = getColumn (column);
    const auto top = MeterDrawing::levelToY (*this, 0.0f);
    // A reduction of 5 over a span of 20 in a content height of 200 reaches 50 px down; larger
    // ones stop at the content's bottom.
    const auto bottom = juce::jmin (contentArea.getBottom(), top + reduction * contentArea.getHeight() / span);
    return { columnRange.getStart(), top, columnRange.getLength(), juce::jmax (0.0f, bottom - top) };
}

void GRMeter::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (Palette::darkGrey));
    g.fillRect (contentArea);

    for (int column = 0; column < (dual ? 2 : 1); ++column)
    {
        const auto bar = getBar (column);

        if (bar.isEmpty())
            continue;

        g.setColour (barColour.withMultipliedBrightness (0.3f));
        g.fillRect (bar);

        // The marker at the bar's end, inside it.
        const auto marker = juce::jmin (bar.getHeight(), 4.0f * scale);
        g.setColour (barColour);
        g.fillRect (bar.withTop (bar.getBottom() - marker));
    }
}

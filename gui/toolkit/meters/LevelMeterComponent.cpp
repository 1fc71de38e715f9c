/*
 * Draws four level columns with held-level markers and keeps the area repainted on a refresh
 * small. getColumn, getStyle and yOf turn a column number into its x range, its level numbers and
 * colours, and a pixel height. getBar and getMarker combine these, and both levelsChanged and
 * paint build on those two, so the invalidated area follows the same geometry as the drawing.
 * levelsChanged compares the new shapes with the ones cached on its previous pass. Colours, widths
 * and thresholds are read afresh at each paint; setBarWidths and setNarrowBars only store and
 * request no repaint.
 */
#include "gui/toolkit/meters/LevelMeterComponent.h"

#include "gui/toolkit/colours/Palette.h"
#include "gui/toolkit/meters/ListenerCalls.h"

#include <cmath>

namespace
{
// A level counts as over its threshold only when it exceeds it by more than this, in dB.
constexpr double overMargin = 0.01;
} // namespace

LevelMeterComponent::LevelMeterComponent()
    : resetTime (juce::Time::getMillisecondCounter())
{
    setLayoutValues (0.0f, 0.0f, 0.0f, 0.0f);
    setRange (-36.0f, 6.0f);
    // The meter takes clicks itself, which mouseDown needs, and child components take none.
    setInterceptsMouseClicks (true, false);
}

LevelMeterComponent::~LevelMeterComponent()
{
    listeners.clear();
}

void LevelMeterComponent::setBarWidths (int narrow, int wide)
{
    narrowWidth = narrow;
    wideWidth = wide;
}

void LevelMeterComponent::setNarrowBars()
{
    narrowOuterBars = true;
}

void LevelMeterComponent::useOutputMeterStyle()
{
    // The call below without arguments uses the declared defaults, 10 and 12, so the narrow width
    // changes from its initial 4. The thresholds stay as they are: the over colours set here show
    // only once the owner lowers vuThreshold or peakThreshold.
    setNarrowBars();
    setBarWidths();
    setRange (-30.1f, 18.0f);
    peakColour = juce::Colour (Palette::white);
    vuColour = juce::Colour (Palette::orange);
    peakOverColour = juce::Colour (Palette::pink);
    vuOverColour = juce::Colour (Palette::pink);
    backgroundColour = juce::Colour (Palette::darkGrey);
}

void LevelMeterComponent::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void LevelMeterComponent::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

// Sums the widths of the columns to the left. With widths 10 and 12, narrow outer bars and scale
// 1, the columns start at 0, 11, 24 and 37. Only the returned width is rounded to whole pixels;
// the start keeps its fraction.
juce::Range<float> LevelMeterComponent::getColumn (int column) const noexcept
{
    const auto s = scale;
    const auto outer = (float) (narrowOuterBars ? narrowWidth : wideWidth);
    const auto inner = (float) (narrowOuterBars ? wideWidth : narrowWidth);

    // Each column starts one pixel after the nominal end of the one before.
    auto x = 0.0f;

    for (int i = 0; i < column; ++i)
        x += (i == 0 ? outer : inner) * s + 1.0f;

    const auto width = column == 0 || column == numColumns - 1 ? outer : inner;
    return juce::Range<float>::withStartAndLength (x, (float) (int) (width * s + 0.5f));
}

// The first two numbers index the eight levels: the bar's level, then its held counterpart. The
// style is rebuilt on each call, so a colour or threshold written by the owner takes effect
// without any notification.
LevelMeterComponent::ColumnStyle LevelMeterComponent::getStyle (int column) const noexcept
{
    switch (column)
    {
        case 0:
            return { 0, 2, vuColour, vuOverColour, vuThreshold };
        case 1:
            return { 4, 6, peakColour, peakOverColour, peakThreshold };
        case 2:
            return { 5, 7, peakColour, peakOverColour, peakThreshold };
        default:
            return { 1, 3, vuColour, vuOverColour, vuThreshold };
    }
}

// Linear in decibels: maximum lies at marginTop and lower levels lie further down. The result is
// not clamped, so callers limit the level or cut the shape themselves.
float LevelMeterComponent::yOf (float level) const noexcept
{
    return marginTop + (maximum - level) * (contentArea.getHeight() / span);
}

juce::Rectangle<float> LevelMeterComponent::getBar (int column) const noexcept
{
    const auto x = getColumn (column);
    const auto bottom = (float) getHeight() - marginBottom;
    // The level is clamped first, so one above the range fills the column and one below it gives
    // no height. NaN passes through jlimit unchanged and is caught on the next line, where the top
    // falls to the bottom edge.
    const auto y = yOf (juce::jlimit (minimum, maximum, getLevel (getStyle (column).barLevel)));
    const auto top = std::isnan (y) ? bottom : juce::jlimit (marginTop, bottom, y);

    return { x.getStart(), top, x.getLength(), bottom - top };
}

juce::Rectangle<float> LevelMeterComponent::getMarker (int column) const noexcept
{
    const auto x = getColumn (column);
    // Unlike the bar, the held level is not clamped here: a marker out of range disappears instead
    // of sticking to the edge.
    const auto y = yOf (getLevel (getStyle (column).markerLevel));

    if (std::isnan (y))
        return {};

    // A held level outside the range leaves nothing of its marker.
    const juce::Rectangle<float> marker (x.getStart(), y, x.getLength(), 2.0f * scale);
    const juce::Rectangle<float> band (x.getStart(), marginTop, x.getLength(), contentArea.getHeight());
    const auto cut = marker.getIntersection (band);
    return cut.getHeight() > 0.0f ? cut : juce::Rectangle<float>();
}

void LevelMeterComponent::levelsChanged()
{
    for (int column = 0; column < numColumns; ++column)
    {
        const auto bar = getBar (column).getIntersection (contentArea);
        auto& cachedBar = cachedBars[(size_t) column];

        // The strip between the old and the new top edge, at least 2 x scale high.
        const auto strip = bar.withHeight (juce::jmax (std::abs (cachedBar.getY() - bar.getY()), 2.0f * scale));

        // The strip height is part of the comparison, so a move takes two passes to settle. At
        // scale 1, a top rising from 50 to 40 caches a strip 10 high; the next pass with the same
        // level shrinks it to 2 and repaints once more, and after that nothing changes.
        if (strip != cachedBar)
        {
            repaint (strip.getUnion (cachedBar).getSmallestIntegerContainer());
            cachedBar = strip;
        }

        const auto marker = getMarker (column).getIntersection (contentArea);
        auto& cachedMarker = cachedMarkers[(size_t) column];

        if (marker != cachedMarker)
        {
            // The old and new areas are repainted separately, because a union would also cover
            // everything between them when a held level jumps. The cache is overwritten only
            // afterwards, as the old area is needed here to erase the old marker.
            for (const auto& area : { cachedMarker, marker })
                if (! area.isEmpty())
                    repaint (area.getSmallestIntegerContainer());

            cachedMarker = marker;
        }
    }
}

void LevelMeterComponent::resized()
{
    ScalableView::resized();
    // The strips of levelsChanged cover only differences between levels, so a new size needs the
    // whole meter redrawn.
    repaint();
}

void LevelMeterComponent::paint (juce::Graphics& g)
{
    const auto bottom = (float) getHeight() - marginBottom;

    for (int column = 0; column < numColumns; ++column)
    {
        const auto style = getStyle (column);
        const auto x = getColumn (column);

        g.setColour (backgroundColour);
        g.fillRect (juce::Rectangle<float> (x.getStart(), marginTop, x.getLength(), bottom - marginTop));

        const auto bar = getBar (column);
        const auto level = juce::jlimit (minimum, maximum, getLevel (style.barLevel));
        const auto overFrom = style.threshold + overMargin;

        if (! bar.isEmpty())
        {
            g.setColour (style.colour.withMultipliedSaturation (0.5f).withMultipliedBrightness (0.3f));
            g.fillRect (bar);

            // Only the part above the threshold gets the over colour. With a threshold of 0 dB and
            // a level of 3 dB, that part runs from the bar top down to 0.01 dB, and the rest keeps
            // the darkened colour.
            if (overFrom < (double) level)
            {
                g.setColour (style.overColour);
                g.fillRect (bar.withBottom (juce::jmax (marginTop, yOf ((float) overFrom))));
            }
        }

        const auto marker = getMarker (column);

        if (! marker.isEmpty())
        {
            // The marker changes colour as a whole, judged by the unclamped held level.
            const auto markerLevel = (double) getLevel (style.markerLevel);
            g.setColour (markerLevel > style.threshold + overMargin ? style.overColour : style.colour);
            g.fillRect (marker);
        }
    }
}

void LevelMeterComponent::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        ListenerCalls::callBackwards (*this, listeners, [this, &event] (Listener& l)
                                      { l.levelMeterMenuRequested (this, event); });
}

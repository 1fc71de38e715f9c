/*
 * Paints the rulers in one pass from the values the setters store, while length and channels are
 * read from the waveform at each paint. Centre lines come first and need no length; bands and
 * ticks follow once a pixels-per-second density can be worked out. Bands are drawn before the
 * labels, which share the bottom strip and must stay readable on top of them.
 */
#include "gui/inspection/waveform/ThumbnailRulers.h"

#include "gui/toolkit/fonts/FontRegistry.h"

#include <cmath>

namespace
{
constexpr float bandHeight = 13.0f;
constexpr float labelFontHeight = 15.0f;
constexpr float labelBaselineGap = 2.0f;

/** "mm:ss" of a project time in seconds. */
juce::String minutesAndSeconds (double seconds)
{
    // Both parts truncate, so 75.4 gives "01:15"; minutes are not wrapped into hours, so 6000
    // gives "100:00".
    const auto whole = (int) seconds;
    return juce::String ((int) (seconds / 60.0)).paddedLeft ('0', 2) + ":" + juce::String (whole % 60).paddedLeft ('0', 2);
}

/** Whether a tick at whole second t shows at a density of k pixels per second. */
bool tickShows (int t, double k)
{
    // The rules widen as k falls: at k = 20 only the ten-second rule and the minute rule can
    // match, and minutes show at any density.
    return k >= 70.0
           || (k >= 35.0 && t % 5 == 0)
           || (k >= 7.0 && t % 10 == 0)
           || t % 60 == 0;
}
} // namespace

ThumbnailRulers::ThumbnailRulers (ThumbnailComponent& waveform)
    : source (waveform)
{
    setInterceptsMouseClicks (false, false);
}

void ThumbnailRulers::setTimeOffset (double seconds)
{
    if (seconds == timeOffset)
        return;

    timeOffset = seconds;
    repaint();
}

void ThumbnailRulers::setView (double newZoom, double newViewStart)
{
    zoom = newZoom;
    viewStart = newViewStart;
    repaint();
}

void ThumbnailRulers::setRevolutionPeriod (double seconds)
{
    if (seconds == revolutionPeriod)
        return;

    revolutionPeriod = seconds;
    repaint();
}

void ThumbnailRulers::setBaselineAtBottom (bool shouldBeAtBottom)
{
    baselineAtBottom = shouldBeAtBottom;
    repaint();
}

void ThumbnailRulers::setLayoutValues (int newLeftInset, int newBottomSpace, int newRulerGap)
{
    leftInset = newLeftInset;
    bottomSpace = newBottomSpace;
    rulerGap = newRulerGap;
    repaint();
}

void ThumbnailRulers::drawCentreLine (juce::Graphics& g, juce::Rectangle<float> lane) const
{
    // Cutting to a whole pixel and stepping back half of one centres the line on a pixel row: a
    // bottom edge at 81 gives 80.5, which fills row 80 sharply.
    const auto y = (float) (int) (baselineAtBottom ? lane.getBottom() : lane.getCentreY()) - 0.5f;
    g.drawLine (lane.getX(), y, lane.getRight(), y, 1.0f);
}

void ThumbnailRulers::paint (juce::Graphics& g)
{
    const auto width = getWidth(), height = getHeight();
    const auto s = scale;
    const auto r = [s] (float n)
    { return (int) (n * s + 0.5f); };

    const juce::Rectangle<float> area ((float) leftInset, 0.0f, (float) (width - leftInset), (float) (height - bottomSpace));

    // Centre lines, where the waveform puts its lanes.
    g.setColour (juce::Colour (centreLineColour));
    const auto numChannels = source.getNumChannels();

    if (numChannels == 1 || source.getDisplayChannel() >= 0)
    {
        drawCentreLine (g, area);
    }
    else if (numChannels == 2)
    {
        // Integer halving and the unscaled gap match the waveform's own lane split: a height of
        // 101 gives lanes 0 to 45 and 55 to 100.
        const auto half = (float) ((int) area.getHeight() / 2);
        const auto gap = (float) ThumbnailComponent::laneGap / 2.0f;
        drawCentreLine (g, { area.getX(), 0.0f, area.getWidth(), half - gap });
        drawCentreLine (g, { area.getX(), half + gap, area.getWidth(), half - gap });
    }

    const auto total = source.getTotalLength();

    if (! (total > 0.0))
        return;

    const auto x0 = (double) area.getX(), w = (double) area.getWidth(), h = (double) area.getHeight();
    // 800 pixels over 40 s at zoom 2 show 20 s, so k is 40.
    const auto k = w / (total / zoom); // pixels per second
    // With an offset of 3.25 the fraction is 0.25, so tick t lies at waveform second t - 0.25, a
    // whole project second.
    const auto fraction = timeOffset - std::floor (timeOffset);

    // A zero zoom or an inset wider than the component ends here.
    if (! std::isfinite (k) || ! (k > 0.0))
        return;

    // Every other revolution shaded along the bottom.
    if (revolutionPeriod > 0.0)
    {
        const auto bandWidth = revolutionPeriod * k;
        const auto count = (int) (total / revolutionPeriod + 0.5);
        g.setColour (juce::Colour (bandColour));

        for (int i = 0; i <= count; i += 2)
        {
            const auto x = x0 - (viewStart + fraction) * k + i * bandWidth;

            // A band partly scrolled off the left edge is still drawn.
            if (x + bandWidth > 0.0 && x <= width)
                g.fillRect (juce::Rectangle<double> (x, height - bandHeight * s, bandWidth, bandHeight * s).toFloat());
        }
    }

    // Ticks on whole project seconds, counted from the waveform's first one.
    const auto font = FontRegistry::getSemiboldFont (labelFontHeight * s);
    const auto lastTick = (int) (total + 0.5) + 1;
    const auto baseline = height - r (labelBaselineGap);

    for (int t = 0; t < lastTick; ++t)
    {
        const auto x = (double) (int) ((t - fraction - viewStart) * k) + x0 + 0.5;

        // Ticks stay inside the inset area, and one on the component's very first pixel column is
        // dropped.
        if (! (x > 0.5) || x < x0 || x > x0 + w || ! tickShows (t, k))
            continue;

        g.setColour (juce::Colour (tickColour));
        g.drawLine ((float) x, 0.0f, (float) x, (float) h, 1.0f);

        g.setColour (juce::Colour (labelColour));
        g.setFont (font);
        g.drawSingleLineText (minutesAndSeconds (timeOffset + t), (int) x, baseline, juce::Justification::horizontallyCentred);
    }
}

/*
 * Turns a mouse position into a frequency read-out and curve values drawn over the graph. A left
 * press or drag stores the point in inspect(), which updates the grid's label cover and repaints;
 * paint() then derives the dashed line, the box, the frequency and the sampled curve column from
 * that one point and from plotArea. Only resized() computes plotArea, so it has to run after a
 * change of size or scale before those results are right. Right clicks leave the point alone and
 * reach the listeners on release.
 */
#include "gui/editor/frequency/CVPlotLegend.h"

#include "framework/parameters/NumberText.h"
#include "gui/toolkit/colours/Palette.h"
#include "gui/toolkit/fonts/FontRegistry.h"
#include "gui/toolkit/meters/ListenerCalls.h"

#include <cmath>

namespace
{
constexpr juce::uint32 boxColour = 0xff444444;
constexpr juce::uint32 lineColour = 0x7ffecb8f; // the light orange at alpha 0x7f
constexpr double millimetresPerInch = 25.4;
constexpr double velocityFactor = 0.62831855; // the velocity curve to cm/s, after x 10^6
constexpr double kiloHzFrom = 800.0;

juce::String tenths (double micro)
{
    return detail::formatFixed (micro, 1);
}
} // namespace

CVPlotLegend::CVPlotLegend()
{
    // Unlike the grid it lies on, the legend takes presses and repaints with every drag.
    setBufferedToImage (false);
    // The base constructor has already turned clicks off and image caching on, so both settings
    // must be reversed here.
    setInterceptsMouseClicks (true, false);
}

void CVPlotLegend::setDisplay (FrequencyMagnitudeDisplay* newDisplay)
{
    display = newDisplay;
    coverLabelsUnderBox();
    repaint();
}

void CVPlotLegend::setScale (float newScale)
{
    if (! std::isfinite (newScale) || newScale <= 0.0f)
        return;

    // Needs the old scale, so it runs before scale is overwritten: a point at x 268 moves to 402
    // when the scale goes from 1 to 1.5. The check above keeps zero out of scale, by which the
    // next call divides.
    inspected.x *= newScale / scale;
    scale = newScale;
    resized();
    repaint();
}

juce::String CVPlotLegend::formatFrequency (double hz)
{
    // Rounded as a whole number first: a double printed with "%d" would be undefined.
    return hz < kiloHzFrom ? detail::formatRounded (hz) : detail::formatFixed (hz / 1000.0, 1) + " k";
}

double CVPlotLegend::getInspectedFrequency() const noexcept
{
    const auto width = (double) plotArea.getWidth();
    // The share of the plot's width left of the point, spread logarithmically below: a share of
    // 0.5 gives sqrt (15 x 30000), about 671 Hz. A plot without width counts as share 0 and so
    // gives the lowest frequency.
    const auto m = width > 0.0 ? ((double) inspected.x + 1.0 - (double) plotArea.getX()) / width : 0.0;

    if (m <= 0.0)
        return minFrequency;

    if (m >= 1.0)
        return maxFrequency;

    return std::exp (std::log (minFrequency) + (std::log (maxFrequency) - std::log (minFrequency)) * m);
}

void CVPlotLegend::inspect (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;

    inspected = e.position;
    coverLabelsUnderBox();
    repaint();
}

void CVPlotLegend::mouseDown (const juce::MouseEvent& e)
{
    inspect (e);
}

void CVPlotLegend::mouseDrag (const juce::MouseEvent& e)
{
    inspect (e);
}

void CVPlotLegend::mouseUp (const juce::MouseEvent& e)
{
    // In a mouse-up the modifiers still include the button being released, so the right button is
    // seen here.
    if (e.mods.isRightButtonDown())
        ListenerCalls::callBackwards (*this, listeners, [this, &e] (Listener& l)
                                      { l.legendRightClicked (this, e); });
}

void CVPlotLegend::resized()
{
    const auto s = scale;
    plotArea = { (float) (int) (36.5f * s), (float) (int) (46.5f * s), (float) (getWidth() - (int) (56.5f * s)), (float) (getHeight() - (int) (72.5f * s)) };
    coverLabelsUnderBox();
}

float CVPlotLegend::getDashedLineX() const noexcept
{
    const auto px = plotArea.getX(), pw = plotArea.getWidth(), mx = inspected.x;
    // Keeps the line half a pixel inside the plot's edges. With the plot from x 36 to 436, a point
    // at 10 gives 36.5 and one at 500 gives 435.5.
    return px + 0.5f > mx + 0.5f ? px + 0.5f : juce::jmin (px + pw - 0.5f, mx + 0.5f);
}

juce::Rectangle<float> CVPlotLegend::getFrequencyBoxArea() const noexcept
{
    const auto i = [s = scale] (float nominal)
    { return (float) (int) (nominal * s); };

    // Centred on the clamped line, not on the raw point, so the box stops with the line at the
    // plot's edges. At scale 1 a line at 268.5 gives a box from 248.5 to 288.5.
    return { getDashedLineX() - i (20.5f), i (207.5f), i (40.5f), 20.0f * scale };
}

void CVPlotLegend::coverLabelsUnderBox()
{
    if (display != nullptr)
    {
        // The grid needs the box in its own coordinates, and the corner radius must equal the one
        // paint() fills the box with. Whatever moves the box has to end up here, or labels are
        // left out in the wrong place.
        auto& grid = display->getBackground();
        grid.setLabelCover (grid.getLocalArea (this, getFrequencyBoxArea()), 5.0f * scale);
    }
}

void CVPlotLegend::paint (juce::Graphics& g)
{
    const auto s = scale;
    const auto px = plotArea.getX(), py = plotArea.getY(), pw = plotArea.getWidth(), ph = plotArea.getHeight();
    const auto mx = inspected.x;
    const auto i = [s] (float nominal)
    { return (int) (nominal * s); };

    const auto hx = getDashedLineX();
    const float dashes[] = { 2.0f * s, 3.0f * s };
    g.setColour (juce::Colour (lineColour));
    g.drawDashedLine ({ hx, py, hx, py + ph }, dashes, 2, 1.0f);

    const auto unit = imperial ? juce::String ("mil") : juce::String (juce::CharPointer_UTF8 ("\xc2\xb5m"));
    g.setFont (FontRegistry::getBoldFont (15.0f * s));

    juce::String excursion ("-"), width ("-"), velocity ("-");
    auto widthIsRed = false;

    if (display != nullptr)
    {
        // Counts from the plot's left edge and stays two columns inside either end: at scale 1, x
        // 268 reads column 233.
        auto column = (int) (mx + 1.0f - px + 0.5f);
        column = column < 2 ? 2 : juce::jmin (column, juce::roundToInt (pw) - 2);

        // Curve values are metres. Dividing by 25.4 before the factor 10^6 gives mils, so 50.8 µm
        // reads 2.0; velocity skips this and stays in cm/s in both unit systems.
        const auto q = imperial ? 1.0 / millimetresPerInch : 1.0;
        const auto e = (double) display->getLayer (FrequencyMagnitudeDisplay::excursionLayer).getColumnValue (0, column) * q;
        const auto upper = (double) display->getLayer (FrequencyMagnitudeDisplay::widthLayer).getColumnValue (1, column) * q;
        const auto lower = (double) display->getLayer (FrequencyMagnitudeDisplay::widthLayer).getColumnValue (0, column) * q;
        const auto v = (double) display->getLayer (FrequencyMagnitudeDisplay::velocityLayer).getColumnValue (0, column) * velocityFactor;

        excursion = tenths (e * 1.0e6);
        width = tenths (lower * 1.0e6) + " - " + tenths (upper * 1.0e6);
        velocity = tenths (v * 1.0e6);
        // A lower width limit at or below zero turns the title and value red. The unrounded value
        // decides, so a tiny positive width stays white.
        widthIsRed = lower * 1.0e6 <= 0.0;
    }

    const auto box = getFrequencyBoxArea();
    const auto boxLeft = box.getX();
    g.setColour (juce::Colour (boxColour));
    g.fillRoundedRectangle (box, 5.0f * s);

    const auto text = [&g] (juce::uint32 colour, const juce::String& t, int left, int baseline, int lineWidth)
    {
        g.setColour (juce::Colour (colour));
        g.drawMultiLineText (t, left, baseline, lineWidth, juce::Justification::centred);
    };

    const auto widthColour = widthIsRed ? Palette::red : Palette::white;

    text (Palette::white, formatFrequency (getInspectedFrequency()), (int) boxLeft, i (221.5f), i (40.5f));
    text (boxColour, "Hz", getWidth() - i (36.5f), getHeight() - i (9.5f), i (30.5f));
    text (boxColour, unit, i (2.5f), i (28.5f), i (30.5f));
    text (Palette::grey, "Sine", i (19.5f), i (21.5f), i (100.5f));
    // The leading line break puts the value on the line under its title, which is drawn separately
    // from the same left edge.
    text (Palette::grey, "\n0.0 dB Peak", i (19.5f), i (22.5f), i (100.5f));
    text (Palette::grey, "Excursion", i (178.5f), i (21.5f), i (100.5f));
    text (Palette::grey, "\n" + excursion + " " + unit, i (178.5f), i (22.5f), i (100.5f));
    text (widthColour, "Width", i (270.5f), i (21.5f), i (100.5f));
    text (widthColour, "\n" + width + " " + unit, i (270.5f), i (22.5f), i (100.5f));
    text (Palette::lightBlue, "Velocity", i (372.5f), i (21.5f), i (100.5f));
    text (Palette::lightBlue, "\n" + velocity + " cm/sec", i (372.5f), i (22.5f), i (100.5f));
}

/*
 * Turns a colour ramp and three texts into two or three legend rows. setLegend stores the input
 * and asks for a repaint; paint then derives the rows afresh through getRows, so no stored rows
 * can go stale.
 */
#include "gui/inspection/illustrations/LegendBox.h"

#include "gui/inspection/HeatColours.h"
#include "gui/toolkit/fonts/FontRegistry.h"

namespace
{
// One top per row, before scaling; getRows returns at most three rows, so indexing by row stays
// inside.
constexpr float rowTops[] = { 10.0f, 32.0f, 54.0f };
constexpr float fontHeight = 15.0f;
} // namespace

LegendBox::LegendBox()
{
    setInterceptsMouseClicks (false, false);
}

void LegendBox::setLegend (const ColourRamp& newRamp, const juce::String& highText, const juce::String& normalText, const juce::String& lowText)
{
    ramp = newRamp;
    high = highText;
    normal = normalText;
    low = lowText;
    repaint();
}

juce::Array<LegendBox::Row> LegendBox::getRows() const
{
    const Row highRow { juce::Colour (ramp.colour2), high };
    const Row normalRow { HeatColours::lightened (juce::Colour (ramp.colour1)), normal };
    const Row lowRow { juce::Colour (ramp.colour0), low };

    // Low is tested first: with both end texts empty, the high row still shows, its text blank.
    if (low.isEmpty())
        return { highRow, normalRow };

    if (high.isNotEmpty())
        return { highRow, normalRow, lowRow };

    return { normalRow, lowRow };
}

void LegendBox::paint (juce::Graphics& g)
{
    const auto s = scale;
    const auto r = [s] (float n)
    { return (int) (n * s + 0.5f); };
    const auto rows = getRows();
    const auto swatchAt = [s] (int row)
    { return juce::Rectangle<float> (4.0f * s, rowTops[(size_t) row] * s, 8.0f * s, 14.0f * s); };

    for (int i = 0; i < rows.size(); ++i)
    {
        g.setColour (rows[i].swatch);
        g.fillRect (swatchAt (i));
    }

    g.setColour (juce::Colours::white);
    g.setFont (FontRegistry::getBoldFont (fontHeight * s));

    for (int i = 0; i < rows.size(); ++i)
        g.drawFittedText (rows[i].text, r (10.0f), (int) (rowTops[(size_t) i] * s) - r (4.0f), getWidth() - r (14.0f), r (20.0f), juce::Justification::right, 1);

    // Uses the white still set for the texts and comes last, so the outlines lie over the fills.
    for (int i = 0; i < rows.size(); ++i)
        g.drawRect (swatchAt (i), 1.0f);
}

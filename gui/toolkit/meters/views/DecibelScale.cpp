/*
 * Draws the scale's lines, labels and sub-ticks from the height of one decibel in pixels. That
 * height, compared with limits multiplied by the scale, decides how many lines get labels and
 * whether finer ticks fit between them.
 */
#include "gui/toolkit/meters/views/DecibelScale.h"

#include "gui/toolkit/fonts/FontRegistry.h"
#include "gui/toolkit/meters/views/MeterDrawing.h"

#include <cmath>

using MeterDrawing::rounded;

DecibelScale::DecibelScale() = default;

float DecibelScale::pixelsPerDecibel() const noexcept
{
    // An empty range gives 0, on which paint draws nothing and so never divides by it.
    return span > 0.0f ? contentArea.getHeight() / span : 0.0f;
}

int DecibelScale::getLabelStep() const noexcept
{
    // A span of 24 gives 3, 25 gives 1 and 20 gives 2; tight spacing doubles these to 6, 2 and 4.
    auto step = std::fmod (span, 3.0f) == 0.0f ? 3 : ((int) span % 2 != 0 ? 1 : 2);

    if (pixelsPerDecibel() < 14.0f * scale)
        step *= 2;

    return step;
}

int DecibelScale::getSubTicksPerDecibel() const noexcept
{
    const auto k = pixelsPerDecibel();

    if (k < 14.0f * scale)
        return 0;

    // At scale 1, 20 px per decibel leaves 6 px of room and no sub-ticks, 30 px leaves 16 and
    // gives 2, and 50 px leaves 36 and gives 4.
    const auto room = k - 14.0f * scale;

    if (room > (float) rounded (30.0f, scale))
        return 4;

    return room > (float) rounded (10.0f, scale) ? 2 : 0;
}

void DecibelScale::paint (juce::Graphics& g)
{
    const auto k = pixelsPerDecibel();

    if (k <= 0.0f)
        return;

    const auto width = (float) getWidth(), height = (float) getHeight();
    const auto labelStep = getLabelStep(), subTicks = getSubTicksPerDecibel();
    // Below this spacing the unlabelled ticks at odd steps are left out.
    const auto sparse = k < 4.0f * scale;
    const auto lines = (int) (height / k);
    const auto top = (int) marginTop, step = (int) k;

    g.setFont (FontRegistry::getRegularFont (14.0f * scale));

    for (int i = 0; i <= lines; ++i)
    {
        const auto y = (float) (top + i * step);

        if (i % labelStep == 0)
        {
            g.setColour (lineColour);
            g.drawRect (juce::Rectangle<float> (width - 3.0f * scale, y, 3.0f * scale, scale), 1.0f);

            const auto baseline = y + 4.0f * scale;

            // A label whose baseline would fall below the view is skipped, though its line is
            // still drawn.
            if (baseline < height)
                g.drawSingleLineText (juce::String ((int) (maximum - (float) i)), getWidth() - rounded (8.0f, scale), (int) baseline, juce::Justification::right);
        }
        else if (! sparse || i % 2 == 0)
        {
            g.setColour (lineColour);
            g.drawRect (juce::Rectangle<float> (width - 2.0f * scale, y, 2.0f * scale, scale), 1.0f);
        }

        g.setColour (lineColour.withMultipliedAlpha (0.5f));

        for (int sub = 1; sub <= subTicks && i < lines; ++sub)
        {
            // Four sub-ticks cut a decibel into five parts: at 50 px they lie 10, 20, 30 and 40 px
            // below the line. The last line gets none after it.
            const auto subY = y + k * (float) sub / (float) (subTicks + 1);
            g.drawRect (juce::Rectangle<float> (width - 2.0f * scale, subY, 2.0f * scale, scale), 1.0f);
        }
    }
}

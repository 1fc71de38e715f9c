/*
 * Turns levels into points on an arc and draws the scale marks first, then for each needle its
 * held peak arc and the needle over it. angleOf() clamps a level to the range; pointAt() combines
 * the angle with the radius, the pivot and the mirror flags, so marks, arcs and needles follow the
 * same geometry. Relative mode changes the levels before they reach it, while the scale still
 * counts from the minimum.
 */
#include "gui/toolkit/meters/views/NeedleMeter.h"

#include "gui/toolkit/fonts/FontRegistry.h"

#include <cmath>

NeedleMeter::NeedleMeter()
{
    setRange (0.0f, 18.0f);
}

std::vector<NeedleMeter::Mark> NeedleMeter::getScaleMarks (float span)
{
    struct Scale
    {
        int span, labelStep, dotStep;
    };

    // Labels every labelStep, dots every dotStep between them.
    static constexpr Scale scales[] = { { 2, 1, 0 }, { 3, 1, 0 }, { 4, 1, 0 }, { 6, 2, 1 }, { 8, 2, 1 }, { 9, 3, 1 }, { 12, 4, 2 }, { 18, 6, 3 }, { 24, 6, 3 }, { 32, 8, 4 } };
    const auto whole = (int) span;
    std::vector<Mark> marks;

    for (const auto& s : scales)
    {
        if (s.span != whole)
            continue;

        // The small spans put their dots half way: in halves.
        const auto unitsPerStep = s.dotStep == 0 ? 2 : 1;
        // Span 2 counts in halves: units 0 to 4 give 0, 0.5, 1, 1.5 and 2, with a label on every
        // second unit. Span 18 steps by 3 and labels 0, 6, 12 and 18.
        const auto dotStep = s.dotStep == 0 ? 1 : s.dotStep;
        const auto labelStep = s.labelStep * unitsPerStep;

        for (int unit = 0; unit <= s.span * unitsPerStep; unit += dotStep)
            marks.push_back ({ (float) unit / (float) unitsPerStep, unit % labelStep == 0 });
    }

    return marks;
}

float NeedleMeter::angleOf (float level) const noexcept
{
    if (span <= 0.0f)
        return 45.0f;

    // Level 9 in a range of 0 to 18 gives 45 + 9 x 90 / 18 = 90, straight up.
    return 45.0f + juce::jlimit (0.0f, span, level - minimum) * 90.0f / span;
}

juce::Point<float> NeedleMeter::getPivot() const noexcept
{
    const auto margin = 4.0f * scale;
    return { (float) getWidth() * 0.5f, mirrorVertically ? margin : (float) getHeight() - margin };
}

float NeedleMeter::getRadius() const noexcept
{
    const auto margin = 4.0f * scale;
    // The arc from 45 to 135 degrees is radius x sqrt (2) wide, hence the division. The smaller
    // limit fits both ways, and a view smaller than its margins gets 0.
    return juce::jmax (0.0f, juce::jmin (((float) getWidth() - 2.0f * margin) / std::sqrt (2.0f), (float) getHeight() - 2.0f * margin));
}

juce::Point<float> NeedleMeter::pointAt (float level, float proportionOfRadius) const noexcept
{
    const auto radians = juce::degreesToRadians (angleOf (level));
    const auto r = getRadius() * proportionOfRadius;
    auto dx = r * std::cos (radians), dy = r * std::sin (radians);

    if (mirrorHorizontally)
        dx = -dx;

    const auto pivot = getPivot();
    // Screen y grows downward, so subtracting dy lifts the point above a pivot at the bottom.
    return { pivot.x + dx, mirrorVertically ? pivot.y + dy : pivot.y - dy };
}

void NeedleMeter::paint (juce::Graphics& g)
{
    const auto pivot = getPivot();

    // The scale: labels and half-transparent dots.
    g.setFont (FontRegistry::getBoldFont (14.0f * scale));

    for (const auto& mark : getScaleMarks (span))
    {
        const auto at = pointAt (minimum + mark.value, labelRadius);

        if (mark.labelled)
        {
            g.setColour (scaleColour);
            g.drawText (juce::String ((int) std::lround (mark.value)), juce::Rectangle<float> (30.0f * scale, 16.0f * scale).withCentre (at), juce::Justification::centred, false);
        }
        else
        {
            g.setColour (scaleColour.withMultipliedAlpha (0.5f));
            g.fillEllipse (juce::Rectangle<float> (3.0f * scale, 3.0f * scale).withCentre (at));
        }
    }

    const auto needles = dual && levels.size() >= 2 ? 2 : 1;

    for (int i = 0; i < needles; ++i)
    {
        const auto colour = i == 0 ? needleColour : secondNeedleColour;
        // Levels past the end of the scale clamp to the same angle; the test on angles below skips
        // an arc that would have no width.
        const auto level = shown (getLevel (i)), held = shown (getHeldPeak (i));

        // The held peak: a faint arc from the needle to it.
        if (held > level && angleOf (held) != angleOf (level))
        {
            juce::Path arc;
            const auto steps = 16;

            for (int step = 0; step <= steps; ++step)
            {
                const auto v = level + (held - level) * (float) step / (float) steps;
                const auto p = pointAt (v, 1.0f);
                step == 0 ? arc.startNewSubPath (p) : arc.lineTo (p);
            }

            // The way back runs at 0.92 of the radius, so the closed path is a thin band and not a
            // sector down to the pivot.
            for (int step = steps; step >= 0; --step)
                arc.lineTo (pointAt (level + (held - level) * (float) step / (float) steps, 0.92f));

            arc.closeSubPath();
            g.setColour (colour.withAlpha ((juce::uint8) 0x3f));
            g.fillPath (arc);
        }

        g.setColour (colour);
        g.drawLine ({ pivot, pointAt (level, 1.0f) }, 1.5f * scale);
    }
}

/*
 * Draws a toggle as a mouse outline with a text on either side, and swaps the texts with the
 * toggle state. The outline is built once, in its own units, and scaled to the component at each
 * paint, so a resize needs no rebuild. The texts are asked for at paint time too, so no copy of
 * them can go stale.
 */
#include "gui/toolkit/widgets/MouseToggleButton.h"

#include "gui/toolkit/fonts/FontRegistry.h"

namespace
{
constexpr juce::uint32 mouseColour = 0xff202020;

/** The outline of a two-button mouse with a wheel, 60 x 100 units, the cable end at the top. */
juce::Path makeMouseOutline()
{
    juce::Path lines;
    lines.addRoundedRectangle (0.0f, 0.0f, 60.0f, 100.0f, 28.0f);
    lines.startNewSubPath (0.0f, 42.0f);
    lines.lineTo (60.0f, 42.0f);
    lines.startNewSubPath (30.0f, 0.0f);
    lines.lineTo (30.0f, 42.0f);
    lines.addRoundedRectangle (26.0f, 12.0f, 8.0f, 18.0f, 4.0f);

    juce::Path outline;
    // The stroke becomes a shape of its own, so fillPath draws it and its thickness scales with
    // the icon.
    juce::PathStrokeType (3.5f).createStrokedPath (outline, lines);
    return outline;
}
} // namespace

MouseToggleButton::MouseToggleButton()
    : juce::ToggleButton (juce::String())
    , mouseIconPath (makeMouseOutline())
{
    setRepaintsOnMouseActivity (true);
}

std::pair<juce::String, juce::String> MouseToggleButton::getLabels() const
{
    if (getToggleState())
        return { "Continuous", "Stepped" };

    return { "Stepped", "Continuous" };
}

void MouseToggleButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto width = getWidth(), height = getHeight();
    const auto [left, right] = getLabels();
    const auto leftEnd = (int) ((float) width * 0.3f);
    const auto rightStart = (int) ((float) width * 0.7f);

    g.setFont (FontRegistry::getRegularFont ((float) (height / 4)));

    // White one pixel higher, then black: the labels look pressed into the panel.
    for (const auto& [colour, baseline] : { std::pair<juce::uint32, int> { 0xffffffff, height / 3 - 1 },
                                            std::pair<juce::uint32, int> { 0xff000000, height / 3 } })
    {
        g.setColour (juce::Colour (colour));
        g.drawSingleLineText (left, leftEnd, baseline, juce::Justification::right);
        g.drawSingleLineText (right, rightStart, baseline, juce::Justification::left);
    }

    // At width 200 the area runs from x = 40 to 160, past the label edges at 60 and 140. The kept
    // proportions make the outline narrower: about 31 wide at height 50.
    const juce::Rectangle<float> area ((float) (int) ((float) width * 0.2f), 0.0f, (float) (int) ((float) width * 0.6f), (float) height);
    g.setColour (juce::Colour (mouseColour));
    g.fillPath (mouseIconPath, mouseIconPath.getTransformToScaleToFit (area, true));
}

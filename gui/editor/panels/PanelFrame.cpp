/*
 * Paints the frame from one rounded path used three times, for the shadow, the body and the rim,
 * each further up than the last.
 */
#include "gui/editor/panels/PanelFrame.h"

namespace PanelFrame
{
void paint (juce::Graphics& g, int width, int height, float scale)
{
    const auto s = scale;
    const auto inset = (int) (4.0f * s + 0.5f);

    juce::Path frame;
    // The floor of 0 keeps the size from going negative when the panel is smaller than both insets
    // together.
    frame.addRoundedRectangle ((float) inset, (float) inset, (float) juce::jmax (0, width - 2 * inset), (float) juce::jmax (0, height - 2 * inset), 3.0f * s);

    juce::DropShadow (juce::Colour (0x55000000), (int) (2.0f * s + 0.5f), {}).drawForPath (g, frame);

    g.setColour (juce::Colour (0xff343434));
    g.fillPath (frame, juce::AffineTransform::translation (0.0f, -2.0f * s));

    g.setColour (juce::Colour (0xff3d3d3d));
    g.strokePath (frame, juce::PathStrokeType (s, juce::PathStrokeType::mitered, juce::PathStrokeType::butt), juce::AffineTransform::translation (0.5f, -2.5f * s));
}
} // namespace PanelFrame

/*
 * Draws the pin from the component's size alone: a soft shadow, a shaded shaft with a rounded
 * foot, and a lit cap, painted in that order so that each covers the last. The result is buffered
 * as an image.
 */
#include "gui/editor/turntable/TurntablePin.h"

TurntablePin::TurntablePin()
{
    setInterceptsMouseClicks (false, false);
    setBufferedToImage (true);
}

void TurntablePin::setScale (float newScale)
{
    ScalableComp::setScale (newScale);
    repaint();
}

void TurntablePin::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto e = 0.022f * w, eh = 0.4f * e;
    // 0.45 of the height is the centre of the raised disc: 0.16 + 0.42 - 0.13. Changing the disc's
    // frame or lift means changing this too.
    const auto cx = 0.5f * w, cy = 0.45f * h - 5.5f;

    g.setColour (juce::Colour (0x55000000));
    g.fillEllipse (cx - 0.6f * e, cy - 0.5f * eh + 1.0f - 0.1f * e, 1.2f * e, eh + 0.2f * e);

    juce::ColourGradient body (juce::Colour (0xff818181), cx - 0.5f * e, 0.0f, juce::Colour (0xff444444), cx + 0.5f * e, 0.0f, false);
    body.addColour (0.14, juce::Colour (0xfff2f2f2));
    body.addColour (0.4, juce::Colour (0xffa4a4a4));
    g.setGradientFill (body);
    g.fillEllipse (cx - 0.5f * e, cy - 0.5f * eh, e, eh);
    g.fillRect (cx - 0.5f * e, cy - 1.8f * e, e, 1.8f * e);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff2f2f2), cx - 0.2f * e, cy - 1.8f * e + 0.5f * eh, juce::Colour (0xff303030), cx + 0.5f * e, cy - 1.8f * e + 0.25f * eh, true));
    g.fillEllipse (cx - 0.5f * e, cy - 1.8f * e - 0.5f * eh, e, eh);
}

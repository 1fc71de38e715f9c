/*
 * Draws a coloured strip and turns a time-out, the close button or a click into a request for its
 * owner. The timer, the button and a click without an action all end in timerCallback(), which
 * sends the change message; a click with an action sends that string instead. Nothing here removes
 * the banner itself.
 */
#include "gui/shell/overlays/InfoBanner.h"

#include "gui/toolkit/looks/LookDrawing.h"

using LookDrawing::scaledInt;

namespace
{
constexpr juce::juce_wchar closeGlyph = 0xf00d;

// The zone at the right edge, in pixels at every scale, where a click is left to the close button.
constexpr int closeZoneWidth = 34;

/** Two thirds of the way to white, alpha kept. */
juce::Colour lightened (juce::Colour colour)
{
    // The channel's distance from 255 shrinks to a third and the result is truncated: 100 lies 155
    // below, a third of that is 51.67, and 203.33 becomes 203, while 255 stays 255.
    const auto channel = [] (juce::uint8 c)
    { return (juce::uint8) (int) (255.0f - (float) (255 - c) * 0.33333334f); };

    return juce::Colour (channel (colour.getRed()), channel (colour.getGreen()), channel (colour.getBlue()), colour.getAlpha());
}
} // namespace

InfoBanner::InfoBanner (juce::Colour bannerColour, const juce::String& bannerText, const juce::String& action, int timeoutMs)
    : closeButton (juce::String::charToString (closeGlyph))
    , colour (bannerColour)
    , actionString (action)
    , text (bannerText)
{
    // bannerSymbolLook is declared before closeButton, so it is destroyed after the button that
    // points to it.
    closeButton.setLookAndFeel (&bannerSymbolLook);
    addAndMakeVisible (closeButton);
    closeButton.addListener (this);
    setOpaque (true);

    if (timeoutMs != 0)
        startTimer (timeoutMs);
}

void InfoBanner::timerCallback()
{
    // A JUCE timer repeats; without this the request would go out again after each further
    // interval.
    stopTimer();
    sendChangeMessage();
}

void InfoBanner::buttonClicked (juce::Button* button)
{
    if (button == &closeButton && ! juce::Desktop::getInstance().getAnimator().isAnimating())
        timerCallback();
}

void InfoBanner::mouseUp (const juce::MouseEvent& event)
{
    if (event.getMouseDownX() >= getWidth() - closeZoneWidth)
        return;

    if (actionString.isNotEmpty())
        sendActionMessage (actionString);
    else
        timerCallback();
}

void InfoBanner::setScale (float newScale)
{
    AbstractOverlay::setScale (newScale);
    bannerSymbolLook.scale = newScale;
    repaint();
}

void InfoBanner::resized()
{
    if (closeButton.getParentComponent() != this)
        return;

    const auto s = scale;
    const auto size = scaledInt (20.5f, s), gap = scaledInt (3.5f, s);
    closeButton.setBounds (getWidth() - gap - size, gap, size, getHeight() - scaledInt (6.5f, s));
}

void InfoBanner::paint (juce::Graphics& g)
{
    const auto s = scale;
    g.fillAll (lightened (colour));

    // The text's position is fixed; its extent and height follow the scale.
    drawText (g, text, 6, 3, getWidth() - scaledInt (40.5f, s), getHeight() - scaledInt (6.5f, s), false, juce::Justification::centredLeft, true, juce::Colours::black, 15.5f * s);
}

/*
 * Draws a light window over the whole component, with a shaded top edge, and turns a press outside
 * it into a change message. The layout values are worked out in resized() from the scale held at
 * that moment, so a scale set later reaches them only when resized() runs again. Painting and the
 * press test share windowBounds, whose origin is 0, 0 from either place that sets it.
 */
#include "gui/shell/overlays/WindowOverlay.h"

#include "gui/toolkit/looks/LookDrawing.h"

#include <vector>

using LookDrawing::scaledInt;

WindowOverlay::WindowOverlay (const juce::String& windowTitle)
    : title (windowTitle)
{
}

void WindowOverlay::setScale (float newScale)
{
    AbstractOverlay::setScale (newScale);
    buttonLook.scale = newScale;
    symbolLook.scale = newScale;
}

void WindowOverlay::resized()
{
    const auto s = scale;
    windowWidth = scaledInt (420.5f, s);
    windowHeight = scaledInt (200.5f, s);
    frameWidth = scaledInt (2.5f, s);
    windowBounds = { 0, 0, windowWidth + frameWidth, windowHeight };
    margin = scaledInt (14.5f, s);
    contentLeft = margin;
    contentTop = 0;
    contentWidth = windowWidth - 2 * margin;
    contentHeight = windowHeight - 2 * margin;
}

void WindowOverlay::mouseDown (const juce::MouseEvent& event)
{
    const auto x = event.x, y = event.y;
    // Only the origin of windowBounds is read: the right and bottom limits mirror it against the
    // component's size, edges included. With origin 0, 0 and a width of 400, x from 0 to 400
    // counts as inside.
    const auto inside = x >= windowBounds.getX() && x <= getWidth() - windowBounds.getX()
                        && y >= windowBounds.getY() && y <= getHeight() - windowBounds.getY();

    if (! inside)
        sendChangeMessage();
}

void WindowOverlay::paint (juce::Graphics& g)
{
    paintWindow (g, title);
}

void WindowOverlay::paintWindow (juce::Graphics& g, const juce::String&)
{
    const auto width = (float) getWidth(), height = (float) getHeight();
    // Replaces the scaled size from resized() with the component's real one.
    windowBounds = getLocalBounds();

    g.setColour (juce::Colour (0xffeeeeee));
    // Starts 10 above the top and is 10 taller, so the bottom still lands on the component's
    // height.
    g.fillRoundedRectangle (0.0f, -10.0f, width, height + 10.0f, 0.0f * scale);

    // Exactly 1.0 draws four lines from the left edge; the larger scales five, from x 1.
    const auto atOne = scale == 1.0f;
    const auto shading = atOne ? std::vector<juce::uint32> { 0x99000000, 0x55000000, 0x22000000, 0x11000000 }
                               : std::vector<juce::uint32> { 0x99000000, 0x50000000, 0x20000000, 0x10000000, 0x09000000 };
    const auto x0 = atOne ? 0.0f : 1.0f;
    // Half a pixel down centres a one-pixel line on its row; at scale 1 the four lines lie at 0.5,
    // 1.5, 2.5 and 3.5.
    auto y = 0.5f;

    for (const auto argb : shading)
    {
        g.setColour (juce::Colour (argb));
        g.drawLine (x0, y, width - 0.5f, y);
        y += 1.0f;
    }

    // Must come after the shading: this nearly opaque white covers the first and darkest line,
    // also at 0.5, leaving a bright edge above the fading rows.
    g.setColour (juce::Colour (0xeeffffff));
    g.drawLine (0.0f, 0.5f, width, 0.5f);
}

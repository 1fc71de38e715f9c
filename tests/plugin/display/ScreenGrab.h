/*
 * Copies a screen area into an image over a display connection opened for that one call, and
 * counts the pixels that differ between two images, such as grabs from before and after an action.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

/** The screen's pixels in the area, as the display server has them. */
inline juce::Image grabScreen (juce::Rectangle<int> area)
{
    /* Cleared to black, so a failed connection or grab yields a black image of the area's size. */
    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), true, juce::SoftwareImageType());
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return image;

    if (auto* grabbed = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(), (unsigned) area.getWidth(), (unsigned) area.getHeight(), AllPlanes, ZPixmap))
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < area.getHeight(); ++y)
        {
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto p = XGetPixel (grabbed, x, y);
                /* Red comes from bits 16 to 23, green from 8 to 15, blue from the lowest 8:
                   0xFF8000 gives 255, 128, 0. */
                pixels.setPixelColour (x, y, juce::Colour ((juce::uint8) (p >> 16), (juce::uint8) (p >> 8), (juce::uint8) p));
            }
        }

        XDestroyImage (grabbed);
    }

    XCloseDisplay (display);
    return image;
}

/** How many pixels differ between two pictures of the same size. */
inline int countChangedPixels (const juce::Image& a, const juce::Image& b)
{
    int changed = 0;

    /* The bounds come from the first picture alone; an empty one gives 0. */
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            changed += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

    return changed;
}

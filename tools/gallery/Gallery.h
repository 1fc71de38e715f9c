#pragma once

#include "GalleryPage.h"

/** Renders every gallery page at the three UI scales into PNG files named
    "<page>-100.png", "<page>-125.png" and "<page>-150.png"; headless.
*/
namespace Gallery
{
inline constexpr float scales[] = { 1.0f, 1.25f, 1.5f };

std::vector<GalleryEntry> getEntries();

/** Writes the picture into the folder as "<name>-<scale in percent>.png"; false on a failure. */
bool writePicture (const juce::Image& picture, const juce::File& folder, const juce::String& name, float scale);

/** Writes the pictures into the folder; returns how many were written, -1 on a write failure. */
int renderAll (const juce::File& folder);
} // namespace Gallery

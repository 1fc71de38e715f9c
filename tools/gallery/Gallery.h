#pragma once

#include "GalleryPage.h"

#include <string>

/** Renders every gallery page at the three UI scales into PNG files named
    "<page>-100.png", "<page>-125.png" and "<page>-150.png"; headless.

    The pictures come in parts that can be written one at a time: one part per group of pages,
    then "microscope" (the microscope's frames) and "report" (the disc report).
*/
namespace Gallery
{
inline constexpr float scales[] = { 1.0f, 1.25f, 1.5f };

/** Every part's name, in the order renderAll writes them. */
std::vector<std::string> getPartNames();

/** The pages of one part; none for the microscope's frames, the report or an unknown name. */
std::vector<GalleryEntry> getEntries (const juce::String& part);

/** The pages of every part. */
std::vector<GalleryEntry> getEntries();

/** Writes the picture into the folder as "<name>-<scale in percent>.png"; false on a failure. */
bool writePicture (const juce::Image& picture, const juce::File& folder, const juce::String& name, float scale);

/** Writes the pictures of one part into the folder; returns how many were written, -1 on a
    failure or an unknown part.
*/
int renderPart (const juce::File& folder, const juce::String& part);

/** Writes the pictures into the folder; returns how many were written, -1 on a write failure. */
int renderAll (const juce::File& folder);
} // namespace Gallery

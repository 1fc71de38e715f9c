#pragma once

#include <juce_opengl/juce_opengl.h>

/** Reads the bound framebuffer back into an image, top row first: the frames the microscope
    draws cannot be reached through a component snapshot. GL thread, with the context current.
*/
namespace FrameReadBack
{
/** The framebuffer's area from (0, 0) of the given size in physical pixels, opaque. */
juce::Image read (int width, int height);
} // namespace FrameReadBack

#pragma once

#include <juce_opengl/juce_opengl.h>

/** Reads the bound framebuffer back into an image, top row first: the frames the microscope
    draws cannot be reached through a component snapshot. GL thread, with the context current.
*/
namespace FrameReadBack
{
/** The whole frame of the context's component, from (0, 0) in physical pixels over the
    viewport it was drawn with, opaque.
*/
juce::Image read (const juce::OpenGLContext& context);

/** The bound framebuffer from (0, 0) over a size in physical pixels, opaque. */
juce::Image read (int width, int height);
} // namespace FrameReadBack

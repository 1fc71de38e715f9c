#pragma once

#include <juce_opengl/juce_opengl.h>

#include <functional>
#include <vector>

/** An OpenGL 3.2 core-profile context on a small desktop window of its own (under the test
    display), and a way to run code on its render thread with the context current.

    The context paints no components and repaints only on request, so a job never waits for
    the message thread.
*/
class GlHarness
{
public:
    GlHarness();
    ~GlHarness();

    /** Runs the job on the GL thread with this context current, and returns once it has run.
        A job that does not come back within a minute fails the test and ends the process.
    */
    void run (std::function<void()> job);

    juce::OpenGLContext& getContext() noexcept { return context; }

private:
    juce::Component window;
    juce::OpenGLContext context;
};

/** An offscreen colour buffer (RGBA8, or 32-bit floats that keep what the shader wrote
    unclamped) with a 16-bit depth buffer, bound while it lives. GL thread only.
*/
class OffscreenTarget
{
public:
    OffscreenTarget (int width, int height, bool floatColour = false);
    ~OffscreenTarget();

    /** Clears colour and depth to the colour given. */
    void clear (juce::Colour);

    /** The pixel at (x, y) from the bottom-left, as the shader wrote it. */
    juce::Colour pixelAt (int x, int y) const;

    /** Every pixel as red, green, blue, alpha floats, rows from the bottom. */
    std::vector<float> readFloats() const;

    int width, height;

private:
    GLuint framebuffer = 0, colour = 0, depth = 0;
    GLint previousFramebuffer = 0;
};

/** Draws one quad of four vertices (interleaved floats in the program's layout) as two
    triangles through the program's attribute set. Counter-clockwise on screen, the quad shows
    its front face; reversed, its back face. GL thread, the program in use.
*/
void drawQuad (const class Attributes&, const std::vector<float>& fourVertices, bool backFacing = false);

/** Reads and clears the GL error flags; GL_NO_ERROR when none was set. */
GLenum takeGlError();

/*
 * Gives shader and mesh tests a GL context, an offscreen target to draw into and a way to read the
 * pixels back. A test passes its work to GlHarness::run, and inside that job creates an
 * OffscreenTarget, draws with drawQuad or a mesh, reads pixels and checks takeGlError. Drawing and
 * reading both use whichever framebuffer is bound, so a target must still be the bound one when it
 * is read.
 */
#include "GlHarness.h"

#include "common/Watchdog.h"
#include "gui/inspection/microscope/Attributes.h"

using namespace juce::gl;

GlHarness::GlHarness()
{
    // The version has to be chosen before attachTo, which starts the context with the settings
    // made here.
    context.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
    context.setComponentPaintingEnabled (false);
    context.setContinuousRepainting (false);

    window.setOpaque (true);
    window.setSize (64, 64);
    window.addToDesktop (0);
    window.setVisible (true);
    context.attachTo (window);
}

GlHarness::~GlHarness()
{
    // The context lets go of the window while that still has its desktop peer.
    context.detach();
    window.removeFromDesktop();
}

void GlHarness::run (std::function<void()> job)
{
    const Watchdog watchdog (std::chrono::seconds (60));
    // The final true blocks until the job has run, which is what lets the lambda hold it by
    // reference.
    context.executeOnGLThread ([&job] (juce::OpenGLContext&)
                               { job(); },
                               true);
}

OffscreenTarget::OffscreenTarget (int w, int h, bool floatColour)
    : width (w)
    , height (h)
{
    // Saved before this target is bound, so the destructor can put it back; nested targets must
    // therefore end in reverse order.
    glGetIntegerv (GL_FRAMEBUFFER_BINDING, &previousFramebuffer);

    glGenRenderbuffers (1, &colour);
    glBindRenderbuffer (GL_RENDERBUFFER, colour);
    glRenderbufferStorage (GL_RENDERBUFFER, floatColour ? (GLenum) GL_RGBA32F : (GLenum) GL_RGBA8, width, height);

    glGenRenderbuffers (1, &depth);
    glBindRenderbuffer (GL_RENDERBUFFER, depth);
    glRenderbufferStorage (GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);

    glGenFramebuffers (1, &framebuffer);
    glBindFramebuffer (GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glFramebufferRenderbuffer (GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    jassert (glCheckFramebufferStatus (GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE);

    glViewport (0, 0, width, height);
}

OffscreenTarget::~OffscreenTarget()
{
    glBindFramebuffer (GL_FRAMEBUFFER, (GLuint) previousFramebuffer);
    glDeleteFramebuffers (1, &framebuffer);
    glDeleteRenderbuffers (1, &colour);
    glDeleteRenderbuffers (1, &depth);
}

void OffscreenTarget::clear (juce::Colour c)
{
    glClearColor (c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha());
    glClear (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

juce::Colour OffscreenTarget::pixelAt (int x, int y) const
{
    juce::uint8 rgba[4] = {};
    glPixelStorei (GL_PACK_ALIGNMENT, 1);
    glReadPixels (x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return juce::Colour (rgba[0], rgba[1], rgba[2], rgba[3]);
}

std::vector<float> OffscreenTarget::readFloats() const
{
    // Four floats a pixel: (x, y) starts at 4 * (y * width + x), so (32, 32) in a target 64 wide
    // starts at 8320.
    std::vector<float> values ((size_t) (4 * width * height));
    glPixelStorei (GL_PACK_ALIGNMENT, 1);
    glReadPixels (0, 0, width, height, GL_RGBA, GL_FLOAT, values.data());
    return values;
}

void drawQuad (const Attributes& attributes, const std::vector<float>& vertices, bool backFacing)
{
    const GLuint front[] = { 0, 1, 2, 0, 2, 3 };
    // The same two triangles with their last two corners swapped, which reverses the winding. Both
    // lists hold six indices, so one size serves either.
    const GLuint back[] = { 0, 2, 1, 0, 3, 2 };

    GLuint vertexArray = 0, vertexBuffer = 0, indexBuffer = 0;
    GLint previousArray = 0;
    glGetIntegerv (GL_VERTEX_ARRAY_BINDING, &previousArray);

    glGenVertexArrays (1, &vertexArray);
    glBindVertexArray (vertexArray);
    glGenBuffers (1, &vertexBuffer);
    glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData (GL_ARRAY_BUFFER, (GLsizeiptr) (vertices.size() * sizeof (float)), vertices.data(), GL_STATIC_DRAW);
    glGenBuffers (1, &indexBuffer);
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData (GL_ELEMENT_ARRAY_BUFFER, sizeof (front), backFacing ? back : front, GL_STATIC_DRAW);

    // Comes after the vertex buffer is bound, because attribute pointers refer to the buffer bound
    // when they are set.
    attributes.enable();
    glDrawElements (GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    attributes.disable();

    glBindVertexArray ((GLuint) previousArray);
    glDeleteBuffers (1, &indexBuffer);
    glDeleteBuffers (1, &vertexBuffer);
    glDeleteVertexArrays (1, &vertexArray);
}

GLenum takeGlError()
{
    const auto first = glGetError();

    // GL can hold several error flags, and each call clears one. The limit ends the loop even if
    // the context reports errors without end.
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i)
    {
    }

    return first;
}

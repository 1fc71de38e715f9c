/*
 * Lets a frame be drawn with multisampling and then copied into whichever framebuffer was bound
 * beforehand. The order is begin, draw, resolve, with release before the context goes; the
 * destructor asserts that release has run. Only a successful begin sets bound, so resolve after a
 * failed one does nothing. A driver that can't supply the buffer sets unavailable, which stops
 * further attempts until release clears it.
 */
#include "MultisampledFrameBuffer.h"

using namespace juce::gl;

MultisampledFrameBuffer::~MultisampledFrameBuffer()
{
    // The context that owns the objects must have let them go by now.
    jassert (frameBuffer == 0);
}

bool MultisampledFrameBuffer::begin (int newWidth, int newHeight)
{
    bound = false;
    glGetIntegerv (GL_DRAW_FRAMEBUFFER_BINDING, &target);

    if (unavailable || newWidth <= 0 || newHeight <= 0)
        return false;

    // The objects are kept from frame to frame and rebuilt only when the size changes, since
    // renderbuffer storage is allocated for one size.
    if (frameBuffer == 0 || newWidth != width || newHeight != height)
    {
        release();

        GLint maxSamples = 0;
        glGetIntegerv (GL_MAX_SAMPLES, &maxSamples);
        samples = samplesFor ((int) maxSamples);

        if (samples < 2)
        {
            unavailable = true;
            return false;
        }

        glGenFramebuffers (1, &frameBuffer);
        glBindFramebuffer (GL_FRAMEBUFFER, frameBuffer);

        glGenRenderbuffers (1, &colour);
        glBindRenderbuffer (GL_RENDERBUFFER, colour);
        glRenderbufferStorageMultisample (GL_RENDERBUFFER, samples, GL_RGBA8, newWidth, newHeight);
        glFramebufferRenderbuffer (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);

        glGenRenderbuffers (1, &depth);
        glBindRenderbuffer (GL_RENDERBUFFER, depth);
        glRenderbufferStorageMultisample (GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT16, newWidth, newHeight);
        glFramebufferRenderbuffer (GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        glBindRenderbuffer (GL_RENDERBUFFER, 0);

        if (glCheckFramebufferStatus (GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        {
            // The target is bound before release deletes the framebuffer, because deleting the
            // bound one would leave binding 0. unavailable is set after release, which clears it.
            glBindFramebuffer (GL_FRAMEBUFFER, (GLuint) target);
            release();
            unavailable = true;
            return false;
        }

        width = newWidth;
        height = newHeight;
    }

    glBindFramebuffer (GL_FRAMEBUFFER, frameBuffer);
    bound = true;
    return true;
}

void MultisampledFrameBuffer::resolve()
{
    if (! bound)
        return;

    // Resolving samples needs source and destination rectangles of equal size, so the frame lands
    // unscaled at the target's lower left corner.
    glBindFramebuffer (GL_READ_FRAMEBUFFER, frameBuffer);
    glBindFramebuffer (GL_DRAW_FRAMEBUFFER, (GLuint) target);
    glBlitFramebuffer (0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer (GL_FRAMEBUFFER, (GLuint) target);
    bound = false;
}

void MultisampledFrameBuffer::release()
{
    if (colour != 0)
        glDeleteRenderbuffers (1, &colour);

    if (depth != 0)
        glDeleteRenderbuffers (1, &depth);

    if (frameBuffer != 0)
        glDeleteFramebuffers (1, &frameBuffer);

    frameBuffer = colour = depth = 0;
    width = height = 0;
    bound = false;
    unavailable = false;
}

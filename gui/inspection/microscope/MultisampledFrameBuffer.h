#pragma once

#include <juce_opengl/juce_opengl.h>

/** A multisampled colour and depth buffer that a frame is drawn into and then resolved into
    the framebuffer that was bound before.

    Software GL compiles its multisample code when a context with a multisampled window is
    first made current and when its buffers first swap, and JUCE does both holding the
    display lock that the message thread needs for every event. Drawn here, the window's
    buffer is plain and the multisample work happens while the frame is drawn.

    GL thread only, with the context current.
*/
class MultisampledFrameBuffer
{
public:
    /** The samples a frame takes where the driver offers them. */
    static constexpr int wantedSamples = 8;

    /** The samples asked for from a driver that offers at most the given number; below 2
        there is no multisampled buffer. */
    static int samplesFor (int driverMaximum) noexcept { return juce::jmin (wantedSamples, driverMaximum); }

    MultisampledFrameBuffer() = default;
    ~MultisampledFrameBuffer();

    /** Binds the buffer at this size in physical pixels, making or resizing it as needed;
        false, with the target left bound, when the driver has no multisampled buffers. */
    bool begin (int width, int height);

    /** Copies the frame into the framebuffer that was bound at begin and binds that again. */
    void resolve();

    /** Deletes the GL objects; for the context's shutdown. */
    void release();

    int getSamples() const noexcept { return samples; }

private:
    unsigned int frameBuffer = 0, colour = 0, depth = 0;
    int width = 0, height = 0, samples = 0;
    int target = 0;
    bool bound = false, unavailable = false;

    JUCE_DECLARE_NON_COPYABLE (MultisampledFrameBuffer)
};

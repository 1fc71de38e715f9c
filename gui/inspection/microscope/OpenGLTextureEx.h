#pragma once

#include <juce_opengl/juce_opengl.h>

/** One GL texture of the microscope: a 2-D texture with mipmaps, or a cube map filled face by
    face. It remembers the context that filled it and deletes the texture only there.

    Images of any size are taken: each dimension is rounded up to a power of two and a smaller
    image fills the top rows of its texture. RGB, ARGB and single-channel images are taken;
    a single channel shows as grey.

    Render thread only, with the microscope's context current. Pending GL errors are read and
    discarded before and after each step, so that none is left behind for the caller.
*/
class OpenGLTextureEx
{
public:
    OpenGLTextureEx() = default;
    OpenGLTextureEx (const OpenGLTextureEx&) = delete;
    OpenGLTextureEx& operator= (const OpenGLTextureEx&) = delete;

    /** Fills face 0 to 5 (+X, -X, +Y, -Y, +Z, -Z) of a cube map. */
    void loadCubeMapFace (const juce::Image&, int face);

    /** Fills a 2-D texture and builds its mipmaps. */
    void loadImage (const juce::Image&);

    void bindCubeMap() const noexcept;
    void bind() const noexcept;
    void unbind() const noexcept;

    /** Deletes the texture when the current context is the one that filled it; otherwise
        (another context, or none) the texture is left alone.
    */
    void release() noexcept;

    GLuint getTextureID() const noexcept { return textureID; }
    int getWidth() const noexcept { return width; }
    int getHeight() const noexcept { return height; }

    /** The smallest power of two at or above n (1 for n below 1). */
    static int nextPowerOfTwo (int n) noexcept;

    /** The image as 32-bit ARGB words, bottom row first; RGB becomes opaque and a single
        channel grey and opaque.
    */
    static std::vector<juce::uint32> toBottomUpARGB (const juce::Image&);

private:
    void upload (GLenum target, const juce::Image&);

    GLuint textureID = 0;
    int width = 0, height = 0;
    juce::OpenGLContext* owner = nullptr;
};

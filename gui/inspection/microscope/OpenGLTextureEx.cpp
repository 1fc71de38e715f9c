/*
 * Uploads JUCE images into one GL texture, either 2-D or cube map. Both loaders note the current
 * context as owner, create the texture on first use, bind it and pass the pixels to upload, which
 * flips the rows and pads the size to powers of two. They leave the texture bound. release deletes
 * only in the owner's context, after which a load starts again with a new texture.
 */
#include "OpenGLTextureEx.h"

using namespace juce::gl;

namespace
{
/** Reads and drops pending errors; a lost context keeps reporting, so the reads are bounded. */
void discardErrors() noexcept
{
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i)
    {
    }
}
} // namespace

// Doubles from 1 until n is reached, so 300 gives 512 and 256 stays 256. The limit of 1 << 30
// keeps the shift from overflowing an int; a larger n gets 1 << 30.
int OpenGLTextureEx::nextPowerOfTwo (int n) noexcept
{
    int size = 1;

    while (size < n && size < (1 << 30))
        size <<= 1;

    return size;
}

std::vector<juce::uint32> OpenGLTextureEx::toBottomUpARGB (const juce::Image& image)
{
    const auto w = image.getWidth(), h = image.getHeight();
    std::vector<juce::uint32> pixels ((size_t) w * (size_t) h);

    if (pixels.empty())
        return pixels;

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    const auto singleChannel = image.getFormat() == juce::Image::SingleChannel;

    for (int y = 0; y < h; ++y)
    {
        // GL takes the bottom row first, so image row 0 goes to the last row of the vector.
        auto* row = pixels.data() + (size_t) (h - 1 - y) * (size_t) w;

        for (int x = 0; x < w; ++x)
        {
            if (singleChannel)
            {
                // The one byte is repeated in red, green and blue under full alpha: 0x80 becomes
                // 0xff808080.
                const juce::uint32 v = *data.getPixelPointer (x, y);
                row[x] = 0xff000000u | (v << 16) | (v << 8) | v;
            }
            else
            {
                row[x] = data.getPixelColour (x, y).getARGB();
            }
        }
    }

    return pixels;
}

// Works on the texture that the caller has bound. An empty image still gets 1 x 1 storage, but no
// pixels are written to it.
void OpenGLTextureEx::upload (GLenum target, const juce::Image& image)
{
    const auto pixels = toBottomUpARGB (image);
    const auto w = image.getWidth(), h = image.getHeight();
    width = nextPowerOfTwo (w);
    height = nextPowerOfTwo (h);

    // Little-endian ARGB words are B, G, R, A bytes.
    if (w == width && h == height)
    {
        glTexImage2D (target, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        discardErrors();
        return;
    }

    // Storage is allocated first and the image is then written at the top. A 300 x 200 image gets
    // a 512 x 256 texture and starts at row 256 - 200 = 56; the rest stays undefined.
    glTexImage2D (target, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    discardErrors();

    if (! pixels.empty())
        glTexSubImage2D (target, 0, 0, height - h, w, h, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());

    discardErrors();
}

void OpenGLTextureEx::loadCubeMapFace (const juce::Image& image, int face)
{
    discardErrors();
    owner = juce::OpenGLContext::getCurrentContext();

    if (textureID == 0)
        glGenTextures (1, &textureID);

    glBindTexture (GL_TEXTURE_CUBE_MAP, textureID);
    glTexParameteri (GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri (GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri (GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri (GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri (GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    // Rows are packed without gaps. Under an inherited alignment of 8, GL would skip four bytes
    // after each row of odd width.
    glPixelStorei (GL_UNPACK_ALIGNMENT, 1);
    discardErrors();

    upload ((GLenum) (GL_TEXTURE_CUBE_MAP_POSITIVE_X + (GLenum) juce::jlimit (0, 5, face)), image);
}

void OpenGLTextureEx::loadImage (const juce::Image& image)
{
    discardErrors();
    owner = juce::OpenGLContext::getCurrentContext();

    if (textureID == 0)
    {
        glGenTextures (1, &textureID);
        glBindTexture (GL_TEXTURE_2D, textureID);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    else
    {
        glBindTexture (GL_TEXTURE_2D, textureID);
    }

    glPixelStorei (GL_UNPACK_ALIGNMENT, 1);
    discardErrors();

    upload (GL_TEXTURE_2D, image);

    if (glGenerateMipmap != nullptr)
        glGenerateMipmap (GL_TEXTURE_2D);

    // This filter samples the mipmap levels, so it is set once they have been built from the new
    // image.
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    discardErrors();
}

void OpenGLTextureEx::bindCubeMap() const noexcept
{
    glBindTexture (GL_TEXTURE_CUBE_MAP, textureID);
}

void OpenGLTextureEx::bind() const noexcept
{
    glBindTexture (GL_TEXTURE_2D, textureID);
}

void OpenGLTextureEx::unbind() const noexcept
{
    glBindTexture (GL_TEXTURE_2D, 0);
}

void OpenGLTextureEx::release() noexcept
{
    // In a foreign context the same number could name another texture, so the ID is kept and
    // nothing is deleted.
    if (textureID == 0 || owner == nullptr || juce::OpenGLContext::getCurrentContext() != owner)
        return;

    discardErrors();
    glDeleteTextures (1, &textureID);
    discardErrors();
    textureID = 0;
    width = height = 0;
}

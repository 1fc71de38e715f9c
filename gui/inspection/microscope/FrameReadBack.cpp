#include "FrameReadBack.h"

#include <vector>

namespace FrameReadBack
{
juce::Image read (int width, int height)
{
    using namespace juce::gl;

    if (width <= 0 || height <= 0)
        return {};

    std::vector<juce::uint8> rgba ((size_t) width * (size_t) height * 4);
    glPixelStorei (GL_PACK_ALIGNMENT, 1);
    glReadPixels (0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());

    juce::Image image (juce::Image::RGB, width, height, false, juce::SoftwareImageType());
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    // GL's first row is the bottom one.
    for (int y = 0; y < height; ++y)
    {
        const auto* row = rgba.data() + (size_t) (height - 1 - y) * (size_t) width * 4;

        for (int x = 0; x < width; ++x, row += 4)
            pixels.setPixelColour (x, y, juce::Colour (row[0], row[1], row[2]));
    }

    return image;
}

juce::Image read (const juce::OpenGLContext& context)
{
    using namespace juce::gl;

    if (context.getTargetComponent() == nullptr)
        return {};

    // The area the frame was drawn at: the view's size at the rendering scale leaves out a
    // transform above the view, which the viewport holds.
    GLint viewport[4] = {};
    glGetIntegerv (GL_VIEWPORT, viewport);
    return read ((int) viewport[2], (int) viewport[3]);
}
} // namespace FrameReadBack

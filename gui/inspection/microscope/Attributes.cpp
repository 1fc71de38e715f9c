/*
 * Looks up each input's location once at construction, then replays that list to switch the inputs
 * on for a draw and off again afterwards. The derived types only supply a table of names, float
 * counts and byte offsets with the matching stride.
 */
#include "Attributes.h"

#include <cstring>

using namespace juce::gl;

Attributes::Attributes (const juce::OpenGLShaderProgram& program, std::initializer_list<Input> inputs, int strideBytes)
    : stride (strideBytes)
{
    // Only the name's pointer is kept, so the text must outlive the object, as string literals do.
    // An input the program lacks stays in the list with location -1.
    for (const auto& input : inputs)
        handles.push_back ({ input, glGetAttribLocation (program.getProgramID(), input.name) });
}

void Attributes::enable() const noexcept
{
    for (const auto& handle : handles)
    {
        if (handle.location < 0)
            continue;

        const auto location = (GLuint) handle.location;
        // With a buffer bound, GL reads the last argument as a byte offset into it, not as an
        // address.
        glVertexAttribPointer (location, handle.input.floats, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*> ((size_t) handle.input.offsetBytes));
        glEnableVertexAttribArray (location);
    }
}

void Attributes::disable() const noexcept
{
    for (const auto& handle : handles)
        if (handle.location >= 0)
            glDisableVertexAttribArray ((GLuint) handle.location);
}

GLint Attributes::locationOf (const char* name) const noexcept
{
    for (const auto& handle : handles)
        if (std::strcmp (handle.input.name, name) == 0)
            return handle.location;

    return -1;
}

StandardAttributes::StandardAttributes (const juce::OpenGLShaderProgram& program)
    : Attributes (program, { { "aPosition", 3, 0 }, { "aNormal", 3, 12 } }, 24)
{
}

TextureAttributes::TextureAttributes (const juce::OpenGLShaderProgram& program)
    : Attributes (program, { { "aPosition", 3, 0 }, { "aNormal", 3, 12 }, { "aUV", 2, 24 } }, 32)
{
}

// Three position floats take 12 bytes, so the four disc values start at 12 and end at 28, the
// stride.
CoarseModelAttributes::CoarseModelAttributes (const juce::OpenGLShaderProgram& program)
    : Attributes (program, { { "aPosition", 3, 0 }, { "aDiscEDV", 4, 12 } }, 28)
{
}

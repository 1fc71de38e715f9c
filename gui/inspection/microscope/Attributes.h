#pragma once

#include <juce_opengl/juce_opengl.h>

#include <vector>

/** Connects a mesh's interleaved float vertices to a linked program's vertex inputs.

    Each input the program reports gets a handle; one it lacks (for example removed by the
    compiler because nothing reads it) is skipped by enable and disable. Built and used on the
    GL thread, with the vertex buffer bound when enable is called.
*/
class Attributes
{
public:
    virtual ~Attributes() = default;

    /** Points every held input at its floats in the bound vertex buffer and enables it. */
    void enable() const noexcept;
    void disable() const noexcept;

    /** The bytes of one vertex. */
    int getStride() const noexcept { return stride; }

    /** The input's GL location, or -1 when the program lacks it. */
    GLint locationOf (const char* name) const noexcept;

protected:
    struct Input
    {
        const char* name;
        int floats;
        int offsetBytes;
    };

    Attributes (const juce::OpenGLShaderProgram&, std::initializer_list<Input> inputs, int strideBytes);

private:
    struct Handle
    {
        Input input;
        GLint location;
    };

    std::vector<Handle> handles;
    int stride;
};

/** Position and normal, 24 bytes a vertex: the groove strip, disc body, spindle and box. */
struct StandardAttributes : Attributes
{
    explicit StandardAttributes (const juce::OpenGLShaderProgram&);
};

/** Position, normal and texture coordinates, 32 bytes a vertex: the label. */
struct TextureAttributes : Attributes
{
    explicit TextureAttributes (const juce::OpenGLShaderProgram&);
};

/** Position and the four disc values (excursion, width, velocity, land), 28 bytes a vertex:
    the disc model.
*/
struct CoarseModelAttributes : Attributes
{
    explicit CoarseModelAttributes (const juce::OpenGLShaderProgram&);
};

#pragma once

#include <juce_opengl/juce_opengl.h>

/** Every uniform name that the microscope's four programs use. */
enum class UniformName
{
    projectionMatrix,
    viewMatrix,
    modelMatrix,
    normalMatrix,
    cameraPos,
    lightPos,
    lightPos2,
    lightPos3,
    lightPos4,
    flatShading,
    normalsMode,
    resolution,
    isGroove,
    materialAmbientColour,
    materialDiffuseColour,
    materialSpecularColour,
    materialShininess,
    materialReflectivity,
    materialTex,
    reflectivityTex,
    // Four per light; lights 1 to 3 carry the suffixes 2, 3 and 4.
    lightAmbientColour,
    lightDiffuseColour,
    lightSpecularColour,
    lightMaxDistance,
    lightAmbientColour2,
    lightDiffuseColour2,
    lightSpecularColour2,
    lightMaxDistance2,
    lightAmbientColour3,
    lightDiffuseColour3,
    lightSpecularColour3,
    lightMaxDistance3,
    lightAmbientColour4,
    lightDiffuseColour4,
    lightSpecularColour4,
    lightMaxDistance4,
    lightRimColour,
    lightRimThres,
    lightRimAmount,
    coarseViewMode,
    coldColour,
    normalColour,
    hotColour,
    coldHotThesholds,
    count
};

/** The name as the shaders spell it. */
const char* getUniformText (UniformName) noexcept;

/** The light's uniforms: field 0 ambient, 1 diffuse, 2 specular colour, 3 maximum distance. */
UniformName lightUniform (int light, int field) noexcept;

/** The lightPos uniform of light 0 to 3. */
UniformName lightPositionUniform (int light) noexcept;

/** A record of one linked program's uniforms: one optional handle per name of its list.

    A name that the program does not report (not declared, or removed by the compiler because
    nothing reads it) has no handle, and setting it does nothing: the shader keeps GL's default
    0. Built and used on the GL thread with the program's context current; setting requires the
    program to be in use.
*/
class UniformSet
{
public:
    UniformSet (const juce::OpenGLShaderProgram&, const UniformName* names, int count) noexcept;
    virtual ~UniformSet() = default;

    /** How many names the record holds, with or without a handle. */
    int size() const noexcept { return nameCount; }
    UniformName getName (int index) const noexcept { return names[index]; }

    /** True when the name is in the record and the program reports it. */
    bool has (UniformName) const noexcept;

    void set (UniformName, GLint) const noexcept;
    void set (UniformName, GLfloat) const noexcept;
    void set (UniformName, GLfloat, GLfloat) const noexcept;
    void set (UniformName, GLfloat, GLfloat, GLfloat) const noexcept;
    void set (UniformName, GLfloat, GLfloat, GLfloat, GLfloat) const noexcept;
    void set (UniformName, juce::Vector3D<float>) const noexcept;

    /** A 4 x 4 matrix as stored, not transposed. */
    void set (UniformName, const juce::Matrix3D<float>&) const noexcept;

private:
    GLint locationOf (UniformName) const noexcept;

    const UniformName* names;
    int nameCount;
    GLint locations[(size_t) UniformName::count];
};

/** The groove program's record (groove strip, disc body, spindle): 36 names. */
struct GrooveUniforms : UniformSet
{
    explicit GrooveUniforms (const juce::OpenGLShaderProgram&) noexcept;
};

/** The background program's record (the room box): 32 names. */
struct BackgroundUniforms : UniformSet
{
    explicit BackgroundUniforms (const juce::OpenGLShaderProgram&) noexcept;
};

/** The texture program's record (the label): 32 names. */
struct TextureUniforms : UniformSet
{
    explicit TextureUniforms (const juce::OpenGLShaderProgram&) noexcept;
};

/** The coarse-model program's record (the disc heat map): 9 names. */
struct CoarseModelUniforms : UniformSet
{
    explicit CoarseModelUniforms (const juce::OpenGLShaderProgram&) noexcept;
};

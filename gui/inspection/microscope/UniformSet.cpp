/*
 * Maps uniform names to the locations a linked program reports, so that callers set uniforms by
 * enumerator instead of by string. Each of the four derived records passes its own name list to
 * UniformSet, whose constructor looks every listed name up once and stores the location under the
 * enumerator's value. The setters then go through locationOf and skip a name without a location.
 * glUniform calls act on the program in use, so the record's own program must be in use when they
 * run.
 */
#include "UniformSet.h"

#include <algorithm>
#include <iterator>

using namespace juce::gl;

namespace
{
using U = UniformName;

// Indexed by the enumerator's value, so the order must match UniformName exactly. The strings must
// match the shader source letter for letter, including "coldHotThesholds"; a changed spelling
// gives location -1 and the setters skip it without a message.
constexpr const char* texts[] = {
    "projectionMatrix",
    "viewMatrix",
    "modelMatrix",
    "normalMatrix",
    "cameraPos",
    "lightPos",
    "lightPos2",
    "lightPos3",
    "lightPos4",
    "flatShading",
    "normalsMode",
    "resolution",
    "isGroove",
    "materialAmbientColour",
    "materialDiffuseColour",
    "materialSpecularColour",
    "materialShininess",
    "materialReflectivity",
    "materialTex",
    "reflectivityTex",
    "lightAmbientColour",
    "lightDiffuseColour",
    "lightSpecularColour",
    "lightMaxDistance",
    "lightAmbientColour2",
    "lightDiffuseColour2",
    "lightSpecularColour2",
    "lightMaxDistance2",
    "lightAmbientColour3",
    "lightDiffuseColour3",
    "lightSpecularColour3",
    "lightMaxDistance3",
    "lightAmbientColour4",
    "lightDiffuseColour4",
    "lightSpecularColour4",
    "lightMaxDistance4",
    "lightRimColour",
    "lightRimThres",
    "lightRimAmount",
    "coarseViewMode",
    "coldColour",
    "normalColour",
    "hotColour",
    "coldHotThesholds",
};

// Catches an entry missing from either side, but not two entries in the wrong order.
static_assert (std::size (texts) == (size_t) UniformName::count);

// A name left out of a list is never looked up, so setting it does nothing even if the shader
// declares it. A new uniform therefore needs an enumerator, its text and an entry in the list of
// each program that uses it. The order within a list affects only getName.
constexpr UniformName grooveNames[] = {
    U::projectionMatrix,
    U::viewMatrix,
    U::modelMatrix,
    U::normalMatrix,
    U::cameraPos,
    U::lightPos,
    U::lightPos2,
    U::lightPos3,
    U::lightPos4,
    U::flatShading,
    U::resolution,
    U::isGroove,
    U::materialAmbientColour,
    U::materialDiffuseColour,
    U::materialSpecularColour,
    U::materialShininess,
    U::materialReflectivity,
    U::lightAmbientColour,
    U::lightDiffuseColour,
    U::lightSpecularColour,
    U::lightMaxDistance,
    U::lightAmbientColour2,
    U::lightDiffuseColour2,
    U::lightSpecularColour2,
    U::lightMaxDistance2,
    U::lightAmbientColour3,
    U::lightDiffuseColour3,
    U::lightSpecularColour3,
    U::lightMaxDistance3,
    U::lightAmbientColour4,
    U::lightDiffuseColour4,
    U::lightSpecularColour4,
    U::lightMaxDistance4,
    U::lightRimColour,
    U::lightRimThres,
    U::lightRimAmount,
};

// The only list with reflectivityTex, the second texture beside materialTex.
constexpr UniformName backgroundNames[] = {
    U::projectionMatrix,
    U::viewMatrix,
    U::modelMatrix,
    U::normalMatrix,
    U::cameraPos,
    U::lightPos,
    U::lightPos2,
    U::lightPos3,
    U::lightPos4,
    U::resolution,
    U::materialAmbientColour,
    U::materialDiffuseColour,
    U::materialSpecularColour,
    U::materialShininess,
    U::materialTex,
    U::reflectivityTex,
    U::lightAmbientColour,
    U::lightDiffuseColour,
    U::lightSpecularColour,
    U::lightMaxDistance,
    U::lightAmbientColour2,
    U::lightDiffuseColour2,
    U::lightSpecularColour2,
    U::lightMaxDistance2,
    U::lightAmbientColour3,
    U::lightDiffuseColour3,
    U::lightSpecularColour3,
    U::lightMaxDistance3,
    U::lightAmbientColour4,
    U::lightDiffuseColour4,
    U::lightSpecularColour4,
    U::lightMaxDistance4,
};

// Alone in having normalsMode. It leaves out cameraPos, so a camera position set on this record is
// ignored.
constexpr UniformName textureNames[] = {
    U::projectionMatrix,
    U::viewMatrix,
    U::modelMatrix,
    U::normalMatrix,
    U::lightPos,
    U::lightPos2,
    U::lightPos3,
    U::lightPos4,
    U::flatShading,
    U::normalsMode,
    U::resolution,
    U::materialAmbientColour,
    U::materialDiffuseColour,
    U::materialSpecularColour,
    U::materialShininess,
    U::materialTex,
    U::lightAmbientColour,
    U::lightDiffuseColour,
    U::lightSpecularColour,
    U::lightMaxDistance,
    U::lightAmbientColour2,
    U::lightDiffuseColour2,
    U::lightSpecularColour2,
    U::lightMaxDistance2,
    U::lightAmbientColour3,
    U::lightDiffuseColour3,
    U::lightSpecularColour3,
    U::lightMaxDistance3,
    U::lightAmbientColour4,
    U::lightDiffuseColour4,
    U::lightSpecularColour4,
    U::lightMaxDistance4,
};

// Holds no light or material names, so lighting values set on this record have no effect.
constexpr UniformName coarseNames[] = {
    U::projectionMatrix,
    U::viewMatrix,
    U::modelMatrix,
    U::resolution,
    U::coarseViewMode,
    U::coldColour,
    U::normalColour,
    U::hotColour,
    U::coldHotThesholds,
};

// Takes the array by reference, so its length is deduced and the count passed to UniformSet can't
// drift from the list.
template <size_t size>
constexpr int countOf (const UniformName (&)[size]) noexcept
{
    return (int) size;
}
} // namespace

const char* getUniformText (UniformName name) noexcept
{
    // The value count, or one cast from outside the range, gives an empty text instead of a read
    // past the table.
    const auto index = (size_t) name;
    return index < std::size (texts) ? texts[index] : "";
}

// Relies on the four fields of each light standing together in the enum, light after light. Light
// 2, field 3 is lightAmbientColour + 4 * 2 + 3, which is lightMaxDistance3. Arguments outside 0 to
// 3 are clamped to the nearest valid one.
UniformName lightUniform (int light, int field) noexcept
{
    return (UniformName) ((int) UniformName::lightAmbientColour + 4 * juce::jlimit (0, 3, light) + juce::jlimit (0, 3, field));
}

// Needs lightPos to lightPos4 to stay adjacent in the enum: light 3 gives lightPos4. Other indices
// are clamped.
UniformName lightPositionUniform (int light) noexcept
{
    return (UniformName) ((int) UniformName::lightPos + juce::jlimit (0, 3, light));
}

// Keeps the pointer to the names, not a copy, so the list must outlive the record; the derived
// records pass constant arrays. The program must already be linked, since locations are assigned
// at linking and linking again can change them.
UniformSet::UniformSet (const juce::OpenGLShaderProgram& program, const UniformName* namesToUse, int count) noexcept
    : names (namesToUse)
    , nameCount (count)
{
    // -1 is also what GL returns for an unknown name, so unlisted and unreported names look the
    // same to locationOf. 0 would not do, as it is a valid location.
    std::fill (std::begin (locations), std::end (locations), -1);

    for (int i = 0; i < count; ++i)
        locations[(size_t) names[i]] = glGetUniformLocation (program.getProgramID(), getUniformText (names[i]));
}

GLint UniformSet::locationOf (UniformName name) const noexcept
{
    const auto index = (size_t) name;
    return index < std::size (locations) ? locations[index] : -1;
}

bool UniformSet::has (UniformName name) const noexcept
{
    return locationOf (name) >= 0;
}

// Also the overload for sampler uniforms, whose value is a texture unit number. The argument's
// type picks the GL call, so a float uniform needs 1.0f: a plain 1 would reach glUniform1i, which
// GL rejects for a float.
void UniformSet::set (UniformName name, GLint value) const noexcept
{
    if (const auto location = locationOf (name); location >= 0)
        glUniform1i (location, value);
}

void UniformSet::set (UniformName name, GLfloat value) const noexcept
{
    if (const auto location = locationOf (name); location >= 0)
        glUniform1f (location, value);
}

void UniformSet::set (UniformName name, GLfloat x, GLfloat y) const noexcept
{
    if (const auto location = locationOf (name); location >= 0)
        glUniform2f (location, x, y);
}

void UniformSet::set (UniformName name, GLfloat x, GLfloat y, GLfloat z) const noexcept
{
    if (const auto location = locationOf (name); location >= 0)
        glUniform3f (location, x, y, z);
}

void UniformSet::set (UniformName name, GLfloat x, GLfloat y, GLfloat z, GLfloat w) const noexcept
{
    if (const auto location = locationOf (name); location >= 0)
        glUniform4f (location, x, y, z, w);
}

void UniformSet::set (UniformName name, juce::Vector3D<float> v) const noexcept
{
    set (name, v.x, v.y, v.z);
}

// JUCE stores the 16 floats column by column, the layout GL expects, hence GL_FALSE for the
// transpose flag.
void UniformSet::set (UniformName name, const juce::Matrix3D<float>& matrix) const noexcept
{
    if (const auto location = locationOf (name); location >= 0)
        glUniformMatrix4fv (location, 1, GL_FALSE, matrix.mat);
}

GrooveUniforms::GrooveUniforms (const juce::OpenGLShaderProgram& program) noexcept
    : UniformSet (program, grooveNames, countOf (grooveNames))
{
}

BackgroundUniforms::BackgroundUniforms (const juce::OpenGLShaderProgram& program) noexcept
    : UniformSet (program, backgroundNames, countOf (backgroundNames))
{
}

TextureUniforms::TextureUniforms (const juce::OpenGLShaderProgram& program) noexcept
    : UniformSet (program, textureNames, countOf (textureNames))
{
}

CoarseModelUniforms::CoarseModelUniforms (const juce::OpenGLShaderProgram& program) noexcept
    : UniformSet (program, coarseNames, countOf (coarseNames))
{
}

#pragma once

#include "Attributes.h"
#include "UniformSet.h"

/** One of the microscope's four GL programs, built from its embedded shader text, with the
    attribute set and uniform record that belong to it.

    A shader text holds both shaders: the vertex shader after a line "#vertex___", the fragment
    shader after a line "#fragment___". Built, used and destroyed on the GL thread of the
    context it was built for.
*/
class MicroscopeProgram
{
public:
    enum class Kind
    {
        groove, // groove strip, disc body, spindle
        background, // the room box
        texture, // the label
        coarseModel // the disc heat map
    };

    /** The embedded shader text's resource name, e.g. "GrooveShader_shader". */
    static const char* getResourceName (Kind) noexcept;

    /** The embedded shader text; empty when the resource is missing. */
    static juce::String getShaderText (Kind);

    /** Compiles both sections of the kind's text and links them; nullptr when a step fails,
        so that the caller keeps the program it had.
    */
    static std::unique_ptr<MicroscopeProgram> build (const juce::OpenGLContext&, Kind);
    static std::unique_ptr<MicroscopeProgram> build (const juce::OpenGLContext&, Kind, const juce::String& shaderText);

    /** The lines between a "#vertex___" line and the next "#fragment___" line (or the end),
        each followed by "\n"; the marker lines themselves are left out. A line keeps a "\r"
        it ends with.
    */
    static juce::String extractVertexShader (const juce::String& text);

    /** The same for the lines after "#fragment___". */
    static juce::String extractFragmentShader (const juce::String& text);

    Kind getKind() const noexcept { return kind; }
    void use() const noexcept { program->use(); }

    const juce::OpenGLShaderProgram& getProgram() const noexcept { return *program; }
    const Attributes& getAttributes() const noexcept { return *attributes; }
    const UniformSet& getUniforms() const noexcept { return *uniforms; }

private:
    MicroscopeProgram (std::unique_ptr<juce::OpenGLShaderProgram>, Kind);

    Kind kind;
    std::unique_ptr<juce::OpenGLShaderProgram> program;
    std::unique_ptr<Attributes> attributes;
    std::unique_ptr<UniformSet> uniforms;
};

/*
 * Builds a ready-to-use shader program for one kind of microscope drawing. An embedded text holds
 * both shader stages, which are cut apart at marker lines, compiled and linked. Only a program
 * that links is wrapped, together with the attribute and uniform sets that suit its kind;
 * otherwise build returns null, which callers have to check. One build overload takes the shader
 * text directly and skips the resource lookup.
 */
#include "MicroscopeProgram.h"

#include "BinaryData.h"

namespace
{
constexpr auto vertexMarker = "#vertex___";
constexpr auto fragmentMarker = "#fragment___";

// A marker counts anywhere in a line, even inside a shader comment, and its line is not copied.
// Text before the first start marker is dropped, the two sections may come in either order, and
// repeated ones are joined. Without a start marker the result is empty.
juce::String extractSection (const juce::String& text, const char* startMarker, const char* stopMarker)
{
    // Lines are split at every LF: quotes have no meaning here (a "\r" stays on its line).
    juce::StringArray lines;
    lines.addTokens (text, "\n", "");

    juce::String section;
    auto copying = false;

    for (const auto& line : lines)
    {
        if (line.contains (startMarker))
            copying = true;
        else if (line.contains (stopMarker))
            copying = false;
        else if (copying)
            section << line << "\n";
    }

    return section;
}
} // namespace

const char* MicroscopeProgram::getResourceName (Kind kind) noexcept
{
    // These names must match the identifiers in BinaryData. Leaving out a default case lets
    // compilers warn when a new Kind has no name here.
    switch (kind)
    {
        case Kind::groove:
            return "GrooveShader_shader";
        case Kind::background:
            return "BackgroundShader_shader";
        case Kind::texture:
            return "StickerShader_shader";
        case Kind::coarseModel:
            return "CoarseShader_shader";
    }

    return "";
}

juce::String MicroscopeProgram::getShaderText (Kind kind)
{
    int size = 0;

    // The size bounds the read, so the data needs no terminating zero. A missing or empty resource
    // gives an empty text.
    if (const auto* data = BinaryData::getNamedResource (getResourceName (kind), size); data != nullptr && size > 0)
        return juce::String::fromUTF8 (data, size);

    return {};
}

juce::String MicroscopeProgram::extractVertexShader (const juce::String& text)
{
    return extractSection (text, vertexMarker, fragmentMarker);
}

juce::String MicroscopeProgram::extractFragmentShader (const juce::String& text)
{
    return extractSection (text, fragmentMarker, vertexMarker);
}

std::unique_ptr<MicroscopeProgram> MicroscopeProgram::build (const juce::OpenGLContext& context, Kind kind)
{
    return build (context, kind, getShaderText (kind));
}

std::unique_ptr<MicroscopeProgram> MicroscopeProgram::build (const juce::OpenGLContext& context, Kind kind, const juce::String& shaderText)
{
    auto program = std::make_unique<juce::OpenGLShaderProgram> (context);

    // Evaluation stops at the first failure, so linking is tried only after both stages compile.
    // On failure the unique_ptr releases the unfinished program.
    if (! program->addVertexShader (extractVertexShader (shaderText))
        || ! program->addFragmentShader (extractFragmentShader (shaderText))
        || ! program->link())
        return nullptr;

    return std::unique_ptr<MicroscopeProgram> (new MicroscopeProgram (std::move (program), kind));
}

MicroscopeProgram::MicroscopeProgram (std::unique_ptr<juce::OpenGLShaderProgram> linked, Kind programKind)
    : kind (programKind)
    , program (std::move (linked))
{
    // The sets are made from the member, because the parameter is null after the move. A new Kind
    // needs a case here too, or its attributes and uniforms are not created.
    switch (kind)
    {
        case Kind::groove:
            attributes = std::make_unique<StandardAttributes> (*program);
            uniforms = std::make_unique<GrooveUniforms> (*program);
            break;
        case Kind::background:
            attributes = std::make_unique<StandardAttributes> (*program);
            uniforms = std::make_unique<BackgroundUniforms> (*program);
            break;
        case Kind::texture:
            attributes = std::make_unique<TextureAttributes> (*program);
            uniforms = std::make_unique<TextureUniforms> (*program);
            break;
        case Kind::coarseModel:
            attributes = std::make_unique<CoarseModelAttributes> (*program);
            uniforms = std::make_unique<CoarseModelUniforms> (*program);
            break;
    }
}

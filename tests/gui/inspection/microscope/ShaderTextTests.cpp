/*
 * Checks how one shader text is split into its vertex and fragment sections, first on small
 * strings and then on the embedded texts of four program kinds. A section runs from the line after
 * its marker to the other marker or the end of the text.
 */
#include <gtest/gtest.h>

#include "gui/inspection/microscope/MicroscopeProgram.h"

using Kind = MicroscopeProgram::Kind;

TEST (ShaderText, SectionsAreSplitAtTheirMarkerLines)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* vertex;
        const char* fragment;
    };

    // Text before the first marker is dropped, and each copied line gets a line feed. So "f1"
    // becomes "f1\n", while "f1\n" splits into "f1" and an empty line and becomes "f1\n\n".
    const Case cases[] = {
        { "LF", "head\n#vertex___\nv1\nv2\n#fragment___\nf1", "v1\nv2\n", "f1\n" },
        { "CR LF keeps the CR", "#vertex___\r\nv1\r\n#fragment___\r\nf1\r", "v1\r\n", "f1\r\n" },
        { "a final line end adds an empty line", "#vertex___\nv1\n#fragment___\nf1\n", "v1\n", "f1\n\n" },
        { "fragment first", "#fragment___\nf1\n#vertex___\nv1", "v1\n", "f1\n" },
        { "markers inside longer lines", "// #vertex___ here\nv1\n  #fragment___ //\nf1", "v1\n", "f1\n" },
        { "no markers", "v1\nf1", "", "" },
        { "a quote does not join lines", "#vertex___\nv1 'x\n#fragment___\nf1 y'", "v1 'x\n", "f1 y'\n" },
        { "empty", "", "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (MicroscopeProgram::extractVertexShader (c.text), juce::String (c.vertex));
        EXPECT_EQ (MicroscopeProgram::extractFragmentShader (c.text), juce::String (c.fragment));
    }
}

TEST (ShaderText, EmbeddedTextsHoldBothSectionsForGlsl330)
{
    for (const auto kind : { Kind::groove, Kind::background, Kind::texture, Kind::coarseModel })
    {
        SCOPED_TRACE (MicroscopeProgram::getResourceName (kind));
        const auto text = MicroscopeProgram::getShaderText (kind);
        // Fatal, so the section checks below never run on an empty text.
        ASSERT_TRUE (text.isNotEmpty());

        for (const auto& section : { MicroscopeProgram::extractVertexShader (text), MicroscopeProgram::extractFragmentShader (text) })
        {
            // GLSL allows only white space and comments before #version; this is stricter and
            // wants it directly after the marker line.
            EXPECT_TRUE (section.startsWith ("#version 330")) << section.substring (0, 40);
            EXPECT_TRUE (section.contains ("void main()"));
            EXPECT_FALSE (section.contains ("___")) << "a marker line was copied";
        }
    }
}

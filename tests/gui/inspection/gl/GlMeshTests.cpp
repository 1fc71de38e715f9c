#include <gtest/gtest.h>

#include "GlHarness.h"
#include "gui/inspection/microscope/GlMesh.h"
#include "gui/inspection/microscope/MeshBuilder.h"
#include "gui/inspection/microscope/MicroscopeProgram.h"

using namespace juce::gl;
using U = UniformName;

namespace
{
constexpr int viewSize = 64;

/** A quad of two triangles over the middle of the view, facing the camera, flat-shaded. */
void fillQuad (MeshBuffer<MeshVertex>& mesh, float halfSize)
{
    mesh.clear();

    for (const auto& [x, y] : { std::pair { -1.0f, -1.0f }, { 1.0f, -1.0f }, { 1.0f, 1.0f }, { -1.0f, 1.0f } })
        mesh.vertices.push_back ({ x * halfSize, y * halfSize, -0.5f, 0.0f, 0.0f, 1.0f });

    mesh.indices = { 0, 1, 2, 0, 2, 3 };
}

/** Draws the mesh with an identity camera into a cleared target; true when the centre shows it. */
bool drawShowsCentre (GlMesh<MeshVertex>& mesh, const MicroscopeProgram& program, OffscreenTarget& target)
{
    target.clear (juce::Colours::black);
    mesh.draw (program.getAttributes());
    return target.pixelAt (viewSize / 2, viewSize / 2).getRed() > 100;
}
} // namespace

TEST (GlMeshOnAContext, UploadsEachPublishedMeshOnceAndDrawsItsOwnCount)
{
    GlHarness harness;

    harness.run ([&]
                 {
                     OffscreenTarget target (viewSize, viewSize);
                     const auto program = MicroscopeProgram::build (harness.getContext(), MicroscopeProgram::Kind::groove);
                     ASSERT_NE (program, nullptr);
                     program->use();
                     const auto& uniforms = program->getUniforms();

                     for (const auto name : { U::projectionMatrix, U::viewMatrix, U::modelMatrix, U::normalMatrix })
                         uniforms.set (name, juce::Matrix3D<float>());

                     uniforms.set (U::resolution, (float) viewSize, (float) viewSize);
                     uniforms.set (U::flatShading, 1);

                     GlMesh<MeshVertex> mesh;

                     // Nothing built: nothing to upload or draw.
                     EXPECT_FALSE (mesh.upload());
                     EXPECT_FALSE (drawShowsCentre (mesh, *program, target));

                     // Two builds before a draw: the newer is drawn, and a second draw uploads nothing.
                     fillQuad (mesh.getWriter(), 0.01f); // an older, smaller triangle
                     mesh.getWriter().indices.resize (3);
                     mesh.publish();
                     fillQuad (mesh.getWriter(), 0.5f);
                     mesh.publish();
                     EXPECT_TRUE (mesh.upload());
                     EXPECT_EQ (mesh.getIndexCount(), 6);
                     EXPECT_FALSE (mesh.upload());
                     EXPECT_TRUE (drawShowsCentre (mesh, *program, target));

                     // A build that is not yet published changes nothing the draw uses, however
                     // many indices it holds.
                     MeshBuilder::buildBox (mesh.getWriter());
                     mesh.getWriter().indices.resize (3000, 0);
                     EXPECT_TRUE (drawShowsCentre (mesh, *program, target));
                     EXPECT_EQ (mesh.getIndexCount(), 6);

                     // An empty mesh published: nothing is drawn any more.
                     mesh.getWriter().clear();
                     mesh.publish();
                     EXPECT_FALSE (drawShowsCentre (mesh, *program, target));
                     EXPECT_EQ (mesh.getIndexCount(), 0);

                     EXPECT_EQ (takeGlError(), (GLenum) GL_NO_ERROR); });
}

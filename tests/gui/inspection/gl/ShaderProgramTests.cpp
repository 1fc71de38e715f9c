/*
 * Checks the four microscope shader programs by drawing a quad over an offscreen view and
 * comparing pixels with values worked out by hand. Each test builds a program, puts it in use,
 * sets an identity camera plus the lights, materials or textures it needs, draws, and reads pixels
 * back. The order matters, because uniforms are written to the program in use. With the identity
 * camera, positions in the quad are clip-space positions, which keeps distances to the lights
 * simple. Other tests cover failed builds, uniform lookups and non-finite results. All share one
 * GL context, so each test releases its own textures.
 */
#include <gtest/gtest.h>

#include "GlHarness.h"
#include "gui/inspection/microscope/MicroscopeLighting.h"
#include "gui/inspection/microscope/MicroscopeProgram.h"
#include "gui/inspection/microscope/OpenGLTextureEx.h"

#include <cmath>

using namespace juce::gl;
using Kind = MicroscopeProgram::Kind;
using U = UniformName;

namespace
{
constexpr int shaderViewSize = 256; // large enough that a corner pixel lies where the vignette is flat
constexpr int centre = shaderViewSize / 2;

/** One GL context for the whole suite: opening a window per test costs more than the tests. */
class ShaderPrograms : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { harness = new GlHarness(); }
    static void TearDownTestSuite()
    {
        delete harness;
        harness = nullptr;
    }

    // Compiles and links in the shared context, so it has to be called from inside harness->run. A
    // failed build gives null, which is why callers assert on the result before using it.
    static std::unique_ptr<MicroscopeProgram> build (Kind kind)
    {
        return MicroscopeProgram::build (harness->getContext(), kind);
    }

    static GlHarness* harness;
};

GlHarness* ShaderPrograms::harness = nullptr;

/** A quad over the whole view at z = -0.5, each vertex its position followed by the floats that
    `extra` gives for its corner (x, y in -1..1).
*/
std::vector<float> quad (std::function<std::vector<float> (float, float)> extra)
{
    std::vector<float> vertices;

    // The corners run counter-clockwise from the bottom left, which GL takes as front-facing by
    // default.
    for (const auto& [x, y] : { std::pair { -1.0f, -1.0f }, { 1.0f, -1.0f }, { 1.0f, 1.0f }, { -1.0f, 1.0f } })
    {
        vertices.insert (vertices.end(), { x, y, -0.5f });
        // `extra` must return the same number of floats for each corner, as the vertices are
        // packed with one stride: 3 + 3 for position and normal, 3 + 5 with a texture coordinate,
        // 3 + 4 for the coarse model.
        const auto more = extra (x, y);
        vertices.insert (vertices.end(), more.begin(), more.end());
    }

    return vertices;
}

// Serves the groove, background and texture kinds. The coarse model takes four disc values in
// place of a normal, so its tests call quad directly. `normal` needs three elements, since they
// are read by index.
std::vector<float> quadFacing (Kind kind, std::vector<float> normal = { 0.0f, 0.0f, 1.0f })
{
    return quad ([=] (float x, float y)
                 {
                     // Maps -1..1 to 0..1, so u runs from 0 at the left edge to 1 at the right,
                     // and v from 0 at the bottom to 1 at the top.
                     if (kind == Kind::texture)
                         return std::vector<float> { normal[0], normal[1], normal[2], 0.5f * (x + 1.0f), 0.5f * (y + 1.0f) };

                     return normal; });
}

/** Identity camera: view space is clip space, the quad fills the view. */
void setIdentityCamera (const UniformSet& uniforms)
{
    // A default-constructed Matrix3D is the identity.
    const juce::Matrix3D<float> identity;

    // Names that a program lacks are skipped by set, so the same helper serves all four kinds.
    for (const auto name : { U::projectionMatrix, U::viewMatrix, U::modelMatrix, U::normalMatrix })
        uniforms.set (name, identity);

    uniforms.set (U::resolution, (float) shaderViewSize, (float) shaderViewSize);
}

/** Light 0 alone: an ambient white light of full strength at the given view-space position;
    the other three dark.
*/
void setSingleAmbientLight (const UniformSet& uniforms, juce::Vector3D<float> position, float maxDistance)
{
    // The part numbers of lightUniform are 0 for ambient, 1 for diffuse, 2 for specular and 3 for
    // the maximum distance. All four lights are written, so nothing remains from an earlier setup
    // of the same program.
    for (int light = 0; light < 4; ++light)
    {
        const auto level = light == 0 ? 1.0f : 0.0f;
        uniforms.set (lightUniform (light, 0), level, level, level);
        uniforms.set (lightUniform (light, 1), 0.0f, 0.0f, 0.0f);
        uniforms.set (lightUniform (light, 2), 0.0f, 0.0f, 0.0f);
        // The dark lights get a distance of 1 and not 0, which keeps their ratio of maximum to
        // actual distance an ordinary number.
        uniforms.set (lightUniform (light, 3), light == 0 ? maxDistance : 1.0f);
        uniforms.set (lightPositionUniform (light), position);
    }

    // With a white ambient material the lit colour is the light's own strength, so a test can
    // predict it from the distances alone.
    uniforms.set (U::materialAmbientColour, 1.0f, 1.0f, 1.0f);
}

/** A cube map whose six faces are one colour, on texture unit `unit`. */
void bindPlainCubeMap (OpenGLTextureEx& texture, juce::Colour colour, int unit)
{
    juce::Image face (juce::Image::RGB, 4, 4, true, juce::SoftwareImageType());
    face.clear (face.getBounds(), colour);
    // The unit must be selected before loading and binding, as GL binds to the active unit. Unit 0
    // is made active again at the end, so later code can rely on it. The caller owns the texture
    // and must release it.
    glActiveTexture ((GLenum) GL_TEXTURE0 + (GLenum) unit);

    for (int i = 0; i < 6; ++i)
        texture.loadCubeMapFace (face, i);

    texture.bindCubeMap();
    glActiveTexture (GL_TEXTURE0);
}

::testing::AssertionResult near (juce::Colour actual, juce::Colour expected, int tolerance = 1)
{
    const auto close = [&] (juce::uint8 a, juce::uint8 b)
    { return std::abs ((int) a - (int) b) <= tolerance; };

    // A difference of 1 is allowed by default, enough for a driver that rounds a channel the other
    // way. Alpha is ignored.
    if (close (actual.getRed(), expected.getRed()) && close (actual.getGreen(), expected.getGreen()) && close (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "got (" << (int) actual.getRed() << ", " << (int) actual.getGreen() << ", " << (int) actual.getBlue()
                                         << "), expected (" << (int) expected.getRed() << ", " << (int) expected.getGreen() << ", " << (int) expected.getBlue() << ")";
}

juce::Colour grey (int level)
{
    return juce::Colour ((juce::uint8) level, (juce::uint8) level, (juce::uint8) level);
}

/** 255 x (value ^ (1 / 2.2)), the shaders' gamma. */
int gammaByte (double value)
{
    // Some values used below: 0.8 gives 230, 0.5 gives 186, 0.4 gives 168 and 1 gives 255.
    return (int) std::lround (255.0 * std::pow (value, 1.0 / 2.2));
}
} // namespace

TEST_F (ShaderPrograms, AllFourCompileLinkAndFindTheirUniforms)
{
    struct Case
    {
        Kind kind;
        int names;
        std::vector<U> lacking; // names the shader does not read, so the program lacks them
    };

    // The counts are those of the names on record, including ones the shader doesn't read: the
    // texture program records 32 names, of which materialDiffuseColour has no location. Adding or
    // removing a uniform means changing the count here.
    const Case cases[] = {
        { Kind::groove, 36, {} },
        { Kind::background, 32, {} },
        { Kind::texture, 32, { U::materialDiffuseColour } },
        { Kind::coarseModel, 9, {} },
    };

    harness->run ([&]
                  {
                      for (const auto& c : cases)
                      {
                          SCOPED_TRACE (MicroscopeProgram::getResourceName (c.kind));
                          const auto program = build (c.kind);
                          ASSERT_NE (program, nullptr);

                          const auto& uniforms = program->getUniforms();
                          EXPECT_EQ (uniforms.size(), c.names);

                          for (int i = 0; i < uniforms.size(); ++i)
                          {
                              const auto name = uniforms.getName (i);
                              const auto lacking = std::find (c.lacking.begin(), c.lacking.end(), name) != c.lacking.end();
                              // Works both ways: a name missing without being listed fails, and so
                              // does a listed name that the shader has begun to read.
                              EXPECT_EQ (uniforms.has (name), ! lacking) << getUniformText (name);
                          }

                          // Setting a lacking name, or one outside the record, is skipped.
                          program->use();
                          for (const auto name : c.lacking)
                              uniforms.set (name, 1.0f, 1.0f, 1.0f);
                          // Only the coarse program uses this name, so for the other three it
                          // stands for a name outside their record.
                          uniforms.set (U::coarseViewMode, 1);
                          EXPECT_EQ (takeGlError(), (GLenum) GL_NO_ERROR);

                          const auto attributeNames = c.kind == Kind::texture       ? std::vector<const char*> { "aPosition", "aNormal", "aUV" }
                                                      : c.kind == Kind::coarseModel ? std::vector<const char*> { "aPosition", "aDiscEDV" }
                                                                                    : std::vector<const char*> { "aPosition", "aNormal" };

                          // GL gives -1 for an attribute that the linked program doesn't have,
                          // including one that the linker removed as unused.
                          for (const auto* attribute : attributeNames)
                              EXPECT_GE (program->getAttributes().locationOf (attribute), 0) << attribute;
                      } });
}

TEST_F (ShaderPrograms, AFailedBuildGivesNothing)
{
    // The vertex section is the real one, so the only thing wrong is the undeclared name in the
    // fragment section. The build has to notice a fragment failure even though the vertex shader
    // compiles.
    const juce::String brokenFragment = "#vertex___\n"
                                        + MicroscopeProgram::extractVertexShader (MicroscopeProgram::getShaderText (Kind::coarseModel))
                                        + "#fragment___\n#version 330\nout vec4 c;\nvoid main() { c = undefinedName; }\n";

    harness->run ([&]
                  {
                      EXPECT_EQ (MicroscopeProgram::build (harness->getContext(), Kind::coarseModel, brokenFragment), nullptr);
                      EXPECT_EQ (MicroscopeProgram::build (harness->getContext(), Kind::coarseModel, "no sections at all"), nullptr);
                      // Reads away any error that the failed builds may have raised, which would
                      // otherwise show up in the next test's check, as the context is shared.
                      takeGlError(); });
}

TEST_F (ShaderPrograms, FlatShadingGammaAndVignetteAtCentreAndCorner)
{
    // Flat shading: front faces 0.8 grey, back faces (1.0, 0.5, 0.5); the background and
    // coarse programs show 0.8 grey through their own paths. Gamma 1/2.2, then the vignette
    // halves the corner; the coarse program darkens before its gamma instead.
    struct Case
    {
        const char* name;
        Kind kind;
        bool backFacing;
        juce::Colour centre, corner;
    };

    // Gamma turns 0.8 into 230 and the vignette halves that to 115. For back faces, (1.0, 0.5,
    // 0.5) becomes (255, 186, 186), and half of it, with 127.5 rounded up, (128, 93, 93).
    const auto front = grey (230), frontCorner = grey (115);
    const auto back = juce::Colour (255, 186, 186), backCorner = juce::Colour (128, 93, 93);

    // The coarse program halves before its gamma, so its corner is the gamma of 0.4, which is 168,
    // and not 115.
    const Case cases[] = {
        { "groove front", Kind::groove, false, front, frontCorner },
        { "groove back", Kind::groove, true, back, backCorner },
        { "label front", Kind::texture, false, front, frontCorner },
        { "label back", Kind::texture, true, back, backCorner },
        { "room box", Kind::background, false, front, frontCorner },
        { "disc model", Kind::coarseModel, false, front, grey (gammaByte (0.4)) },
    };

    harness->run ([&]
                  {
                      OffscreenTarget target (shaderViewSize, shaderViewSize);
                      // Declared outside the loop, so that the cube maps stay alive through the
                      // draws and can be released in one place after them.
                      OpenGLTextureEx room, dark;

                      for (const auto& c : cases)
                      {
                          SCOPED_TRACE (c.name);
                          const auto program = build (c.kind);
                          ASSERT_NE (program, nullptr);
                          program->use();
                          const auto& uniforms = program->getUniforms();
                          setIdentityCamera (uniforms);
                          std::vector<float> vertices;

                          switch (c.kind)
                          {
                              case Kind::groove:
                              case Kind::texture:
                                  uniforms.set (U::flatShading, 1);
                                  // Without rim light, the flat colour alone decides the pixel.
                                  uniforms.set (U::lightRimAmount, 0.0f);
                                  vertices = quadFacing (c.kind);
                                  break;
                              case Kind::background:
                                  // Lit at full strength by a far ambient light, the room shows
                                  // its own 0.8 grey, and mirrors nothing.
                                  setSingleAmbientLight (uniforms, { 0.0f, 0.0f, 99.5f }, 100.0f);
                                  // 0.8 is exactly 204 of 255, so storing the room colour in bytes
                                  // loses nothing. The light is 100 from the quad's middle, equal
                                  // to its maximum distance; at a corner the distance is about
                                  // 100.01, so the strength is the same to within rounding over
                                  // the whole view.
                                  bindPlainCubeMap (room, juce::Colour::fromFloatRGBA (0.8f, 0.8f, 0.8f, 1.0f), 0);
                                  bindPlainCubeMap (dark, juce::Colours::black, 1);
                                  uniforms.set (U::materialTex, 0);
                                  uniforms.set (U::reflectivityTex, 1);
                                  vertices = quadFacing (c.kind);
                                  break;
                              case Kind::coarseModel:
                                  uniforms.set (U::coarseViewMode, 0);
                                  // With thresholds 0, 0, 1, 1 the normal band covers 0 to 1, so
                                  // the value 0.5 drawn below takes the normal colour unblended.
                                  uniforms.set (U::coldHotThesholds, 0.0f, 0.0f, 1.0f, 1.0f);
                                  uniforms.set (U::normalColour, 0.8f, 0.8f, 0.8f);
                                  // Mode 0 reads the first of the four values, which is the 0.5;
                                  // the other three are not looked at.
                                  vertices = quad ([] (float, float)
                                                   { return std::vector<float> { 0.5f, 0.0f, 0.0f, 0.0f }; });
                                  break;
                          }

                          target.clear (juce::Colours::black);
                          drawQuad (program->getAttributes(), vertices, c.backFacing);

                          EXPECT_TRUE (near (target.pixelAt (centre, centre), c.centre)) << "centre";
                          EXPECT_TRUE (near (target.pixelAt (0, 0), c.corner)) << "corner";
                          // Checking two opposite corners shows that the vignette is centred on
                          // the view, which depends on the resolution uniform matching the target.
                          EXPECT_TRUE (near (target.pixelAt (shaderViewSize - 1, shaderViewSize - 1), c.corner)) << "opposite corner";
                      }

                      room.release();
                      dark.release();
                      EXPECT_EQ (takeGlError(), (GLenum) GL_NO_ERROR); });
}

TEST_F (ShaderPrograms, CoarseModelColoursTheChosenValueByItsBand)
{
    // Thresholds a..d = 0.2, 0.4, 0.6, 0.8; cold red, normal green, hot blue. A value on a
    // threshold belongs to the band above it.
    struct Case
    {
        float value;
        juce::Colour expected;
    };

    // Half way between two bands, both colours weigh 0.5, and gamma makes that 186. So 0.3, in the
    // middle of 0.2 to 0.4, is equal parts red and green, and 0.7 equal parts green and blue.
    // Beyond the outer thresholds the colour stays put, as with 5.0.
    const auto half = (juce::uint8) gammaByte (0.5);
    const Case cases[] = {
        { 0.1f, juce::Colour (255, 0, 0) },
        { 0.2f, juce::Colour (255, 0, 0) },
        { 0.3f, juce::Colour (half, half, 0) },
        { 0.4f, juce::Colour (0, 255, 0) },
        { 0.5f, juce::Colour (0, 255, 0) },
        { 0.7f, juce::Colour (0, half, half) },
        { 0.8f, juce::Colour (0, 0, 255) },
        { 5.0f, juce::Colour (0, 0, 255) },
    };

    harness->run ([&]
                  {
                      OffscreenTarget target (shaderViewSize, shaderViewSize);
                      const auto program = build (Kind::coarseModel);
                      ASSERT_NE (program, nullptr);
                      program->use();
                      const auto& uniforms = program->getUniforms();
                      setIdentityCamera (uniforms);
                      // The four thresholds have to rise in this order; the blends lie between the
                      // first two and the last two, the plain normal colour between the middle
                      // two.
                      uniforms.set (U::coldHotThesholds, 0.2f, 0.4f, 0.6f, 0.8f);
                      uniforms.set (U::coldColour, 1.0f, 0.0f, 0.0f);
                      uniforms.set (U::normalColour, 0.0f, 1.0f, 0.0f);
                      uniforms.set (U::hotColour, 0.0f, 0.0f, 1.0f);

                      // Modes 0, 1, 2 read excursion, width, velocity; any other mode the land.
                      for (const auto mode : { 0, 1, 2, 3, 7 })
                      {
                          for (const auto& c : cases)
                          {
                              SCOPED_TRACE ("mode " + juce::String (mode) + ", value " + juce::String (c.value));
                              uniforms.set (U::coarseViewMode, mode);
                              // Mode 7 has no value of its own and falls to slot 3, the same as
                              // mode 3.
                              const auto slot = juce::jmin (mode, 3);
                              const auto vertices = quad ([&] (float, float)
                                                          {
                                                              std::vector<float> values (4, 0.5f); // the others in the normal band
                                                              // The other three values stay at 0.5, which shows as
                                                              // pure green, so reading the wrong slot can't pass
                                                              // for the cold, hot or blended cases.
                                                              values[(size_t) slot] = c.value;
                                                              return values; });

                              target.clear (juce::Colours::black);
                              drawQuad (program->getAttributes(), vertices);
                              EXPECT_TRUE (near (target.pixelAt (centre, centre), c.expected));
                          }
                      } });
}

TEST_F (ShaderPrograms, LabelShowsItsTextureLit)
{
    harness->run ([&]
                  {
                      OffscreenTarget target (shaderViewSize, shaderViewSize);
                      const auto program = build (Kind::texture);
                      ASSERT_NE (program, nullptr);
                      program->use();
                      const auto& uniforms = program->getUniforms();
                      setIdentityCamera (uniforms);
                      setSingleAmbientLight (uniforms, { 0.0f, 0.0f, 99.5f }, 100.0f);

                      // Left half red, right half blue; u runs across the quad.
                      juce::Image art (juce::Image::RGB, 64, 64, true, juce::SoftwareImageType());
                      art.clear ({ 0, 0, 32, 64 }, juce::Colours::red);
                      art.clear ({ 32, 0, 32, 64 }, juce::Colours::blue);
                      OpenGLTextureEx label;
                      glActiveTexture (GL_TEXTURE0);
                      // The art is 64 x 64, a power of two, so it covers the whole texture and u
                      // from 0 to 1 spans exactly the two halves.
                      label.loadImage (art);
                      label.bind();
                      uniforms.set (U::materialTex, 0);

                      target.clear (juce::Colours::black);
                      drawQuad (program->getAttributes(), quadFacing (Kind::texture));

                      // Pixel 64 of 256 has u of about 0.25, which is column 16 of the art, and
                      // pixel 192 about 0.75, column 48. Both are in the middle of their half,
                      // away from the seam where filtering blends. Gamma leaves channels of 0 and
                      // 1 unchanged, so the pure colours come through exactly.
                      EXPECT_TRUE (near (target.pixelAt (shaderViewSize / 4, centre), juce::Colour (255, 0, 0)));
                      EXPECT_TRUE (near (target.pixelAt (3 * shaderViewSize / 4, centre), juce::Colour (0, 0, 255)));

                      label.unbind();
                      label.release(); });
}

TEST_F (ShaderPrograms, LightsWeakenWithTheRatioOfMaximumToActualDistance)
{
    struct Case
    {
        float maxDistance, distance;
    };

    // The ratios are 1, 0.5, 0.25 and 0.75, so the expected greys are 255, 186, 136 and 224. The
    // last case has a maximum distance other than 1, which shows that the ratio counts and not the
    // distance alone.
    const Case cases[] = { { 1.0f, 1.0f }, { 1.0f, 2.0f }, { 1.0f, 4.0f }, { 3.0f, 4.0f } };

    harness->run ([&]
                  {
                      OffscreenTarget target (shaderViewSize, shaderViewSize);

                      for (const auto kind : { Kind::groove, Kind::background })
                      {
                          const auto program = build (kind);
                          ASSERT_NE (program, nullptr);
                          program->use();
                          const auto& uniforms = program->getUniforms();
                          setIdentityCamera (uniforms);
                          // Reflection and rim would add light that doesn't follow the ratio, so
                          // both are turned off before measuring.
                          uniforms.set (U::materialReflectivity, 0.0f);
                          uniforms.set (U::lightRimAmount, 0.0f);

                          OpenGLTextureEx white, black;
                          // The room's colour comes from a cube map: white makes the pixel equal
                          // to the light, and the black second map takes out the mirroring.
                          if (kind == Kind::background)
                          {
                              bindPlainCubeMap (white, juce::Colours::white, 0);
                              bindPlainCubeMap (black, juce::Colours::black, 1);
                              uniforms.set (U::materialTex, 0);
                              uniforms.set (U::reflectivityTex, 1);
                          }

                          for (const auto& c : cases)
                          {
                              SCOPED_TRACE (juce::String (c.maxDistance) + " / " + juce::String (c.distance));
                              // The quad lies at z = -0.5, so adding the distance to that puts the
                              // light straight in front of the middle. For a distance of 4 it is
                              // at z = 3.5.
                              setSingleAmbientLight (uniforms, { 0.0f, 0.0f, -0.5f + c.distance }, c.maxDistance);
                              target.clear (juce::Colours::black);
                              drawQuad (program->getAttributes(), quadFacing (kind));
                              // Read at the middle because distances grow towards the edges and
                              // the vignette darkens the corners.
                              EXPECT_TRUE (near (target.pixelAt (centre, centre), grey (gammaByte (c.maxDistance / c.distance))));
                          }

                          // For the groove nothing was loaded into these two, and releasing an
                          // unloaded texture does nothing.
                          white.release();
                          black.release();
                      } });
}

TEST_F (ShaderPrograms, DegenerateVectorsGiveNoNaN)
{
    // Rendered into floats, so that a NaN or an infinity would show as one. (Drivers differ in
    // what normalize of a zero vector gives: llvmpipe gives 0, others NaN.)
    struct Case
    {
        const char* name;
        Kind kind;
        std::vector<float> normal;
        juce::Vector3D<float> lightPosition; // view space
        // Used as the exponent of the highlight. GLSL leaves pow undefined for a base of 0 with an
        // exponent of 0, so a shininess of 0 needs a case of its own.
        float shininess;
    };

    // The pixel centre nearest the middle of the view, in the quad's plane.
    const auto pixelCentre = 1.0f / (float) shaderViewSize;
    const juce::Vector3D<float> inThePlane { pixelCentre, pixelCentre, -0.5f };

    const Case cases[] = {
        { "groove, zero normal", Kind::groove, { 0.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, 0.5f }, 64.0f },
        { "label, zero normal", Kind::texture, { 0.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, 0.5f }, 64.0f },
        { "room, zero normal", Kind::background, { 0.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, 0.5f }, 64.0f },
        { "groove, light at a fragment", Kind::groove, { 0.0f, 0.0f, 1.0f }, inThePlane, 64.0f },
        { "groove, no shininess", Kind::groove, { 0.0f, 0.0f, 1.0f }, { 0.0f, 0.0f, 0.5f }, 0.0f },
    };

    harness->run ([&]
                  {
                      OffscreenTarget target (64, 64, true);
                      OpenGLTextureEx cube;
                      // The same cube map is put on units 0 and 1, which bindPlainCubeMap alone
                      // doesn't do, as it binds to one unit and goes back to unit 0.
                      bindPlainCubeMap (cube, juce::Colours::grey, 0);
                      glActiveTexture (GL_TEXTURE1);
                      cube.bindCubeMap();
                      glActiveTexture (GL_TEXTURE0);

                      for (const auto& c : cases)
                      {
                          SCOPED_TRACE (c.name);
                          const auto program = build (c.kind);
                          ASSERT_NE (program, nullptr);
                          program->use();
                          const auto& uniforms = program->getUniforms();
                          setIdentityCamera (uniforms);
                          // Replaces the value from setIdentityCamera, which assumes a view of
                          // 256, because this target is 64 x 64.
                          uniforms.set (U::resolution, 64.0f, 64.0f);

                          MicroscopeLighting lighting;
                          lighting.setDefaultMaterials();
                          lighting.setLightColours (juce::Colours::white, juce::Colours::white);
                          // `auto` makes a copy, so changing the shininess leaves the lighting
                          // object's own material alone. The copy then goes through the static
                          // applyMaterial, which takes a material and not an index.
                          auto material = lighting.getMaterial (0);
                          material.shininess = c.shininess;
                          MicroscopeLighting::applyMaterial (material, uniforms);

                          for (int light = 0; light < 4; ++light)
                          {
                              lighting.applyLight (light, uniforms, false);
                              // Written after applyLight, so that the case's position is the one
                              // in force whatever applyLight sets.
                              uniforms.set (lightPositionUniform (light), c.lightPosition);
                          }

                          // Both samplers may name one unit because the room program reads each of
                          // them as a cube map; GL rejects a draw when samplers of different types
                          // share a unit.
                          uniforms.set (U::materialTex, 1);
                          uniforms.set (U::reflectivityTex, 1);

                          target.clear (juce::Colours::black);
                          drawQuad (program->getAttributes(), quadFacing (c.kind, c.normal));

                          const auto values = target.readFloats();
                          // Looks at all floats of the whole target and not one pixel, since a bad
                          // value may appear in a single fragment.
                          const auto nonFinite = std::count_if (values.begin(), values.end(), [] (float v)
                                                                { return ! std::isfinite (v); });
                          EXPECT_EQ (nonFinite, 0);
                      }

                      cube.release(); });
}

TEST_F (ShaderPrograms, ZeroNormalShadesAsAnOutwardNormal)
{
    // A diffuse light straight above: with the fallback normal (0, 0, 1) the zero normal
    // gives the same full light as the real one.
    harness->run ([&]
                  {
                      OffscreenTarget target (shaderViewSize, shaderViewSize);
                      const auto program = build (Kind::groove);
                      ASSERT_NE (program, nullptr);
                      program->use();
                      const auto& uniforms = program->getUniforms();
                      setIdentityCamera (uniforms);
                      // The light is 1 in front of the quad with a maximum distance of 1, so
                      // distance takes nothing away. It is also straight along the normal at the
                      // middle, where the diffuse factor is 1, which gives 255.
                      setSingleAmbientLight (uniforms, { 0.0f, 0.0f, 0.5f }, 1.0f);
                      // Must follow setSingleAmbientLight, which sets the ambient part to 1 and
                      // the diffuse part to 0. Swapping the two leaves the normal as the only
                      // thing that can light the quad; an ambient light would look the same with
                      // any normal.
                      uniforms.set (lightUniform (0, 0), 0.0f, 0.0f, 0.0f);
                      uniforms.set (lightUniform (0, 1), 1.0f, 1.0f, 1.0f);
                      uniforms.set (U::materialDiffuseColour, 1.0f, 1.0f, 1.0f);

                      for (const auto& normal : { std::vector<float> { 0.0f, 0.0f, 1.0f }, std::vector<float> { 0.0f, 0.0f, 0.0f } })
                      {
                          target.clear (juce::Colours::black);
                          drawQuad (program->getAttributes(), quadFacing (Kind::groove, normal));
                          EXPECT_TRUE (near (target.pixelAt (centre, centre), grey (255))) << "normal z " << normal[2];
                      } });
}

TEST_F (ShaderPrograms, LightsAndMaterialsReachTheirUniforms)
{
    MicroscopeLighting lighting;
    lighting.setDefaultMaterials();
    // The three channels of each colour differ, so a mix-up of red, green and blue on the way to
    // the shader would show.
    lighting.setLightColours (juce::Colour (255, 200, 100), juce::Colour (100, 200, 255));

    const auto read = [] (const juce::OpenGLShaderProgram& program, UniformName name)
    {
        // glGetUniformfv writes as many floats as the uniform has, so this holds a float or a
        // vector of up to three but not a matrix. For a single float only element 0 means
        // anything; the others stay 0.
        float values[3] = {};
        glGetUniformfv (program.getProgramID(), glGetUniformLocation (program.getProgramID(), getUniformText (name)), values);
        return std::vector<float> { values[0], values[1], values[2] };
    };

    harness->run ([&]
                  {
                      const auto groove = build (Kind::groove);
                      ASSERT_NE (groove, nullptr);
                      groove->use();

                      // In wireframe view, lights 0 and 1 at a tenth, their distances kept;
                      // lights 2 and 3 as they are.
                      for (int light = 0; light < 4; ++light)
                          lighting.applyLight (light, groove->getUniforms(), true);

                      for (int light = 0; light < 4; ++light)
                      {
                          SCOPED_TRACE ("light " + juce::String (light));
                          // The expected numbers come from the lighting object itself, so the test
                          // follows changes to the default light settings. The factor is applied
                          // on the way to the uniform and the record keeps its full strength.
                          const auto& record = lighting.getLight (light);
                          const auto factor = light < 2 ? 0.1f : 1.0f;
                          const auto ambient = read (groove->getProgram(), lightUniform (light, 0));
                          // Red and blue are checked for ambient and green for specular, which
                          // covers each channel once without repeating all of them.
                          EXPECT_NEAR (ambient[0], record.ambient.r * factor, 1e-7f);
                          EXPECT_NEAR (ambient[2], record.ambient.b * factor, 1e-7f);
                          EXPECT_NEAR (read (groove->getProgram(), lightUniform (light, 2))[1], record.specular.g * factor, 1e-7f);
                          // No factor here: scaling the distance as well would weaken the light a
                          // second time, as strength follows the ratio of maximum to actual
                          // distance.
                          EXPECT_FLOAT_EQ (read (groove->getProgram(), lightUniform (light, 3))[0], record.maxDistance);
                      }

                      // The lacquer's reflection and rim reach the groove program.
                      lighting.applyMaterial (0, groove->getUniforms());
                      EXPECT_FLOAT_EQ (read (groove->getProgram(), U::materialReflectivity)[0], 0.06f);
                      EXPECT_FLOAT_EQ (read (groove->getProgram(), U::lightRimThres)[0], 0.9f);
                      // The rim colour is light 0's ambient red at full strength, although the
                      // light's own uniform was just set to a tenth of it for the wireframe view.
                      EXPECT_FLOAT_EQ (read (groove->getProgram(), U::lightRimColour)[0], lighting.getLight (0).ambient.r);

                      // The label program has no reflection, rim or diffuse colour: skipped.
                      const auto label = build (Kind::texture);
                      ASSERT_NE (label, nullptr);
                      // The label program has to be in use before its material is applied;
                      // otherwise the values would go to the groove program, which is still
                      // current.
                      label->use();
                      lighting.applyMaterial (1, label->getUniforms());
                      EXPECT_EQ (takeGlError(), (GLenum) GL_NO_ERROR);
                      // These two names do exist in the label program, so they prove that skipping
                      // the missing ones doesn't stop the rest of the material from being set.
                      EXPECT_FLOAT_EQ (read (label->getProgram(), U::materialShininess)[0], 1.0f);
                      EXPECT_FLOAT_EQ (read (label->getProgram(), U::materialAmbientColour)[0], 0.2f); });
}

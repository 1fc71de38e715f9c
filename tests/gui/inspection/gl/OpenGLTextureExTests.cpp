/*
 * Checks OpenGLTextureEx against a real GL context: each test fills textures from juce images,
 * then asks GL itself what arrived, either by reading texels back or by drawing with them. GL work
 * happens inside functions handed to the shared harness's run, where the context is current; one
 * test steps outside on purpose. 2-D textures are compared texel by texel, while cube maps are
 * also sampled through a small shader, since only sampling shows whether all six faces fit
 * together. Textures are released inside the run that ends their use, because release works only
 * in the context that filled them.
 */
#include <gtest/gtest.h>

#include "BinaryData.h"
#include "GlHarness.h"
#include "gui/inspection/microscope/OpenGLTextureEx.h"

using namespace juce::gl;

namespace
{
// One harness serves every test of the suite: it is created before the first test and deleted
// after the last, and the pointer is null outside that span. GL state such as bindings and pending
// errors therefore carries over from one test to the next.
class Textures : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { harness = new GlHarness(); }
    static void TearDownTestSuite()
    {
        delete harness;
        harness = nullptr;
    }

    static GlHarness* harness;
};

GlHarness* Textures::harness = nullptr;

/** Level 0 of the bound 2-D texture (or one cube face) as ARGB words, rows from the bottom. */
std::vector<juce::uint32> readBack (GLenum target, int width, int height)
{
    // The size passed in must be the real size of the level: glGetTexImage writes the whole level
    // and knows nothing of the vector's length. The vector starts at zero, so texels that GL
    // doesn't write read as transparent black.
    std::vector<juce::uint32> texels ((size_t) (width * height));
    glPixelStorei (GL_PACK_ALIGNMENT, 1);
    // Bytes in the order B, G, R, A form the word 0xAARRGGBB on a little-endian machine, which is
    // what juce::Colour takes.
    glGetTexImage (target, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

juce::Image decodedResource (const char* name)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name, size);
    // An unknown name gives an invalid image rather than a failure here, so callers have to check
    // isValid.
    return data != nullptr ? juce::ImageFileFormat::loadFrom (data, (size_t) size) : juce::Image();
}

/** A program that shows what a cube map holds in one direction, over the whole view. */
const char* const cubeProbeVertex = "#version 330\n"
                                    "in vec2 aCorner;\n"
                                    "void main() { gl_Position = vec4 (aCorner, 0.0, 1.0); }\n";
const char* const cubeProbeFragment = "#version 330\n"
                                      "uniform samplerCube cube;\n"
                                      "uniform vec3 direction;\n"
                                      "out vec4 colour;\n"
                                      "void main() { colour = vec4 (texture (cube, direction).rgb, 1.0); }\n";

// Draws two triangles over a small target with every fragment sampling the cube in the same
// direction, then reads one pixel. Needs a current context and leaves unit 0 active with the cube
// bound to it. The program is built anew for each call, which is slow but keeps probes
// independent.
juce::Colour probeCubeMap (const juce::OpenGLContext& context, const OpenGLTextureEx& cube, juce::Vector3D<float> direction)
{
    juce::OpenGLShaderProgram program (context);
    program.addVertexShader (cubeProbeVertex);
    program.addFragmentShader (cubeProbeFragment);
    program.link();
    program.use();
    // Uniforms go to the program in use, so this has to follow use(). The value is the texture
    // unit number, matching GL_TEXTURE0 below, not the texture's name.
    program.setUniform ("cube", 0);
    program.setUniform ("direction", direction.x, direction.y, direction.z);

    glActiveTexture (GL_TEXTURE0);
    cube.bindCubeMap();

    const float corners[] = { -1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1 };
    GLuint vertexArray = 0, buffer = 0;
    glGenVertexArrays (1, &vertexArray);
    // A core profile context refuses to draw without a vertex array, and the attribute settings
    // below are recorded in the one bound here.
    glBindVertexArray (vertexArray);
    glGenBuffers (1, &buffer);
    glBindBuffer (GL_ARRAY_BUFFER, buffer);
    glBufferData (GL_ARRAY_BUFFER, sizeof (corners), corners, GL_STATIC_DRAW);
    const auto location = (GLuint) glGetAttribLocation (program.getProgramID(), "aCorner");
    glVertexAttribPointer (location, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray (location);

    OffscreenTarget target (4, 4);
    // Magenta tells a draw that never happened apart from the black that an incomplete cube map
    // would give.
    target.clear (juce::Colours::magenta);
    glDrawArrays (GL_TRIANGLES, 0, 6);
    const auto seen = target.pixelAt (2, 2);

    glDisableVertexAttribArray (location);
    glDeleteBuffers (1, &buffer);
    glDeleteVertexArrays (1, &vertexArray);
    return seen;
}

::testing::AssertionResult nearColour (juce::Colour actual, juce::Colour expected, int tolerance)
{
    const auto close = [&] (juce::uint8 a, juce::uint8 b)
    { return std::abs ((int) a - (int) b) <= tolerance; };

    // Alpha is not compared. With a tolerance of 6, a red of 100 matches 94 to 106, and all three
    // channels must match on their own.
    if (close (actual.getRed(), expected.getRed()) && close (actual.getGreen(), expected.getGreen()) && close (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << actual.toDisplayString (false) << ", expected " << expected.toDisplayString (false);
}
} // namespace

TEST_F (Textures, SizesRoundUpAndASmallerImageFillsTheTopRows)
{
    struct Case
    {
        int width, height, textureWidth, textureHeight;
    };

    // Each side rounds up to a power of two by itself: 600 becomes 1024, and 3 x 200 becomes 4 x
    // 256. A side that is a power of two already, 1 included, stays as it is.
    const Case cases[] = {
        { 1000, 600, 1024, 1024 },
        { 512, 512, 512, 512 },
        { 3, 200, 4, 256 },
        { 1, 1, 1, 1 },
    };

    // Every pixel a colour of its own position.
    const auto colourAt = [] (int x, int y)
    { return juce::Colour ((juce::uint8) (x % 256), (juce::uint8) (y % 256), (juce::uint8) ((x / 256) * 16 + y / 256), (juce::uint8) 255); };

    harness->run ([&]
                  {
                      for (const auto& c : cases)
                      {
                          SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
                          juce::Image image (juce::Image::ARGB, c.width, c.height, false, juce::SoftwareImageType());

                          // The image was created uncleared, so this loop has to write every
                          // pixel. Blue carries the parts of x and y that red and green lose
                          // beyond 255: pixel (999, 599) gets red 231, green 87 and blue 3 * 16 +
                          // 2 = 50, so no two pixels of these images share a colour.
                          for (int y = 0; y < c.height; ++y)
                              for (int x = 0; x < c.width; ++x)
                                  image.setPixelAt (x, y, colourAt (x, y));

                          OpenGLTextureEx texture;
                          texture.loadImage (image);
                          EXPECT_EQ (takeGlError(), (GLenum) GL_NO_ERROR);
                          ASSERT_NE (texture.getTextureID(), 0u);
                          EXPECT_EQ (texture.getWidth(), c.textureWidth);
                          EXPECT_EQ (texture.getHeight(), c.textureHeight);

                          texture.bind();
                          const auto texels = readBack (GL_TEXTURE_2D, c.textureWidth, c.textureHeight);

                          // GL counts rows from the bottom: the image's bottom row lands on texture
                          // row (texture height - image height), its top row on the last row.
                          const auto firstRow = c.textureHeight - c.height;

                          // The four corners catch a flip or a shift in either direction, and the
                          // inner point, a half across and a third down, a wrong scale. For the 1
                          // x 1 image all five are the same pixel.
                          for (const auto& [x, y] : { std::pair { 0, 0 }, { c.width - 1, 0 }, { 0, c.height - 1 }, { c.width - 1, c.height - 1 }, { c.width / 2, c.height / 3 } })
                          {
                              // For 1000 x 600 in 1024 x 1024 the first row is 424, so image row 0
                              // is texture row 424 + 599 = 1023 and image row 599 is texture row
                              // 424.
                              const auto row = firstRow + (c.height - 1 - y);
                              EXPECT_EQ (juce::Colour (texels[(size_t) (row * c.textureWidth + x)]), colourAt (x, y)) << "image pixel " << x << ", " << y;
                          }

                          texture.unbind();
                          texture.release();
                          EXPECT_EQ (texture.getTextureID(), 0u);
                      } });
}

TEST_F (Textures, PixelFormatsBecomeStraightColours)
{
    struct Case
    {
        const char* name;
        juce::Image::PixelFormat format;
        juce::Colour drawn, expected;
    };

    // A single-channel image stores only the alpha of the colour it is cleared with, so 77 is the
    // value kept; it comes back in red, green and blue, with full alpha.
    const Case cases[] = {
        { "RGB is opaque", juce::Image::RGB, juce::Colour (10, 20, 30), juce::Colour (10, 20, 30) },
        { "ARGB keeps its alpha", juce::Image::ARGB, juce::Colour ((juce::uint8) 200, 100, 50, (juce::uint8) 255), juce::Colour ((juce::uint8) 200, 100, 50, (juce::uint8) 255) },
        { "a single channel is grey", juce::Image::SingleChannel, juce::Colour::fromRGBA (255, 255, 255, 77), juce::Colour (77, 77, 77) },
    };

    harness->run ([&]
                  {
                      for (const auto& c : cases)
                      {
                          SCOPED_TRACE (c.name);
                          juce::Image image (c.format, 2, 2, true, juce::SoftwareImageType());
                          image.clear (image.getBounds(), c.drawn);

                          OpenGLTextureEx texture;
                          texture.loadImage (image);
                          texture.bind();
                          // 2 x 2 is a power of two, so the image fills the texture and texel 0 is
                          // an image pixel, not padding.
                          const auto texels = readBack (GL_TEXTURE_2D, 2, 2);
                          EXPECT_EQ (juce::Colour (texels[0]), c.expected) << juce::Colour (texels[0]).toDisplayString (true);
                          texture.release();
                      } });
}

TEST_F (Textures, ReleaseDeletesOnlyInTheContextThatFilledIt)
{
    GlHarness other;
    // Declared outside the runs because the same object has to live through the load, both refused
    // releases and the final one.
    OpenGLTextureEx texture;
    GLuint name = 0;

    harness->run ([&]
                  {
                      juce::Image image (juce::Image::RGB, 8, 8, true, juce::SoftwareImageType());
                      texture.loadImage (image);
                      name = texture.getTextureID(); });

    ASSERT_NE (name, 0u);

    // Texture names are numbers that each unshared context hands out for itself, so deleting this
    // one here could hit a different texture of the other context. The name must be kept for a
    // later release in the right place.
    other.run ([&]
               { texture.release(); });
    EXPECT_EQ (texture.getTextureID(), name) << "another context leaves it";

    texture.release(); // no context current at all
    EXPECT_EQ (texture.getTextureID(), name);

    harness->run ([&]
                  {
                      // Asks GL and not the wrapper: the texture object itself must have survived
                      // the two earlier calls, not just the number stored for it.
                      EXPECT_EQ (glIsTexture (name), (GLboolean) GL_TRUE);
                      texture.release();
                      EXPECT_EQ (texture.getTextureID(), 0u);
                      EXPECT_EQ (texture.getWidth(), 0);
                      EXPECT_EQ (glIsTexture (name), (GLboolean) GL_FALSE); });
}

TEST_F (Textures, GeneratedFacesMakeCompleteCubeMaps)
{
    // Face order +X, -X, +Y, -Y, +Z, -Z, as the microscope fills its two cube maps.
    const char* const environment[] = { "side_jpg", "side_jpg", "front_jpg", "side_jpg", "top_jpg", "bottom_jpg" };
    const char* const reflectivity[] = { "refl_side_png", "refl_side_png", "refl_side_png", "refl_side_png", "refl_side_png", "refl_bottom_png" };
    // Entry i points along the axis of face i, so a probe in that direction lands in the middle of
    // that face.
    const juce::Vector3D<float> towards[] = { { 1, 0, 0 }, { -1, 0, 0 }, { 0, 1, 0 }, { 0, -1, 0 }, { 0, 0, 1 }, { 0, 0, -1 } };

    for (const auto* names : { environment, reflectivity })
    {
        harness->run ([&]
                      {
                          OpenGLTextureEx cube;
                          juce::Image faces[6];

                          for (int face = 0; face < 6; ++face)
                          {
                              // The decoded faces are kept, since their centre pixels are the
                              // expected colours once all six are loaded.
                              faces[face] = decodedResource (names[face]);
                              ASSERT_TRUE (faces[face].isValid()) << names[face];
                              cube.loadCubeMapFace (faces[face], face);
                          }

                          EXPECT_EQ (takeGlError(), (GLenum) GL_NO_ERROR);
                          cube.bindCubeMap();

                          for (int face = 0; face < 6; ++face)
                          {
                              SCOPED_TRACE (names[face]);
                              GLint width = 0, height = 0;
                              // The six face targets are consecutive values starting at +X, so
                              // adding the face number selects the face; face 3 is -Y.
                              glGetTexLevelParameteriv ((GLenum) GL_TEXTURE_CUBE_MAP_POSITIVE_X + (GLenum) face, 0, GL_TEXTURE_WIDTH, &width);
                              glGetTexLevelParameteriv ((GLenum) GL_TEXTURE_CUBE_MAP_POSITIVE_X + (GLenum) face, 0, GL_TEXTURE_HEIGHT, &height);
                              EXPECT_EQ (width, 512);
                              EXPECT_EQ (height, 512);

                              // An incomplete cube map samples black: each face shows its own centre.
                              const auto centre = faces[face].getPixelAt (256, 256);
                              // An axis direction hits the exact middle of a 512-texel face, on
                              // the border between texels 255 and 256, so filtering may blend
                              // neighbours. The tolerance of 6 allows for that.
                              EXPECT_TRUE (nearColour (probeCubeMap (harness->getContext(), cube, towards[face]), centre, 6));
                          }

                          cube.release(); });
    }
}

TEST_F (Textures, FacesGoToTheirOwnCubeMapWhateverIsBound)
{
    harness->run ([&]
                  {
                      juce::Image red (juce::Image::RGB, 4, 4, true, juce::SoftwareImageType());
                      red.clear (red.getBounds(), juce::Colours::red);
                      juce::Image blue (juce::Image::RGB, 4, 4, true, juce::SoftwareImageType());
                      blue.clear (blue.getBounds(), juce::Colours::blue);

                      OpenGLTextureEx first, second;
                      first.loadCubeMapFace (red, 0);
                      // Both loads use face 0, which leaves face 1 free to show where the next
                      // load goes.
                      second.loadCubeMapFace (blue, 0);

                      // The second cube map is bound now; the first one's next face still goes to it.
                      first.loadCubeMapFace (red, 1);

                      first.bindCubeMap();
                      EXPECT_EQ (juce::Colour (readBack (GL_TEXTURE_CUBE_MAP_NEGATIVE_X, 4, 4)[0]), juce::Colours::red);
                      second.bindCubeMap();
                      // Face 1 of the second cube map was never loaded, so the zeros that readBack
                      // starts with are expected here. Red would mean that the load went to
                      // whatever was bound.
                      EXPECT_EQ (juce::Colour (readBack (GL_TEXTURE_CUBE_MAP_NEGATIVE_X, 4, 4)[0]), juce::Colours::transparentBlack);

                      first.release();
                      second.release(); });
}

TEST_F (Textures, NoGlErrorIsLeftBehind)
{
    struct Case
    {
        const char* name;
        std::function<void (OpenGLTextureEx&)> call;
    };

    const juce::Image small (juce::Image::RGB, 16, 16, true, juce::SoftwareImageType());
    const juce::Image tooTall (juce::Image::RGB, 1, 40000, true, juce::SoftwareImageType()); // beyond any texture limit here

    const Case cases[] = {
        { "an error already pending", [&] (OpenGLTextureEx& t)
          {
              // In a core profile, binding a name that was never generated raises
              // GL_INVALID_OPERATION, which stays pending until it is read. The load has to leave
              // no trace of it either.
              glBindTexture (GL_TEXTURE_2D, 0x7fffffff); // a name never generated
              t.loadImage (small);
          } },
        { "an image the driver refuses", [&] (OpenGLTextureEx& t)
          { t.loadImage (tooTall); } },
        { "a cube face the driver refuses", [&] (OpenGLTextureEx& t)
          { t.loadCubeMapFace (tooTall, 2); } },
        { "a face number out of range", [&] (OpenGLTextureEx& t)
          { t.loadCubeMapFace (small, 9); } },
        { "loading twice", [&] (OpenGLTextureEx& t)
          {
              t.loadImage (small);
              t.loadImage (small);
          } },
        { "release before any load", [&] (OpenGLTextureEx& t)
          { t.release(); } },
    };

    harness->run ([&]
                  {
                      for (const auto& c : cases)
                      {
                          SCOPED_TRACE (c.name);
                          OpenGLTextureEx texture;
                          c.call (texture);
                          EXPECT_EQ (takeGlError(), (GLenum) GL_NO_ERROR);
                          // Releasing after a refused or missing load must be as silent as after a
                          // good one, hence the second check.
                          texture.release();
                          EXPECT_EQ (takeGlError(), (GLenum) GL_NO_ERROR);
                      } });
}

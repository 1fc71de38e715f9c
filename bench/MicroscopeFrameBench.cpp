/*
 * Times a frame's preparation twice: once for its numbers alone, and once with those numbers sent
 * as uniforms to three real shader programs. Scene keeps the animation, lighting and clock between
 * frames, and each step() yields a CameraFrame that setFrameUniforms() hands to the programs. The
 * second benchmark runs its whole loop inside one job on the render thread of GlWindow's context,
 * which must exist before the programs are built and outlive them.
 */
#include "BenchDisplay.h"
#include "gui/inspection/microscope/CameraFrame.h"
#include "gui/inspection/microscope/MicroscopeLighting.h"
#include "gui/inspection/microscope/MicroscopeProgram.h"

#include <benchmark/benchmark.h>

// The per-frame work of the microscope besides its draws: the camera values' step, the
// matrices and light positions, and the uniforms of every program the scene uses.

namespace
{
using U = UniformName;

struct Scene
{
    CameraAnimation animation;
    MicroscopeLighting lighting;
    double nowMs = 1000.0;

    // The targets are set once, after reset(), and each step() then advances the animation from
    // where the last one left it.
    Scene()
    {
        lighting.setDefaultMaterials();
        lighting.setLightColours (juce::Colour (255, 236, 210), juce::Colour (210, 226, 255));
        animation.reset();
        animation.viewAngle.setTarget (-0.6);
        animation.cameraRadius.setTarget (0.12);
    }

    /** One frame's step: the clock, the zoom mode, every value, and the frame's numbers. */
    CameraFrame step()
    {
        // A made-up clock of 16 ms a frame, so the first frame is at 1016 ms and every run takes
        // the same time steps however fast it goes.
        nowMs += 16.0;
        animation.applyZoomMode (64.0f, false);
        animation.advance (animation.frameTime (nowMs));
        const auto frame = CameraFrame::compute (CameraFrame::Pose::from (animation, 1096, 520, true));
        // The answer is not used here; the call's time counts as part of the frame.
        animation.isMoving();
        return frame;
    }
};

void setCamera (const UniformSet& uniforms, const CameraFrame& frame, const juce::Matrix3D<float>& model, const juce::Matrix3D<float>& normal)
{
    uniforms.set (U::projectionMatrix, frame.projection);
    uniforms.set (U::viewMatrix, frame.view);
    uniforms.set (U::modelMatrix, model);
    uniforms.set (U::normalMatrix, normal);
    uniforms.set (U::cameraPos, frame.cameraPosition);
    // The same size step() gives to Pose::from; change both together.
    uniforms.set (U::resolution, 1096.0f, 520.0f);
}

// Called four times a frame, twice for the groove program, so 16 lights are sent in all.
void setLights (const UniformSet& uniforms, const CameraFrame& frame, const MicroscopeLighting& lighting, bool wireframe)
{
    for (int light = 0; light < 4; ++light)
    {
        uniforms.set (lightPositionUniform (light), frame.lightPositions[light]);
        lighting.applyLight (light, uniforms, wireframe);
    }
}

/** The uniforms of one frame in the scene's draw order: room box, disc body, label, groove
    strip and spindle.
*/
void setFrameUniforms (const MicroscopeProgram& groove, const MicroscopeProgram& background, const MicroscopeProgram& texture, const CameraFrame& frame, MicroscopeLighting& lighting)
{
    const auto& g = groove.getUniforms();
    const auto& b = background.getUniforms();
    const auto& t = texture.getUniforms();

    background.use();
    b.set (U::materialTex, 0);
    b.set (U::reflectivityTex, 1);
    setCamera (b, frame, frame.boxModel, frame.normalUnrotated);
    setLights (b, frame, lighting, false);
    lighting.applyMaterial (3, b);

    groove.use();
    g.set (U::flatShading, 0);
    g.set (U::isGroove, 0.0f, 0.0f);
    setCamera (g, frame, frame.discModel, frame.normal);
    setLights (g, frame, lighting, false);
    // A copy: the rim and reflectivity changes below reach the program but leave the material in
    // lighting as it was for the next frame.
    auto lacquer = lighting.getMaterial (0);
    lacquer.rimThreshold = 0.988f;
    lacquer.rimAmount = 0.02f;
    MicroscopeLighting::applyMaterial (lacquer, g);

    texture.use();
    t.set (U::flatShading, 0);
    t.set (U::normalsMode, 0);
    t.set (U::materialTex, 0);
    setCamera (t, frame, frame.discModel, frame.normal);
    setLights (t, frame, lighting, false);
    lighting.applyMaterial (1, t);

    // A program keeps its uniforms while another is in use, so the camera set for the disc body
    // still holds and is not sent again.
    groove.use();
    g.set (U::isGroove, 1.0f, 203.0f);
    lacquer.rimThreshold = 0.9f;
    lacquer.rimAmount = 0.05f;
    lacquer.reflectivity = 0.05f;
    MicroscopeLighting::applyMaterial (lacquer, g);
    setLights (g, frame, lighting, false);
    g.set (U::flatShading, 0);
    // Without this the spindle would inherit the groove strip's values.
    g.set (U::isGroove, 0.0f, 0.0f);
    lighting.applyMaterial (2, g);
}

/** A GL context on a small window of its own; the benchmark loop runs on its render thread. */
struct GlWindow
{
    GlWindow()
    {
        // The version has to be asked for before attachTo(), which starts the creation of the
        // context.
        context.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
        context.setComponentPaintingEnabled (false);
        window.setSize (64, 64);
        window.addToDesktop (0);
        window.setVisible (true);
        context.attachTo (window);
    }

    ~GlWindow()
    {
        // The context lets go while the window still exists and is on the desktop.
        context.detach();
        window.removeFromDesktop();
    }

    juce::Component window;
    juce::OpenGLContext context;
};
} // namespace

static void microscopeFrameMaths (benchmark::State& state)
{
    Scene scene;

    for (auto _ : state)
        benchmark::DoNotOptimize (scene.step());

    state.counters["frames/s"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK (microscopeFrameMaths)->Unit (benchmark::kMicrosecond);

// Needs a display: the uniforms go to real programs on a real context.
static void microscopeFrameUniforms (benchmark::State& state)
{
    if (skippedWithoutDisplay (state))
        return;

    const juce::ScopedJuceInitialiser_GUI juce;
    GlWindow gl;
    Scene scene;

    // The final true makes this call wait, so the captured locals outlive the job. The programs
    // are destroyed as the job ends, still on the GL thread.
    gl.context.executeOnGLThread ([&] (juce::OpenGLContext& context)
                                  {
                                      const auto groove = MicroscopeProgram::build (context, MicroscopeProgram::Kind::groove);
                                      const auto background = MicroscopeProgram::build (context, MicroscopeProgram::Kind::background);
                                      const auto texture = MicroscopeProgram::build (context, MicroscopeProgram::Kind::texture);

                                      if (groove == nullptr || background == nullptr || texture == nullptr)
                                      {
                                          // The return leaves only the lambda; the counter below
                                          // is still set.
                                          state.SkipWithError ("the programs did not build");
                                          return;
                                      }

                                      // The time includes scene.step(), so the uniforms' own share
                                      // is this result less that of microscopeFrameMaths.
                                      for (auto _ : state)
                                          setFrameUniforms (*groove, *background, *texture, scene.step(), scene.lighting);

                                      // Runs after the timed loop has ended, so the wait for the
                                      // GPU is not in the result.
                                      juce::gl::glFinish(); },
                                  true);

    state.counters["frames/s"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
}

// Real time also makes "frames/s" a rate per elapsed second, where microscopeFrameMaths divides by
// CPU time.
BENCHMARK (microscopeFrameUniforms)->Unit (benchmark::kMicrosecond)->UseRealTime();

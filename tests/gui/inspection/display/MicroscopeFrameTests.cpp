#include <gtest/gtest.h>

#include "common/MessageLoop.h"
#include "common/TemporaryHome.h"
#include "common/Watchdog.h"
#include "gui/inspection/microscope/MicroscopeComponent.h"
#include "processor/QvnCorvantaVmAudioProcessor.h"

#include <mutex>
#include <thread>
#include <vector>

using namespace juce::gl;

namespace
{
/** What one finished frame held, read back on the GL thread before the overlay goes on. */
struct FrameRecord
{
    std::vector<juce::Colour> probes;
    GLenum error = GL_NO_ERROR;
    bool allPrograms = false;
};

juce::Colour readPixel (int x, int y)
{
    juce::uint8 rgba[4] = {};
    glPixelStorei (GL_PACK_ALIGNMENT, 1);
    glReadPixels (x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return juce::Colour (rgba[0], rgba[1], rgba[2], rgba[3]);
}

/** The microscope on a desktop window of its own, with every frame it finishes read back at a
    few probes.
*/
struct MicroscopeFrames : ::testing::Test
{
    static constexpr int width = 160, height = 120;

    MicroscopeFrames()
    {
        microscope.setFrameObserver ([this]
                                     { recordFrame(); });
        microscope.setBounds (0, 0, width, height);
        microscope.addToDesktop (0);
    }

    ~MicroscopeFrames() override
    {
        microscope.setVisible (false);
        microscope.removeFromDesktop();
    }

    void recordFrame()
    {
        FrameRecord frame;

        for (const auto& [x, y] : { std::pair { width / 2, height / 2 }, { 3, 3 }, { width - 4, height - 4 }, { width / 4, height * 3 / 4 } })
            frame.probes.push_back (readPixel (x, y));

        using Kind = MicroscopeProgram::Kind;
        frame.allPrograms = microscope.hasProgram (Kind::groove) && microscope.hasProgram (Kind::background)
                            && microscope.hasProgram (Kind::texture) && microscope.hasProgram (Kind::coarseModel);
        frame.error = glGetError();

        const std::lock_guard<std::mutex> lock (mutex);
        frames.push_back (std::move (frame));
    }

    std::vector<FrameRecord> takeFrames()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return std::exchange (frames, {});
    }

    size_t frameCount()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return frames.size();
    }

    /** Runs the message loop (the render thread needs it to compose its frames) until the
        given number of frames have finished.
    */
    void waitForFrames (size_t count)
    {
        const Watchdog watchdog (std::chrono::seconds (120));

        while (frameCount() < count)
        {
            dispatchPendingMessages();
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }

    // Declared first: the render thread writes them until the view is gone.
    std::mutex mutex;
    std::vector<FrameRecord> frames;
    TemporaryHome home;
    QvnCorvantaVmAudioProcessor processor;
    MicroscopeComponent microscope { processor.getParamController() };
};
} // namespace

TEST_F (MicroscopeFrames, EachShowingClearsItsFirstFrameThenDrawsTheSceneByItself)
{
    const juce::Colour room (35, 35, 35);
    microscope.setDiscDiameter (300.0f);

    // Hiding ends the context and showing makes a new one: everything is built again.
    for (int showing = 0; showing < 2; ++showing)
    {
        SCOPED_TRACE (showing);
        microscope.setVisible (true);

        // No request from here: the component asks for its second frame itself.
        waitForFrames (2);
        const auto shown = takeFrames();

        for (const auto& probe : shown[0].probes)
            EXPECT_EQ (probe.withAlpha ((juce::uint8) 255), room);

        auto sceneDrawn = false;

        for (const auto& probe : shown[1].probes)
            sceneDrawn = sceneDrawn || probe.withAlpha ((juce::uint8) 255) != room;

        EXPECT_TRUE (sceneDrawn);

        for (const auto& frame : shown)
        {
            EXPECT_EQ (frame.error, (GLenum) GL_NO_ERROR);
            EXPECT_TRUE (frame.allPrograms);
        }

        microscope.setVisible (false);
        dispatchPendingMessages();
        takeFrames();
    }
}

/*
 * Drives a microscope view in a desktop window and hands its finished frames to tests. The frame
 * observer calls recordFrame, which reads the picture back and stores it with its camera, GL error
 * and number under a mutex. The test's thread collects it through waitForFrame, which runs pending
 * messages between polls. frameAfter builds on both: it makes a change, waits for its meshes, and
 * follows the frames until one is still.
 */
#include "MicroscopeView.h"

#include <cmath>

using namespace juce::gl;

namespace
{
juce::Point<int> project (const CameraFrame::Matrix& m, juce::Vector3D<float> p, int width, int height)
{
    // Column c, row r at m[4c + r].
    const float in[4] = { p.x, p.y, p.z, 1.0f };
    float clip[4] = {};

    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            clip[r] += m.mat[4 * c + r] * in[c];

    // The divide by w brings the view to -1..1, and y is flipped because clip space points up
    // while image rows run down. In a 320 by 240 image, (0, 0) lands on pixel (160, 120), and x =
    // 1 gives 320, one past the last column. Points need a positive w, that is, to lie in front of
    // the camera.
    const auto x = (clip[0] / clip[3] + 1.0f) * 0.5f * (float) width;
    const auto y = (1.0f - clip[1] / clip[3]) * 0.5f * (float) height;
    return { (int) std::floor (x), (int) std::floor (y) };
}
} // namespace

juce::Point<int> MicroscopeFrame::projectWorld (juce::Vector3D<float> point) const
{
    using namespace MatrixOperations;
    return project (compose (camera.view, camera.projection), point, image.getWidth(), image.getHeight());
}

juce::Point<int> MicroscopeFrame::projectDisc (juce::Vector3D<float> point) const
{
    using namespace MatrixOperations;
    // The disc's own matrix goes on first, then the view and projection that a room point gets.
    return project (compose (compose (camera.discModel, camera.view), camera.projection), point, image.getWidth(), image.getHeight());
}

int colourDistance (juce::Colour a, juce::Colour b)
{
    // Alpha is left out: (10, 20, 30) against (12, 20, 25) gives 5.
    return juce::jmax (std::abs ((int) a.getRed() - (int) b.getRed()),
                       std::abs ((int) a.getGreen() - (int) b.getGreen()),
                       std::abs ((int) a.getBlue() - (int) b.getBlue()));
}

MicroscopeView::MicroscopeView()
{
    microscope.setModifierSource ([]
                                  { return juce::ModifierKeys(); });
    const LightIllustration lights;
    const auto [main, main2] = lights.getLightColours();
    microscope.setLightColours (main, main2);
    microscope.setBounds (0, 0, width, height);
    microscope.addToDesktop (0);
}

MicroscopeView::~MicroscopeView()
{
    microscope.setVisible (false);
    microscope.removeFromDesktop();
}

MicroscopeFrame MicroscopeView::show()
{
    // Read before the view is shown: read later, it could already include the first frame, and the
    // wait would be for one more.
    const auto before = microscope.getFramesBegun();
    microscope.setVisible (true);

    // The first frame runs after initialise, which has posted the view's refresh by then.
    waitForFrame (before + 1);
    dispatchPendingMessages();
    return frameAfter();
}

void MicroscopeView::hide()
{
    microscope.setVisible (false);
    dispatchPendingMessages();
}

//==============================================================================
FrameRecorder::FrameRecorder (MicroscopeComponent& m, bool composedFrames)
    : microscope (m)
    , composed (composedFrames)
{
    auto observer = [this]
    { recordFrame(); };

    if (composed)
        microscope.setComposedFrameObserver (observer);
    else
        microscope.setFrameObserver (observer);
}

FrameRecorder::~FrameRecorder()
{
    // Taken under the lock that each frame's call holds: none is running once it returns.
    if (composed)
        microscope.setComposedFrameObserver (nullptr);
    else
        microscope.setFrameObserver (nullptr);
}

void FrameRecorder::recordFrame()
{
    MicroscopeFrame frame;
    frame.image = FrameReadBack::read (microscope.openGLContext);

    using Kind = MicroscopeProgram::Kind;

    for (const auto kind : { Kind::groove, Kind::background, Kind::texture, Kind::coarseModel })
        if (microscope.hasProgram (kind))
            frame.programs |= 1 << (int) kind;

    frame.askedForAnother = microscope.didLastFrameAskForAnother();
    frame.number = microscope.getFramesBegun();
    frame.camera = CameraFrame::compute (CameraFrame::Pose::from (microscope.getCamera(), microscope.getWidth(), microscope.getHeight(), microscope.isGrooveMode()));
    // Read after the picture, so an error from the read-back counts too, but before the hook,
    // whose own GL calls it leaves out.
    frame.error = glGetError();

    // Taken only after the read-back, so the message thread is not held up by it. The hook runs
    // under this lock, which is not recursive: a hook that calls latestFrame or setFrameHook would
    // deadlock.
    const std::lock_guard<std::mutex> lock (mutex);

    if (frameHook != nullptr)
        frameHook (frame);

    // Copied before the picture is dropped below, so latestFrame has one however many frames came
    // before.
    latest = frame;

    // A view that settles slowly draws many frames: only the first two keep their pictures.
    if (frames.size() >= 2)
        frame.image = {};

    frames.push_back (std::move (frame));
}

std::vector<MicroscopeFrame> FrameRecorder::takeFrames()
{
    const std::lock_guard<std::mutex> lock (mutex);
    return std::exchange (frames, {});
}

void FrameRecorder::setFrameHook (std::function<void (MicroscopeFrame&)> hook)
{
    const std::lock_guard<std::mutex> lock (mutex);
    frameHook = std::move (hook);
}

MicroscopeFrame FrameRecorder::latestFrame()
{
    const std::lock_guard<std::mutex> lock (mutex);
    return latest;
}

void FrameRecorder::waitForFrame (int number)
{
    const Watchdog watchdog (std::chrono::seconds (120));

    for (;;)
    {
        {
            // Released before messages are dispatched, since recordFrame needs it to store the
            // awaited frame.
            const std::lock_guard<std::mutex> lock (mutex);

            if (latest.number >= number)
                return;
        }

        dispatchPendingMessages();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
}

MicroscopeFrame FrameRecorder::frameAfter (const std::function<void()>& change)
{
    if (change != nullptr)
        change();

    // A mesh being built is drawn only by frames begun once it is ready.
    {
        const Watchdog watchdog (std::chrono::seconds (120));

        while (microscope.isMeshBuildPending())
        {
            dispatchPendingMessages();
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }

    // Every frame after this number begins after the change, and the request makes sure that
    // one does.
    const auto changed = microscope.getFramesBegun();
    microscope.openGLContext.triggerRepaint();

    for (auto number = changed + 1; number <= changed + frameLimit; ++number)
    {
        waitForFrame (number);
        auto frame = latestFrame();

        EXPECT_EQ (frame.error, (GLenum) GL_NO_ERROR) << "frame " << frame.number;

        // A mesh still being built asks for a frame of its own when it is ready.
        if (! frame.askedForAnother && ! microscope.isMeshBuildPending())
            return frame;

        // Later frames may have finished during the wait: if 8 was awaited and 10 is the latest,
        // the loop goes on to 11.
        number = frame.number;
    }

    ADD_FAILURE() << "the view never settled";
    return latestFrame();
}

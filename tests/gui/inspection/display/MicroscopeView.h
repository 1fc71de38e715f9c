#pragma once

#include <gtest/gtest.h>

#include "common/MessageLoop.h"
#include "common/TemporaryHome.h"
#include "common/Watchdog.h"
#include "gui/inspection/illustrations/LightIllustration.h"
#include "gui/inspection/microscope/CameraFrame.h"
#include "gui/inspection/microscope/FrameReadBack.h"
#include "gui/inspection/microscope/MicroscopeComponent.h"
#include "processor/QvnCorvantaVmAudioProcessor.h"

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

/** One finished frame, read back on the GL thread before the overlay goes on, with the camera
    it was drawn with.
*/
struct MicroscopeFrame
{
    juce::Image image;
    GLenum error = juce::gl::GL_NO_ERROR;
    int programs = 0; // a bit for each kind that the context holds
    bool askedForAnother = false;
    int number = 0;
    CameraFrame camera;
    std::vector<float> readings; // what a test's frame hook read from the context

    juce::Colour at (juce::Point<int> p) const { return image.getPixelAt (p.x, p.y); }

    /** The context holds a program of each of the four kinds. */
    bool allPrograms() const { return programs == 15; }

    /** Where a point of the room (the disc's rotation left out) lands, in image pixels from the
        top left.
    */
    juce::Point<int> projectWorld (juce::Vector3D<float> point) const;

    /** The same for a point of the turning disc. */
    juce::Point<int> projectDisc (juce::Vector3D<float> point) const;

    juce::Point<int> centre() const { return { image.getWidth() / 2, image.getHeight() / 2 }; }
};

/** Largest difference of the three channels. */
int colourDistance (juce::Colour a, juce::Colour b);

/** Reads back every frame a microscope finishes, wherever the microscope lies: on a window of
    its own or inside an editor. Message thread, except for what the render thread records.
*/
class FrameRecorder
{
public:
    /** Reads the frames back as the scene alone, or composed with the overlay over them. */
    explicit FrameRecorder (MicroscopeComponent&, bool composed = false);

    /** Stops recording: no frame is written here after it. */
    ~FrameRecorder();

    /** Makes the change on the message thread, asks for a frame, and returns the first still
        frame begun after the change. A frame is still when it asked for no other and no mesh
        is being built: nothing moves, and nothing more is on its way.
    */
    MicroscopeFrame frameAfter (const std::function<void()>& change = {});

    /** The frames finished since the last call (images kept only for the first two). */
    std::vector<MicroscopeFrame> takeFrames();

    /** Runs the message loop (the render thread needs it to compose its frames) until the
        frame of the given number has finished.
    */
    void waitForFrame (int number);

    /** The last frame finished, with its image. */
    MicroscopeFrame latestFrame();

    /** Runs on the GL thread at the end of every frame, with the context current, and may
        add to the frame's readings. Null clears it.
    */
    void setFrameHook (std::function<void (MicroscopeFrame&)> hook);

    static constexpr int frameLimit = 3000; // a view that has not settled by then never does

private:
    void recordFrame();

    MicroscopeComponent& microscope;
    const bool composed;
    std::mutex mutex;
    std::vector<MicroscopeFrame> frames;
    MicroscopeFrame latest;
    std::function<void (MicroscopeFrame&)> frameHook;
};

/** The microscope on a desktop window of its own, on the product processor's controller, lit
    as the page lights it, with Ctrl never held. Every frame it finishes is read back.
*/
class MicroscopeView : public ::testing::Test
{
protected:
    static constexpr int width = 320, height = 240;

    MicroscopeView();
    ~MicroscopeView() override;

    /** Shows the view and returns its first still frame, drawn after the view's own refresh. */
    MicroscopeFrame show();

    /** Hides the view: its context ends. */
    void hide();

    MicroscopeFrame frameAfter (const std::function<void()>& change = {}) { return recorder.frameAfter (change); }
    std::vector<MicroscopeFrame> takeFrames() { return recorder.takeFrames(); }
    void waitForFrame (int number) { recorder.waitForFrame (number); }

    TemporaryHome home;
    QvnCorvantaVmAudioProcessor processor;
    MicroscopeComponent microscope { processor.getParamController() };
    FrameRecorder recorder { microscope };
};

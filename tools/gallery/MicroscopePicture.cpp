#include "MicroscopePicture.h"

#include "common/MessageLoop.h"
#include "gui/inspection/microscope/FrameReadBack.h"

#include <mutex>
#include <thread>

namespace MicroscopePicture
{
namespace
{
    /** The frames the render thread finishes: the last one's picture and whether it was still. */
    struct Frames
    {
        std::mutex mutex;
        juce::Image image;
        int number = 0;
        bool still = false;
    };

    /** Runs the message loop until a frame numbered `number` or above has finished, and a
        still one when asked; false when none has within a minute.
    */
    bool waitForFrame (Frames& frames, int number, bool still)
    {
        constexpr juce::uint32 limitMs = 60000;
        const auto start = juce::Time::getMillisecondCounter();

        while (juce::Time::getMillisecondCounter() - start < limitMs)
        {
            dispatchPendingMessages();

            {
                const std::lock_guard<std::mutex> lock (frames.mutex);

                if (frames.number >= number && (frames.still || ! still))
                    return true;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }

        return false;
    }
} // namespace

juce::Image take (juce::Component& window, MicroscopeComponent& microscope)
{
    Frames frames;
    microscope.setFrameObserver ([&frames, &microscope]
                                 {
                                     auto image = FrameReadBack::read (microscope.openGLContext);
                                     const std::lock_guard<std::mutex> lock (frames.mutex);
                                     frames.image = image;
                                     frames.number = microscope.getFramesBegun();
                                     frames.still = ! microscope.didLastFrameAskForAnother(); });

    window.addToDesktop (0);
    window.setVisible (true);

    // The first frame follows initialise, which has posted the view's own refresh by then;
    // the second draws the scene and sets the lens's target. The view then jumps to where its
    // animation would end, and the picture is the first still frame begun after that.
    auto settled = waitForFrame (frames, 2, false);
    dispatchPendingMessages();
    microscope.snapAnimation();
    const auto snapped = microscope.getFramesBegun();
    microscope.openGLContext.triggerRepaint();
    settled = settled && waitForFrame (frames, snapped + 1, true);

    window.setVisible (false);
    window.removeFromDesktop();
    microscope.setFrameObserver (nullptr);

    if (! settled)
        return {};

    // The overlay as the view lays it over its frames, painted at the frame's scale.
    auto picture = frames.image;
    juce::Graphics g (picture);
    g.drawImage (microscope.getPaintedOverlay(), picture.getBounds().toFloat());
    return picture;
}

juce::Image takeInPage (juce::Component& page, MicroscopeComponent& microscope)
{
    const auto frame = take (page, microscope);

    if (! frame.isValid())
        return {};

    // A snapshot draws no OpenGL: the frame goes where the microscope lies.
    auto picture = page.createComponentSnapshot (page.getLocalBounds(), true, 1.0f);
    juce::Graphics g (picture);
    g.drawImage (frame, page.getLocalArea (&microscope, microscope.getLocalBounds()).toFloat());
    return picture;
}
} // namespace MicroscopePicture

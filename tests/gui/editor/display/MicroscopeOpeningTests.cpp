#include "../main/EditorRig.h"
#include "MicroscopeView.h"

#include <condition_variable>

namespace
{
/** What a frame read back shows, reckoned on every other pixel. */
struct FrameLook
{
    double mean = 0.0;
    int white = 0, farFromDark = 0, samples = 0;

    explicit FrameLook (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); y += 2)
            for (int x = 0; x < image.getWidth(); x += 2)
            {
                const auto c = image.getPixelAt (x, y);
                mean += (c.getRed() + c.getGreen() + c.getBlue()) / 3.0;
                white += c.getRed() == 255 && c.getGreen() == 255 && c.getBlue() == 255 ? 1 : 0;
                farFromDark += colourDistance (c, juce::Colour (35, 35, 35)) > 3 ? 1 : 0;
                ++samples;
            }

        mean /= juce::jmax (1, samples);
    }
};
} // namespace

// The page opened the first time, at its first-use view, while the capture is still on its way:
// every frame before the groove arrives shows the dark background, never the disc's centre or
// the room seen from where the camera stood; the groove comes in one frame, at its place, with
// the label unburnt and no white frame.
TEST (MicroscopeOpening, FramesBeforeTheGrooveAreTheDarkBackground)
{
    const Watchdog watchdog (std::chrono::seconds (200));
    EditorRig rig;
    rig.setLiveSpan (0.0, 60.0);
    auto& editor = rig.open();
    editor.addToDesktop (0);
    editor.setVisible (true);
    auto& microscope = editor.inspectionPage.getMicroscope();

    for (int b = 0; b < (int) (3.0 * EditorRig::sampleRate / EditorRig::blockSize); ++b)
    {
        rig.play (1);

        if (b % 4 == 3)
            editor.timerTick();
    }

    editor.timerTick();

    // The fetch waits until the view has drawn frames without the capture.
    std::mutex mutex;
    std::condition_variable letGo;
    bool fetchMayGo = false;
    editor.onCaptureChunkCopied = [&] (uint64_t)
    {
        std::unique_lock<std::mutex> lock (mutex);
        letGo.wait (lock, [&]
                    { return fetchMayGo; });
    };

    struct Frame
    {
        FrameLook look;
        int groove;
    };

    std::vector<Frame> frames;
    microscope.setComposedFrameObserver ([&]
                                         {
                                             const FrameLook look (FrameReadBack::read (microscope.openGLContext));
                                             const std::lock_guard<std::mutex> lock (mutex);
                                             frames.push_back ({ look, microscope.getGrooveIndicesDrawn() }); });

    const auto framesSeen = [&]
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return frames.size();
    };

    editor.showPage (1);

    while (framesSeen() < 4)
    {
        microscope.snapAnimation(); // asks for a frame
        dispatchPendingMessages();
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    {
        const std::lock_guard<std::mutex> lock (mutex);
        fetchMayGo = true;
    }

    letGo.notify_all();

    const auto grooveDrawn = [&]
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return ! frames.empty() && frames.back().groove > 0;
    };

    while (! grooveDrawn())
    {
        dispatchPendingMessages();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    microscope.setComposedFrameObserver (nullptr);
    editor.onCaptureChunkCopied = nullptr;

    for (size_t i = 0; i < frames.size(); ++i)
    {
        SCOPED_TRACE (i);
        const auto& look = frames[i].look;

        if (frames[i].groove == 0)
        {
            EXPECT_LT (look.farFromDark, look.samples / 100) << "mean " << look.mean;
        }

        EXPECT_LT (look.mean, 200.0);
        EXPECT_LT (look.white, look.samples / 100) << "mean " << look.mean;
    }

    editor.setVisible (false);
    editor.removeFromDesktop();
}

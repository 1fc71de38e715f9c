#include "../main/EditorRig.h"
#include "MicroscopeView.h"
#include "common/DesktopWindows.h"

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

/** The editor on the desktop at its lathe page, with seconds of groove captured. */
ProbeEditor& openWithCapture (EditorRig& rig)
{
    rig.setLiveSpan (0.0, 60.0);
    auto& editor = rig.open();
    editor.addToDesktop (0);
    editor.setVisible (true);

    for (int b = 0; b < (int) (3.0 * EditorRig::sampleRate / EditorRig::blockSize); ++b)
    {
        rig.play (1);

        if (b % 4 == 3)
            editor.timerTick();
    }

    editor.timerTick();
    return editor;
}

/** Holds the editor's capture fetch while it lives, so that the page's frames stay without a
    groove; the fetch goes on once it is let go or the gate ends.
*/
struct FetchGate
{
    explicit FetchGate (QvnCorvantaVmAudioProcessorEditor& e)
        : editor (e)
    {
        editor.onCaptureChunkCopied = [this] (uint64_t)
        {
            std::unique_lock<std::mutex> lock (mutex);
            letGo.wait (lock, [this]
                        { return fetchMayGo; });
        };
    }

    ~FetchGate()
    {
        open();

        const Watchdog watchdog (std::chrono::seconds (120));

        while (editor.isLoadingGrooveCapture())
        {
            dispatchPendingMessages();
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        editor.onCaptureChunkCopied = nullptr;
    }

    void open()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            fetchMayGo = true;
        }

        letGo.notify_all();
    }

    QvnCorvantaVmAudioProcessorEditor& editor;
    std::mutex mutex;
    std::condition_variable letGo;
    bool fetchMayGo = false;
};

/** Share of the area's pixels that are not the dark background. */
float farFromDarkShare (const juce::Image& image, juce::Rectangle<int> area)
{
    int far = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            far += colourDistance (image.getPixelAt (x, y), juce::Colour (35, 35, 35)) > 3 ? 1 : 0;

    return (float) far / (float) juce::jmax (1, area.getWidth() * area.getHeight());
}

/** Share of the pixels outside the area that differ between the two pictures. */
float changedShareOutside (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int changed = 0, all = 0;

    for (int y = 0; y < a.getHeight(); y += 2)
        for (int x = 0; x < a.getWidth(); x += 2)
            if (! area.contains (x, y))
            {
                changed += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
                ++all;
            }

    return (float) changed / (float) juce::jmax (1, all);
}
} // namespace

// The page opened from the lathe page, the first time and again, while the capture is on its
// way. Its context draws into a window of its own, whose first frame comes once its shaders
// are built: from the moment the rest of the page is on the screen, the microscope's area
// there is the dark background, never the lathe page that lay there before.
TEST (MicroscopeOpening, TheAreaOnTheScreenIsDarkFromThePagesFirstAppearance)
{
    const Watchdog watchdog (std::chrono::seconds (200));
    EditorRig rig;
    auto& editor = openWithCapture (rig);
    auto& microscope = editor.inspectionPage.getMicroscope();
    const FetchGate gate (editor);

    // The editor's first ticks lift its start-up curtain.
    editor.tickByHand();

    for (int tick = 0; tick < 5; ++tick)
        editor.timerTick();

    const auto window = editor.getScreenBounds();
    const auto area = microscope.getScreenBounds() - window.getPosition();

    // Until the lathe page is on the screen, its widgets where the microscope will lie.
    const auto grabOnceTheLatheShows = [&]
    {
        for (;;)
        {
            dispatchPendingMessages();
            std::this_thread::sleep_for (std::chrono::milliseconds (20));

            if (auto lathe = DesktopWindows::grabScreen (window); farFromDarkShare (lathe, area) > 0.2f)
                return lathe;
        }
    };

    for (const auto* opening : { "first opening", "second opening" })
    {
        SCOPED_TRACE (opening);
        const auto lathe = grabOnceTheLatheShows();
        const auto framesBefore = microscope.getFramesBegun();
        editor.showPage (1);

        int grabsWithThePage = 0, grabsAfterFrames = 0;
        float worst = 0.0f;

        // Frame by frame, until some have been drawn since the context's fourth.
        while (grabsAfterFrames < 10)
        {
            microscope.snapAnimation(); // asks for a frame
            dispatchPendingMessages();
            const auto shown = DesktopWindows::grabScreen (window);

            if (changedShareOutside (shown, lathe, area) > 0.1f)
            {
                ++grabsWithThePage;
                worst = juce::jmax (worst, farFromDarkShare (shown, area));
            }

            grabsAfterFrames += microscope.getFramesBegun() >= framesBefore + 4 ? 1 : 0;
        }

        EXPECT_GT (grabsWithThePage, 0);
        EXPECT_LT (worst, 0.01f);

        editor.showPage (0);
    }

    editor.setVisible (false);
    editor.removeFromDesktop();
}

// The page opened the first time, at its first-use view, while the capture is still on its way:
// every frame before the groove arrives shows the dark background, never the disc's centre or
// the room seen from where the camera stood; the groove comes in one frame, at its place, with
// the label unburnt and no white frame.
TEST (MicroscopeOpening, FramesBeforeTheGrooveAreTheDarkBackground)
{
    const Watchdog watchdog (std::chrono::seconds (200));
    EditorRig rig;
    auto& editor = openWithCapture (rig);
    auto& microscope = editor.inspectionPage.getMicroscope();

    // The fetch waits until the view has drawn frames without the capture.
    FetchGate gate (editor);
    std::mutex mutex;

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

    gate.open();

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

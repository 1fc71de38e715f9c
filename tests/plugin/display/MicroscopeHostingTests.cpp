#include "BuiltPlugin.h"
#include "HostAudioThread.h"
#include "ScreenGrab.h"
#include "common/Watchdog.h"

#include <thread>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace
{
/** Turns of the host's message loop, about 10 ms each. */
void idleFor (HostedPlugin& plugin, int turns)
{
    for (int turn = 0; turn < turns; ++turn)
    {
        plugin.idle();
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
}

/** A click of the first button at a point of the screen, as the user's pointer makes it. */
void clickAt (juce::Point<int> point)
{
    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    XTestFakeMotionEvent (display, -1, point.x, point.y, CurrentTime);
    XTestFakeButtonEvent (display, 1, True, CurrentTime);
    XTestFakeButtonEvent (display, 1, False, CurrentTime);
    XSync (display, False);
    XCloseDisplay (display);
}

// The editor's window lies at the screen's origin; at scale 1 its microscope button is here.
constexpr juce::Point<int> microscopeButton { 879, 66 };

using MicroscopeHosting = EachFormat;
} // namespace

TEST_P (MicroscopeHosting, EditorClosesWhileTheMicroscopeDrawsTwentyTimes)
{
    const Watchdog watchdog;
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    HostAudioThread audio (*plugin);

    // The page took the place of the lathe's: most of the microscope's area changed. Only that
    // area is grabbed, as each wait for the view takes many grabs.
    const juce::Rectangle<int> microscopeArea { 15, 40, 535, 460 };
    const auto pageShows = [&] (const juce::Image& before)
    {
        const auto after = grabScreen (microscopeArea);
        int changed = 0, all = 0;

        for (int y = 0; y < microscopeArea.getHeight(); y += 4)
            for (int x = 0; x < microscopeArea.getWidth(); x += 4, ++all)
                changed += before.getPixelAt (x, y) != after.getPixelAt (x, y) ? 1 : 0;

        return changed > all / 2;
    };

    // The microscope's button waits for half a second of captured groove, and an editor learns
    // the capture's length only from the audio thread's answers to its ticks: the host plays a
    // second after each opening, however slowly a loaded machine lets its audio run.
    constexpr int secondOfBlocks = (int) HostAudioThread::sampleRate / HostAudioThread::blockSize + 1;

    for (int cycle = 0; cycle < 20; ++cycle)
    {
        SCOPED_TRACE (cycle);
        ASSERT_TRUE (plugin->openEditor());

        // The editor lifts its start-up curtain and enables the button.
        const auto opened = audio.getBlocks();
        idleFor (*plugin, 40);

        while (audio.getBlocks() < opened + secondOfBlocks)
            idleFor (*plugin, 1);

        const auto before = grabScreen (microscopeArea);
        clickAt (microscopeButton);

        // Every other time the editor closes once the view draws, otherwise while it starts:
        // each time at another moment of its first, animated frames.
        if (cycle % 2 == 0)
        {
            auto shown = false;

            for (int turn = 0; turn < 300 && ! shown; ++turn)
            {
                idleFor (*plugin, 1);
                shown = pageShows (before);
            }

            ASSERT_TRUE (shown);
        }

        idleFor (*plugin, cycle % 7);
        plugin->closeEditor();
        EXPECT_FALSE (plugin->isEditorOpen());
    }

    // The plug-in goes on processing.
    const auto blocks = audio.getBlocks();
    idleFor (*plugin, 10);
    EXPECT_GT (audio.getBlocks(), blocks);
}

INSTANTIATE_TEST_SUITE_P (Formats, MicroscopeHosting, testing::Values (HostedPlugin::Format::vst3, HostedPlugin::Format::vst2), BuiltPlugin::formatName);

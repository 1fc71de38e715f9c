#include "BuiltPlugin.h"
#include "HostAudioThread.h"
#include "HostIdle.h"
#include "HostWindow.h"
#include "MicroscopeButton.h"
#include "common/DesktopWindows.h"
#include "common/Watchdog.h"

namespace
{
using MicroscopeHosting = EachFormat;
} // namespace

TEST_P (MicroscopeHosting, EditorClosesWhileTheMicroscopeDrawsTwentyTimes)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    HostAudioThread audio (*plugin);

    // The page took the place of the lathe's: most of the microscope's area changed. Only that
    // area is grabbed, as each wait for the view takes many grabs.
    const juce::Rectangle<int> microscopeArea { 15, 40, 535, 460 };
    juce::Point<int> origin; // the editor's top left on the screen
    const auto pageShows = [&] (const juce::Image& before)
    {
        const auto after = DesktopWindows::grabScreen (microscopeArea + origin);
        int changed = 0, all = 0;

        for (int y = 0; y < microscopeArea.getHeight(); y += 4)
            for (int x = 0; x < microscopeArea.getWidth(); x += 4, ++all)
                changed += before.getPixelAt (x, y) != after.getPixelAt (x, y) ? 1 : 0;

        return changed > all / 2;
    };

    for (int cycle = 0; cycle < 20; ++cycle)
    {
        SCOPED_TRACE (cycle);
        const Watchdog watchdog; // each cycle: twenty take minutes on a loaded sanitizer build
        ASSERT_TRUE (plugin->openEditor());
        const auto host = waitForHostWindow (*plugin);
        ASSERT_TRUE (host.has_value()) << "the window manager never took the host's window";
        origin = host->origin;

        // The editor lifts its start-up curtain, and enables the button once the audio thread
        // has told it of half a second of captured groove.
        ASSERT_TRUE (idleUntil (*plugin, [&]
                                { return MicroscopeButton::isEnabled (origin); }))
            << "the microscope's button was never enabled";

        // The click goes through the window manager's click-to-focus grab before anything moves
        // the pointer on.
        const auto before = DesktopWindows::grabScreen (microscopeArea + origin);
        DesktopWindows::clickAt (MicroscopeButton::area.getCentre() + origin);
        DesktopWindows::waitForWindowManagerQuietly();

        // Every other time the editor closes once the view draws, otherwise while it starts:
        // each time at another moment of its first, animated frames.
        if (cycle % 2 == 0)
        {
            ASSERT_TRUE (idleUntil (*plugin, [&]
                                    { return pageShows (before); }))
                << "the microscope's page never showed";
        }

        for (int turn = 0; turn < cycle % 7; ++turn)
            idleOnce ({ plugin.get() });

        plugin->closeEditor();
        EXPECT_FALSE (plugin->isEditorOpen());
    }

    // The plug-in goes on processing, and goes with the host.
    const Watchdog watchdog;
    const auto blocks = audio.getBlocks();
    EXPECT_TRUE (idleUntil (*plugin, [&]
                            { return audio.getBlocks() > blocks; }))
        << "the audio thread's blocks stopped";
    audio.stop();
    plugin.reset();
}

INSTANTIATE_TEST_SUITE_P (Formats, MicroscopeHosting, testing::Values (HostedPlugin::Format::vst3, HostedPlugin::Format::vst2), BuiltPlugin::formatName);

#include "PlainDesktop.h"
#include "PlainPlugin.h"
#include "common/StateTimeLimit.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iostream>
#include <map>
#include <thread>
#include <unistd.h>

// A host without JUCE and without an X error handler of its own, as plain Xlib hosts are: the
// first failed request of any Xlib connection in the process ends it, the plug-in's included.
// Each run loads the plug-in, plays it, opens its editor in a window of the host's, has the
// user open one of the editor's dialogs, then ends the editor, the window and the plug-in in
// one of the orders hosts use, and unloads the binary. After each run no window of the
// plug-in's may be left on the screen and no thread of its left in the process.
//
// usage: qvn_unload_host vst2|vst3 BINARY ORDER DIALOG playing|stopped RUNS
//   ORDER    vst2: editclose, close, window-editclose, window-close, editclose-twice
//            vst3: removed, terminate, release-attached, window-removed
//            ("window" first: the host destroys its window before the rest)
//   DIALOG   none, settings, message (a broken help file in HOME), report-chooser (the disc
//            report's save chooser), report (the disc report), export, import (the local
//            data choosers)
//   playing  the audio thread runs until just before the host ends the plug-in itself (after
//            the editor, where the order ends that first); stopped: the user stops it once the
//            dialog shows
//
// It prints "run N ended" after each clean run and exits with 0 once all have; 1 is Xlib's
// default handler at a failed request, 3 a run that could not start, 5 a dialog that did not
// open, 6 a window or a thread of the plug-in's left after a run.
//
// The leak check at its exit is off: it runs after the plug-in has been unloaded, when no leak
// can be told by where it was made, and the software GL driver the plug-in loaded, unloaded with
// it, leaves what it allocated once. The tests that keep the plug-in loaded check its memory.

std::unique_ptr<PlainPlugin> makePlainVst2 (const std::string& binary, std::string& error);
std::unique_ptr<PlainPlugin> makePlainVst3 (const std::string& binary, std::string& error);

extern "C" int __lsan_is_turned_off();
extern "C" __attribute__ ((visibility ("default"))) int __lsan_is_turned_off() { return 1; }

std::unique_ptr<PlainPlugin> PlainPlugin::load (const std::string& format, const std::string& binary, std::string& error)
{
    return format == "vst2" ? makePlainVst2 (binary, error) : makePlainVst3 (binary, error);
}

namespace
{
[[noreturn]] void fail (const std::string& message, int code)
{
    std::cout << message << std::endl;
    std::_Exit (code);
}

/** The host's audio thread: blocks of a steady tone, paced a little like a device. */
class AudioThread
{
public:
    explicit AudioThread (PlainPlugin& pluginToPlay)
        : plugin (pluginToPlay)
    {
        plugin.resume();
        thread = std::thread ([this]
                              { run(); });
    }

    ~AudioThread() { stop(); }

    /** How long the plug-in has played, in seconds. */
    double getSecondsPlayed() const noexcept { return (double) played.load() / PlainPlugin::sampleRate; }

    void stop()
    {
        running = false;

        if (thread.joinable())
            thread.join();
    }

private:
    void run()
    {
        std::vector<float> left ((size_t) PlainPlugin::blockSize), right (left.size()), outLeft (left.size()), outRight (left.size());
        float* inputs[] = { left.data(), right.data() };
        float* outputs[] = { outLeft.data(), outRight.data() };
        long frame = 0;

        while (running)
        {
            for (size_t i = 0; i < left.size(); ++i, ++frame)
            {
                left[i] = 0.3f * (float) std::sin (0.05 * (double) frame);
                right[i] = 0.3f * (float) std::sin (0.05 * (double) frame + 1.0);
            }

            plugin.process (inputs, outputs, PlainPlugin::blockSize);
            played += PlainPlugin::blockSize;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    PlainPlugin& plugin;
    std::atomic<bool> running { true };
    std::atomic<long> played { 0 };
    std::thread thread;
};

/** The threads of the process, by id, with their names. */
std::map<int, std::string> threadsOfProcess()
{
    std::map<int, std::string> threads;

    if (auto* folder = opendir ("/proc/self/task"))
    {
        while (auto* entry = readdir (folder))
        {
            if (entry->d_name[0] == '.')
                continue;

            std::ifstream comm (std::string ("/proc/self/task/") + entry->d_name + "/comm");
            std::string name;
            std::getline (comm, name);
            threads[std::atoi (entry->d_name)] = name;
        }

        closedir (folder);
    }

    return threads;
}

using Point = std::pair<int, int>;

/** How the user opens a dialog, in the editor at scale 1: buttons clicked in turn once they
    light under the pointer (enabled, and the editor has handled what came before), then the
    button that opens it, clicked until the dialog shows; for a dialog of the settings', that
    button's place in the settings dialog, after its page's tab.
*/
struct Clicks
{
    std::vector<Point> litFirst;
    Point opener;
    std::vector<Point> inSettings;
};

Clicks clicksToOpen (const std::string& dialog, int editorWidth)
{
    // The toolbar's buttons are 24 wide with 1 between, the last 3 in from the right edge.
    const Point settingsButton { editorWidth - 41, 14 }, helpButton { editorWidth - 66, 14 };
    // The side's end at the position played ("Set >", "Ok") makes a side long enough for the
    // disc statistics, whose page has the report's buttons.
    const std::vector<Point> toStatistics { { 417, 182 }, { 417, 204 }, { 1017, 63 } };
    // The local data page's tab, then its export or import button, in the settings dialog.
    const Point localDataTab { 47, 126 }, exportButton { 243, 247 }, importButton { 243, 339 };

    if (dialog == "settings")
        return { {}, settingsButton, {} };

    if (dialog == "message")
        return { {}, helpButton, {} };

    if (dialog == "report-chooser")
        return { toStatistics, { 1070, 333 }, {} };

    if (dialog == "report")
        return { toStatistics, { 1006, 333 }, {} };

    if (dialog == "export")
        return { {}, settingsButton, { localDataTab, exportButton } };

    if (dialog == "import")
        return { {}, settingsButton, { localDataTab, importButton } };

    return {};
}

// A button's glyph under the pointer is brighter than this (0-255) while it is enabled: at
// rest, or disabled, it is dimmer.
constexpr int litBrightness = 191;

class Host
{
public:
    Host (PlainDesktop& desktopToUse, PlainPlugin& pluginToUse)
        : desktop (desktopToUse)
        , plugin (pluginToUse)
    {
    }

    /** A turn of the host's GUI loop: its own events, then the plug-in's. */
    void idle()
    {
        desktop.handleEvents();
        plugin.idle();
    }

    bool waitFor (const std::function<bool()>& ready)
    {
        return turnUntil ([this]
                          { idle(); },
                          ready);
    }

    /** The windows besides the host's that the window manager lists: the plug-in's dialogs. */
    std::vector<uint32_t> dialogs (uint32_t hostWindow)
    {
        auto shown = desktop.clients();
        shown.erase (std::remove (shown.begin(), shown.end(), hostWindow), shown.end());
        return shown;
    }

    /** Clicks the points, from the top left of the window origin names, in rounds until more
        than count dialogs show: each click lands harmlessly where an earlier one has not yet
        taken effect. Each round looks for the window again, as the window manager may still
        be placing it.
    */
    bool clickUntilDialogs (const std::vector<Point>& clicks, const std::function<uint32_t()>& origin, uint32_t hostWindow, size_t count)
    {
        const auto deadline = std::chrono::steady_clock::now() + stateTimeLimit;
        const auto opened = [&]
        { return dialogs (hostWindow).size() > count; };

        for (int round = 1; ! opened(); ++round)
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;

            const auto area = desktop.areaOf (origin());

            if (! area)
            {
                idle();
                continue;
            }

            for (const auto& [x, y] : clicks)
            {
                desktop.clickAt (area->x + x, area->y + y);
                const auto roundEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds (std::min (round, 10) * 300);
                turnUntil ([this]
                           { idle(); },
                           [&]
                           { return opened() || std::chrono::steady_clock::now() > roundEnd; });
            }
        }

        return true;
    }

    /** Clicks a button of the editor once its glyph lights under the pointer. The pointer moves
        a pixel each time, so that the editor hears of it also where it lay there before.
    */
    bool clickWhenLit (Point origin, Point button)
    {
        const auto x = origin.first + button.first, y = origin.second + button.second;
        auto nudge = 0;
        const auto lit = [&]
        {
            nudge = 1 - nudge;
            desktop.movePointerTo (x + nudge, y);
            return desktop.brightestIn ({ x - 8, y - 6, 16, 12 }) > litBrightness;
        };

        if (! waitFor (lit))
            return false;

        desktop.clickAt (x, y);
        return true;
    }

    /** Opens the dialog; an empty string, or the step that failed. */
    std::string openDialog (const std::string& dialog, uint32_t hostWindow)
    {
        const auto editor = desktop.areaOf (hostWindow);

        if (! editor)
            return "the host's window has gone";

        const Point origin { editor->x, editor->y };
        const auto clicks = clicksToOpen (dialog, editor->width);

        if (clicks.opener == Point {})
            return {};

        for (const auto& button : clicks.litFirst)
            if (! clickWhenLit (origin, button))
                return "the button at " + std::to_string (button.first) + ", " + std::to_string (button.second) + " never lit";

        if (! clickUntilDialogs (
                { clicks.opener }, [hostWindow]
                { return hostWindow; },
                hostWindow,
                0))
            return "its opener brought no dialog";

        if (clicks.inSettings.empty())
            return {};

        // The settings dialog, the first the editor opened.
        const auto settings = [this, hostWindow]
        {
            const auto shown = dialogs (hostWindow);
            return shown.empty() ? 0u : shown.front();
        };

        if (! clickUntilDialogs (clicks.inSettings, settings, hostWindow, 1))
            return "the settings dialog brought no dialog";

        return {};
    }

private:
    PlainDesktop& desktop;
    PlainPlugin& plugin;
};

std::string describe (const std::map<int, std::string>& threads)
{
    std::string text;

    for (const auto& [id, name] : threads)
        text += " " + std::to_string (id) + " (" + name + ")";

    return text;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 7)
        fail ("usage: qvn_unload_host vst2|vst3 BINARY ORDER DIALOG playing|stopped RUNS", 2);

    const std::string format (argv[1]), binary (argv[2]), order (argv[3]), dialog (argv[4]), audio (argv[5]);
    const auto runs = std::atoi (argv[6]);

    PlainDesktop desktop;

    if (! desktop.isOpen())
        fail ("no display", 3);

    const auto threadsBefore = threadsOfProcess();
    const auto unmanagedBefore = desktop.shownUnmanaged();

    for (int run = 1; run <= runs; ++run)
    {
        std::string error;
        auto plugin = PlainPlugin::load (format, binary, error);

        if (plugin == nullptr)
            fail ("not loaded: " + error, 3);

        Host host (desktop, *plugin);
        auto playing = std::make_unique<AudioThread> (*plugin);
        const auto window = plugin->openEditor (desktop);

        if (window == 0)
            fail ("no editor", 3);

        if (! host.waitFor ([&]
                            { return desktop.showsChildIn (window); }))
            fail ("the editor did not show", 3);

        // The side's end is set where the plug-in has played to: a second in, the side is long
        // enough for the statistics.
        if (! host.waitFor ([&]
                            { return playing->getSecondsPlayed() >= 1.0; }))
            fail ("the plug-in did not play", 3);

        if (const auto failure = host.openDialog (dialog, window); ! failure.empty())
            fail ("the " + dialog + " dialog did not open in run " + std::to_string (run) + ": " + failure, 5);

        // Stopped: the user stops the host's audio with the dialog open.
        const auto stopAudio = [&]
        {
            if (playing != nullptr)
            {
                playing.reset();
                plugin->suspend();
            }
        };

        if (audio == "stopped")
            stopAudio();

        // The user looks a moment; then the host ends it all.
        const auto lookEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds (150);
        host.waitFor ([&]
                      { return std::chrono::steady_clock::now() > lookEnd; });

        if (const auto failure = plugin->endAndUnload (order, desktop, window, stopAudio); ! failure.empty())
            fail (failure, 3);

        plugin.reset();

        // The plug-in's threads end with its end, and its windows go with them.
        const auto threadsLeft = [&]
        {
            auto left = threadsOfProcess();

            for (const auto& [id, name] : threadsBefore)
                left.erase (id);

            return left;
        };
        const auto windowsLeft = [&]
        {
            auto unmanaged = desktop.shownUnmanaged();

            for (const auto w : unmanagedBefore)
                unmanaged.erase (w);

            return desktop.clients().size() + unmanaged.size();
        };

        if (! turnUntil ([&]
                         { desktop.handleEvents(); },
                         [&]
                         { return threadsLeft().empty() && windowsLeft() == 0; }))
        {
            fail ("after run " + std::to_string (run) + ": threads left:" + describe (threadsLeft()) + "; windows left: " + std::to_string (windowsLeft()), 6);
        }

        std::cout << "run " << run << " ended" << std::endl;
    }

    return 0;
}

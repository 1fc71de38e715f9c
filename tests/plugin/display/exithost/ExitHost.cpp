#include "HostedPlugin.h"

#include <cstdlib>
#include <iostream>

#include <X11/Xlib.h>

// A host that ends its process while the plug-in's editor has just opened, as a host that
// quits or fails then does: it loads the plug-in, opens the editor, lets its message loop run
// a given number of turns, and ends. It never closes the editor nor unloads the plug-in.
//
// usage: qvn_exit_host vst3|vst2 PLUGIN exit|xerror|opening TURNS
//   exit    calls exit (0)
//   xerror  makes a request that fails, with Xlib's default error handler, which ends the
//           process with exit (1)
//   opening (VST3) calls exit (0) once the plug-in has made its editor, before the host has
//           placed it in a window: the plug-in's own message thread still runs it

namespace
{
HostedPlugin* keptPlugin = nullptr;
juce::AudioPluginInstance* keptInstance = nullptr;

/** The host's own work at exit, which runs after the plug-in's statics have gone (they came
    later): here a pause, in which whatever of the plug-in still runs meets them gone. */
void hostExitWork() { juce::Thread::sleep (500); }

[[noreturn]] void failXRequest()
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
    {
        std::cerr << "no display\n";
        std::_Exit (3);
    }

    XSetErrorHandler (nullptr);
    // No window has this id: the server answers BadWindow, which the default handler ends
    // the process on.
    XMapWindow (display, (Window) 0x1fffffff);
    XSync (display, False);

    std::cerr << "the failed request did not end the process\n";
    std::_Exit (4);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 5)
    {
        std::cerr << "usage: qvn_exit_host vst3|vst2 PLUGIN exit|xerror|opening TURNS\n";
        return 2;
    }

    const juce::String formatName (argv[1]), mode (argv[3]);
    const auto turns = juce::String (argv[4]).getIntValue();
    const auto format = formatName == "vst2" ? HostedPlugin::Format::vst2 : HostedPlugin::Format::vst3;

    std::atexit (hostExitWork);
    juce::ScopedJuceInitialiser_GUI juce;
    juce::String error;
    auto plugin = mode == "opening" ? nullptr : HostedPlugin::load (format, juce::File (argv[2]), error);

    if (mode == "opening")
    {
        juce::VST3PluginFormat vst3;
        juce::OwnedArray<juce::PluginDescription> types;
        vst3.findAllTypesForFile (types, argv[2]);
        auto instance = types.isEmpty() ? nullptr : vst3.createInstanceFromDescription (*types[0], 48000.0, 512, error);

        if (instance == nullptr || instance->createEditorIfNeeded() == nullptr)
        {
            std::cerr << "no editor: " << error << "\n";
            std::_Exit (3);
        }

        keptInstance = instance.release();

        for (int turn = 0; turn < turns; ++turn)
            juce::Thread::sleep (10);

        std::exit (0);
    }

    if (plugin == nullptr)
    {
        std::cerr << "not loaded: " << error << "\n";
        std::_Exit (3);
    }

    if (! plugin->openEditor())
    {
        std::cerr << "no editor\n";
        std::_Exit (3);
    }

    for (int turn = 0; turn < turns; ++turn)
        plugin->idle();

    // The plug-in and its editor are left as they are, as a host that quits leaves them; kept
    // where the leak check finds them.
    keptPlugin = plugin.release();

    if (mode == "xerror")
        failXRequest();

    std::exit (0);
}

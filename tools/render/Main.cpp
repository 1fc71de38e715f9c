/*
 * Turns the command line into RenderJob::Settings, then either lists the plug-in or hands the
 * settings to RenderJob::run and prints what it measured. Options are read first and checked
 * together afterwards, so their order rarely matters. Results go to standard output; warnings,
 * errors and progress go to standard error. The exit code is 1 for a bad command line, 2 when
 * loading or rendering fails and 0 otherwise. Signal handlers are set before anything else, so
 * that an interrupted render can remove its unfinished files.
 */
#include "RenderJob.h"
#include "TargetFile.h"
#include "processor/ParameterTable.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <unistd.h>

namespace
{
// The defaults and ranges in this text are written by hand: change them together with
// RenderJob::Settings and the checks in main.
void printUsage()
{
    std::cout << "Renders audio through the built QVN Corvanta KVO plug-in.\n\n"
                 "usage: qvn_render [options]\n"
                 "  --in FILE        WAV file to render (default: the built-in test programme)\n"
                 "  --out FILE       WAV file to write (default: render.wav); it runs 1.8 s past the\n"
                 "                   programme, which the playback in variable pitch may still fill\n"
                 "  --plugin PATH    the plug-in to load (default: the one built with this tool)\n"
                 "  --vst2           load the VST2 build through its entry point instead of the VST3\n"
                 "  --set ID=TEXT    set a parameter, by id, name or index, from its display text\n"
                 "  --state FILE     restore a saved state chunk before the --set values\n"
                 "  --save-state F   save the plug-in's state chunk after the render\n"
                 "  --seed N         the plug-in's random seed, 0 to 9999998 (default 1), so that reruns match\n"
                 "  --rate HZ        sample rate of the built-in programme (default 48000)\n"
                 "  --block N        host block size (default 512)\n"
                 "  --bits N         16, 24 or 32 (float) bits per sample (default 24)\n"
                 "  --realtime       tell the plug-in that it runs in real time, not offline\n"
                 "  --list           list the plug-in's latency, parameters and programs (after --state and\n"
                 "                   --set, at --rate) and exit\n";
}

// Loads through RenderJob::load, as a render does, so the values listed already include the state
// file and each --set. Returns the exit code for main.
int listPlugin (const RenderJob::Settings& settings)
{
    RenderJob::Result result;
    auto plugin = RenderJob::load (settings, result);

    // Printed before the null check: one --set may have left a warning before a later one made the
    // load fail.
    for (const auto& warning : result.warnings)
        std::cerr << "Warning: " << warning << "\n";

    if (plugin == nullptr)
    {
        std::cerr << result.error << "\n";
        return 2;
    }

    // The latency follows the quality and the sample rate: it is measured as a render would be.
    plugin->prepare (settings.programmeRate, settings.blockSize);
    // Read between prepare and release, while the plug-in is set up for this rate and block size.
    const auto latency = plugin->getLatencySamples();
    plugin->release();

    std::cout << plugin->getName() << " by " << plugin->getVendor() << "\n"
              << "Latency: " << latency << " samples at " << settings.programmeRate << " Hz ("
              << juce::String (1000.0 * latency / settings.programmeRate, 2) << " ms)\n"
              << "Parameters, by index, id and name (--set takes each):\n";

    // HostedPlugin hands out names but no ids, so the ids come from the product's own table,
    // matched by index.
    const auto table = createParameters();
    int idWidth = 0;

    for (int i = 0; i < table->getNumParameters(); ++i)
        idWidth = juce::jmax (idWidth, table->getParameter (i).getID().length());

    for (int i = 0; i < plugin->getNumParameters(); ++i)
    {
        // A plug-in parameter past the end of the table has no id to show and gets a dash.
        const auto id = i < table->getNumParameters() ? table->getParameter (i).getID() : juce::String ("-");
        const auto line = juce::String (i).paddedLeft (' ', 4) + "  " + id.paddedRight (' ', idWidth) + "  " + plugin->getParameterName (i) + " = "
                          + plugin->getParameterText (i) + " " + plugin->getParameterLabel (i);
        // A parameter without a label would otherwise leave a space at the end of its line.
        std::cout << line.trimEnd() << "\n";
    }

    std::cout << "Programs:\n";

    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        std::cout << (juce::String (i).paddedLeft (' ', 4) + "  " + plugin->getProgramName (i)).trimEnd() << "\n";

    return 0;
}

// Options take whole numbers as written, digits alone: anything else, or a number past the int
// range (which would wrap round), reads as -1, which no option accepts.
int readWholeNumber (const juce::String& text)
{
    const auto digits = text.trim();

    // Leading zeros don't count towards the nine digits: "0000000000512" gives 512, and "000"
    // gives 0. Nine digits reach 999999999 at most, which fits an int; 2000000000 would fit too
    // but is refused for its ten digits. "-5" and "1e3" fail on their characters.
    if (digits.isEmpty() || ! digits.containsOnly ("0123456789") || digits.trimCharactersAtStart ("0").length() > 9)
        return -1;

    return digits.getIntValue();
}

// Runs as a signal handler, possibly in the middle of an allocation or a write, so whatever is
// called from here must be async-signal-safe.
extern "C" void endOnSignal (int signalNumber)
{
    TargetFile::removeUnfinishedFiles();

    // The handler was reset to the default action as it was entered: raised again, the signal
    // ends the process as it would have, and the caller sees which signal it was.
    std::raise (signalNumber);
}

// Ctrl+C, a terminal closed and a polite kill end a render without leaving its new files behind.
// A signal that the caller ignores (as nohup ignores a hang-up) stays ignored.
void removeUnfinishedFilesOnSignals()
{
    for (const auto signalNumber : { SIGINT, SIGTERM, SIGHUP })
    {
        struct sigaction previous
        {
        };

        // With a null new action, sigaction only reports the present one, so an ignored signal is
        // left untouched.
        if (::sigaction (signalNumber, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
            continue;

        struct sigaction action
        {
        };

        action.sa_handler = endOnSignal;
        // endOnSignal relies on this reset: without it, the signal it raises would enter the
        // handler again instead of ending the process.
        action.sa_flags = static_cast<int> (SA_RESETHAND);
        // Only the signal being handled is held back meanwhile; another of the three can still
        // interrupt the handler.
        sigemptyset (&action.sa_mask);
        ::sigaction (signalNumber, &action, nullptr);
    }
}

void showProgress (double done)
{
    // The carriage return rewrites the same line. The share only grows, so a new text is never
    // shorter than the old one and leaves no stray characters.
    std::cerr << "\rRendering " << juce::roundToInt (done * 100.0) << " %" << (done >= 1.0 ? "\n" : "") << std::flush;
}
} // namespace

int main (int argc, char** argv)
{
    removeUnfinishedFilesOnSignals();

    // The tool opens no window. Where DISPLAY is unset, JUCE in the plug-in it loads tries
    // display :0 all the same as the plug-in starts, and talks to whatever server answers there:
    // a name that no server answers to keeps the plug-in from reaching for one.
    if (const auto* display = std::getenv ("DISPLAY"); display == nullptr || *display == 0)
        setenv ("DISPLAY", ":none", 1);

    // Lives until main returns, longer than the plug-ins, which are local to listPlugin and
    // RenderJob::run.
    juce::ScopedJuceInitialiser_GUI juce;

    RenderJob::Settings settings;
    settings.plugin = juce::File (QVN_VST3_PLUGIN_PATH);
    settings.output = juce::File::getCurrentWorkingDirectory().getChildFile ("render.wav");
    bool list = false, pluginGiven = false;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        const auto hasValue = i + 1 < argc;
        // Fetched for plain flags too, which ignore it; only the branch for options with a value
        // steps past it.
        const auto value = hasValue ? juce::String (argv[i + 1]) : juce::String();
        const auto file = [&]
        { return juce::File::getCurrentWorkingDirectory().getChildFile (value); };

        if (arg == "--help" || arg == "-h")
        {
            printUsage();
            return 0;
        }

        if (arg == "--vst2")
            settings.format = HostedPlugin::Format::vst2;
        else if (arg == "--realtime")
            settings.offline = false;
        else if (arg == "--list")
            list = true;
        else if (! hasValue)
        {
            // An unknown option lands here only as the last argument; with something after it, it
            // is refused in the branch below.
            std::cerr << "Unknown option or missing value: " << arg << "\n";
            printUsage();
            return 1;
        }
        else
        {
            // The next argument is taken whatever it looks like: "--out --list" names a file
            // called "--list".
            ++i;

            // A repeated option replaces the earlier value, while each --set is added and applied
            // in the order given. The text is split at the first equals sign, so "a=b=c" sets a to
            // "b=c".
            if (arg == "--in")
                settings.input = file();
            else if (arg == "--out")
                settings.output = file();
            else if (arg == "--plugin")
            {
                settings.plugin = file();
                pluginGiven = true;
            }
            else if (arg == "--state")
                settings.state = file();
            else if (arg == "--save-state")
                settings.savedState = file();
            else if (arg == "--seed")
                settings.seed = readWholeNumber (value);
            else if (arg == "--rate")
                settings.programmeRate = value.getDoubleValue();
            else if (arg == "--block")
                settings.blockSize = readWholeNumber (value);
            else if (arg == "--bits")
                settings.bitsPerSample = readWholeNumber (value);
            else if (arg == "--set" && value.containsChar ('='))
                settings.parameters.add ({ value.upToFirstOccurrenceOf ("=", false, false),
                                           value.fromFirstOccurrenceOf ("=", false, false) });
            else
            {
                std::cerr << "Unknown option or bad value: " << arg << " " << value << "\n";
                printUsage();
                return 1;
            }
        }
    }

    // Decided after the loop, so that --plugin wins whether it stands before or after --vst2.
    if (settings.format == HostedPlugin::Format::vst2 && ! pluginGiven)
        settings.plugin = juce::File (QVN_VST2_PLUGIN_PATH);

    // The rate test is a negated range because NaN fails both comparisons and is refused that way.
    // A -1 from readWholeNumber fails the block size and bit depth tests. The rate is checked even
    // with --in, where the file's own rate is used.
    if (! (settings.programmeRate >= RenderJob::minSampleRate && settings.programmeRate <= RenderJob::maxSampleRate) || settings.blockSize < 1
        || settings.blockSize > 65536 || ! (settings.bitsPerSample == 16 || settings.bitsPerSample == 24 || settings.bitsPerSample == 32))
    {
        std::cerr << "Rate, block size or bit depth out of range\n";
        return 1;
    }

    // Accepts both ends, 0 included; the -1 of an unreadable seed fails.
    if (! juce::isPositiveAndNotGreaterThan (settings.seed, RenderJob::maxSeed))
    {
        std::cerr << "The seed is a whole number from 0 to " << RenderJob::maxSeed << "\n";
        return 1;
    }

    // Comes after the checks, since listPlugin prepares the plug-in with this rate and block size.
    if (list)
        return listPlugin (settings);

    // A default-constructed File means no --in was given, the same test that makes RenderJob
    // generate the programme.
    std::cout << "Rendering " << (settings.input == juce::File() ? juce::String ("the built-in test programme") : settings.input.getFullPathName())
              << " to " << settings.output.getFullPathName() << "\n";

    // Progress is for a person at a terminal; a log file keeps the warnings and errors alone.
    const auto result = RenderJob::run (settings, isatty (STDERR_FILENO) != 0 ? RenderJob::Progress (showProgress) : RenderJob::Progress());

    for (const auto& warning : result.warnings)
        std::cerr << "Warning: " << warning << "\n";

    if (! result.ok)
    {
        std::cerr << "Render failed: " << result.error << "\n";
        return 2;
    }

    // The floor keeps a silent render, peak 0, at -200 dB instead of minus infinity; a peak of 0.5
    // gives -6.02.
    const auto peakDb = juce::Decibels::gainToDecibels (result.peak, -200.0f);
    // Uses the rate of the render, which with --in is the file's: 480 samples at 48000 Hz are
    // 10.00 ms. The real-time factor is audio time over processing time, so 10 s processed in 2 s
    // shows 5.00 x.
    std::cout << "Latency: " << result.latencySamples << " samples ("
              << juce::String (1000.0 * result.latencySamples / result.sampleRate, 2) << " ms)\n"
              << "Output peak: " << juce::String (result.peak, 6) << " (" << juce::String (peakDb, 2) << " dBFS)\n"
              << "Real-time factor: " << juce::String (result.realTimeFactor, 2) << " x\n";
    return 0;
}

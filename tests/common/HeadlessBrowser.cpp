/*
 * Runs the browser as a child process and collects what it prints. Both public calls only choose
 * switches and hand over to run(), which finds the program, gives it a throwaway profile, reads
 * its output up to a deadline and removes the profile again. Nothing is kept between runs.
 */
#include "HeadlessBrowser.h"

namespace HeadlessBrowser
{
namespace
{
    Result run (juce::StringArray arguments, const juce::File& page, int timeLimitMs)
    {
        Result result;
        const auto program = find();

        // Without a browser the caller gets the untouched Result: not finished, exit code -1, no
        // output.
        if (! program.existsAsFile())
            return result;

        const juce::TemporaryFile profile;
        profile.getFile().createDirectory();

        juce::StringArray command { program.getFullPathName(),
                                    "--headless",
                                    "--no-sandbox",
                                    "--disable-gpu",
                                    "--disable-background-networking",
                                    "--disable-component-update",
                                    "--disable-sync",
                                    "--no-first-run",
                                    "--host-resolver-rules=MAP * ~NOTFOUND",
                                    "--user-data-dir=" + profile.getFile().getFullPathName() };
        command.addArray (arguments);
        // The page goes last, after the switches, as a file URL.
        command.add (juce::URL (page).toString (false));

        juce::ChildProcess process;

        // Only standard output is asked for, so messages on standard error do not mix with a
        // dumped document.
        if (process.start (command, juce::ChildProcess::wantStdOut))
        {
            // Read as it comes: a full pipe would stall the browser.
            const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeLimitMs;
            juce::MemoryOutputStream output;
            char buffer[4096];

            for (;;)
            {
                const auto n = process.readProcessOutput (buffer, (int) sizeof (buffer));

                if (n > 0)
                    output.write (buffer, (size_t) n);
                else if (! process.isRunning())
                    break;
                else
                    juce::Thread::sleep (5);

                // Checked after each read, whether or not it brought data, so a browser that keeps
                // printing is cut off too.
                if (juce::Time::getMillisecondCounter() > deadline)
                {
                    process.kill();
                    break;
                }
            }

            // A killed process is no longer running either, so the deadline has to be tested as
            // well to tell it from one that ended by itself.
            result.finished = ! process.isRunning() && juce::Time::getMillisecondCounter() <= deadline;
            result.exitCode = (int) process.getExitCode();
            result.output = output.toUTF8();
        }

        // The temporary file's own clean-up does not remove a folder with content, so the profile
        // is emptied here.
        profile.getFile().deleteRecursively();
        return result;
    }
} // namespace

juce::File find()
{
    // Empty and relative entries are skipped. Both names are tried in one folder before the next,
    // so the order of PATH decides first.
    for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
        for (const auto* name : { "chromium", "chromium-browser" })
            if (folder.isNotEmpty() && juce::File::isAbsolutePath (folder))
                if (const auto candidate = juce::File (folder).getChildFile (name); candidate.existsAsFile())
                    return candidate;

    // May not exist, which is why run() checks the file before starting it.
    return juce::File ("/usr/bin/chromium");
}

Result dumpDom (const juce::File& page, int timeLimitMs)
{
    return run ({ "--dump-dom" }, page, timeLimitMs);
}

// The picture goes to the png file, not into the Result. Width 800 and height 600 become
// "--window-size=800,600".
Result screenshot (const juce::File& page, const juce::File& png, int width, int height, int timeLimitMs)
{
    return run ({ "--hide-scrollbars",
                  "--window-size=" + juce::String (width) + "," + juce::String (height),
                  "--screenshot=" + png.getFullPathName() },
                page,
                timeLimitMs);
}
} // namespace HeadlessBrowser

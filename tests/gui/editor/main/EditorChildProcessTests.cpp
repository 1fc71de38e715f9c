#include "EditorRig.h"
#include "common/Watchdog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>
#include <unistd.h>

namespace
{
struct ChildProcess
{
    int pid;
    char state;
};

/** The processes whose parent is this one, with their states ('Z' for one left to reap). */
std::vector<ChildProcess> childrenOfThisProcess()
{
    std::vector<ChildProcess> children;

    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        const auto name = entry.getFile().getFileName();

        if (! name.containsOnly ("0123456789"))
            continue;

        // /proc reports no size, so JUCE's file reading would see an empty file.
        std::ifstream in (entry.getFile().getChildFile ("stat").getFullPathName().toStdString());
        const juce::String stat (std::string (std::istreambuf_iterator<char> (in), {}));

        // After the command's closing parenthesis: the state, then the parent.
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), " ", {});

        if (fields.size() > 1 && fields[1].getIntValue() == (int) getpid())
            children.push_back ({ name.getIntValue(), (char) fields[0][0] });
    }

    return children;
}
} // namespace

// The report viewer and the product link start the desktop's opener and leave nothing behind
// for the host to reap: once both openers have run, no process the editor started remains a
// child of the host, finished or not.
TEST (EditorChildProcesses, TheReportViewerAndTheProductLinkLeaveNoProcessToReap)
{
    const Watchdog watchdog;
    EditorRig rig;
    auto& e = rig.open();

    // A stand-in for the desktop's opener that notes what it opened, one file per run.
    const auto bin = rig.home.getFolder().getChildFile ("bin");
    const auto records = rig.home.getFolder().getChildFile ("opened");
    ASSERT_TRUE (bin.createDirectory());
    ASSERT_TRUE (records.createDirectory());
    const auto opener = bin.getChildFile ("xdg-open");
    ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\ncd '" + records.getFullPathName() + "' && printf '%s\\n' \"$1\" > part.$$ && mv part.$$ run.$$\n",
                                         false,
                                         false,
                                         "\n"));
    ASSERT_TRUE (opener.setExecutePermission (true));

    const juce::String previousPath (std::getenv ("PATH"));
    setenv ("PATH", (bin.getFullPathName() + ":" + previousPath).toRawUTF8(), 1);

    std::set<int> before;

    for (const auto& child : childrenOfThisProcess())
        before.insert (child.pid);

    e.inspectionPage.projectReportButton.triggerClick();
    dispatchPendingMessages();
    e.QvnCorvantaVmAudioProcessorEditor::buttonClicked (&e.productPageButton);

    const auto runs = [&records]
    { return records.findChildFiles (juce::File::findFiles, false, "run.*"); };

    while (runs().size() < 2)
        std::this_thread::yield();

    setenv ("PATH", previousPath.toRawUTF8(), 1);

    juce::StringArray opened;

    for (const auto& run : runs())
        opened.add (run.loadFileAsString().trim());

    opened.sort (false);
    EXPECT_TRUE (opened[0].endsWith ("Corvanta Report.html")) << opened[0];
    EXPECT_TRUE (opened[1].startsWith ("https://")) << opened[1];

    // Whatever the editor started has ended by now, or is no child of this process: wait for
    // every new child to end, then none may be left to reap.
    const auto newChildren = [&before]
    {
        std::vector<ChildProcess> found;

        for (const auto& child : childrenOfThisProcess())
            if (before.count (child.pid) == 0)
                found.push_back (child);

        return found;
    };

    for (auto running = true; running;)
    {
        running = false;

        for (const auto& child : newChildren())
            running = running || child.state != 'Z';

        if (running)
            std::this_thread::yield();
    }

    for (const auto& child : newChildren())
        ADD_FAILURE() << "process " << child.pid << " is left for the host to reap (state " << child.state << ")";
}

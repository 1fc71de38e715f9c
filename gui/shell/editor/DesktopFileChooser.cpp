#include "gui/shell/editor/DesktopFileChooser.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
/** The processes this thread has started and not yet reaped. */
std::vector<int> childrenOfThisThread()
{
    const auto thread = (long) syscall (SYS_gettid);
    std::ifstream list ("/proc/self/task/" + std::to_string (thread) + "/children");
    std::vector<int> children;

    for (int pid = 0; list >> pid;)
        children.push_back (pid);

    return children;
}
} // namespace

DesktopFileChooser::~DesktopFileChooser()
{
    close();
}

bool DesktopFileChooser::launch (std::unique_ptr<juce::FileChooser> newChooser, int flags, std::function<void (const juce::File&)> done)
{
    if (isOpen() || newChooser == nullptr)
        return false;

    chooser = std::move (newChooser);
    const auto before = childrenOfThisThread();

    // By its answer the chooser has waited for its dialog's process, and touches nothing of
    // itself after this callback: it can go here.
    chooser->launchAsync (flags, [this, done = std::move (done)] (const juce::FileChooser& answered)
                          {
                              const auto file = answered.getResult();
                              dialogProcesses.clear();
                              chooser.reset();
                              done (file); });

    // The dialog's process is the one child the launch left running; JUCE's own dialog has none.
    for (const auto pid : childrenOfThisThread())
        if (std::find (before.begin(), before.end(), pid) == before.end())
            dialogProcesses.push_back (pid);

    return true;
}

void DesktopFileChooser::close()
{
    if (! isOpen())
        return;

    // The chooser kills its dialog as it goes; the dead process is reaped here.
    chooser.reset();

    for (const auto pid : dialogProcesses)
        while (waitpid (pid, nullptr, 0) < 0 && errno == EINTR)
        {
        }

    dialogProcesses.clear();
}

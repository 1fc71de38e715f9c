#include "gui/shell/editor/DesktopFileChooser.h"

#include "gui/toolkit/components/WindowStacking.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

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

/** ".zip" for "*.zip"; empty for a list of patterns or a wildcard extension. */
juce::String extensionOf (const juce::String& pattern)
{
    const auto trimmed = pattern.trim();
    const auto extension = trimmed.substring (1);

    if (! trimmed.startsWith ("*.") || extension.length() < 2 || extension.containsAnyOf (";, *?"))
        return {};

    return extension;
}
} // namespace

DesktopFileChooser::~DesktopFileChooser()
{
    close();
}

juce::File DesktopFileChooser::defaultFolder()
{
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);

    // JUCE names the desktop folder whether or not it exists; a missing one would be offered
    // as the file's name.
    return desktop.isDirectory() ? desktop : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

juce::File DesktopFileChooser::withPatternExtension (const juce::File& chosen, const juce::String& pattern)
{
    const auto extension = extensionOf (pattern);

    if (chosen == juce::File() || extension.isEmpty() || chosen.getFileName().endsWithIgnoreCase (extension))
        return chosen;

    return chosen.getSiblingFile (chosen.getFileName() + extension);
}

juce::String DesktopFileChooser::fileNameFor (const juce::String& text, const juce::String& fallback, const juce::String& pattern)
{
    auto name = juce::File::createLegalFileName (text.trim()).trim();

    if (name.isEmpty() || name.containsOnly ("."))
        name = fallback;

    const auto extension = extensionOf (pattern);
    return name.endsWithIgnoreCase (extension) ? name : name + extension;
}

bool DesktopFileChooser::launch (const Request& request, std::function<void (const juce::File&)> done)
{
    if (isOpen())
        return false;

    current = request;
    whenDone = std::move (done);
    owner = request.owner;

    const auto start = request.saving && request.fileName.isNotEmpty() ? request.startFolder.getChildFile (request.fileName) : request.startFolder;
    const auto flags = request.saving ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::warnAboutOverwriting
                                      : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

    // No parent: JUCE's own dialog is then a desktop window, never drawn below a native child
    // window of the editor.
    chooser = std::make_unique<juce::FileChooser> (request.title, start, request.pattern, true, false, nullptr);

    const auto before = childrenOfThisThread();
    auto* modalBefore = juce::Component::getCurrentlyModalComponent();

    // By its answer the chooser has waited for its dialog's process, and touches nothing of
    // itself after this callback: it can go here.
    chooser->launchAsync (flags, [this] (const juce::FileChooser& answer)
                          {
                              const auto file = answer.getResult();
                              dialogProcesses.clear();
                              chooser.reset();
                              answered (file); });

    // The dialog's process is the one child the launch left running; JUCE's own dialog has none.
    for (const auto pid : childrenOfThisThread())
        if (std::find (before.begin(), before.end(), pid) == before.end())
            dialogProcesses.push_back (pid);

    auto* box = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());

    if (auto* ownerComponent = owner.getComponent(); box != nullptr && box != modalBefore && ownerComponent != nullptr)
    {
        box->centreAroundComponent (ownerComponent->getTopLevelComponent(), box->getWidth(), box->getHeight());
        WindowStacking::keepAbove (*box, *ownerComponent);
    }

    return true;
}

void DesktopFileChooser::answered (const juce::File& chosen)
{
    const auto file = current.saving ? withPatternExtension (chosen, current.pattern) : chosen;

    // The dialog asked before replacing the name it showed, not the one with the extension.
    if (file != chosen && file.exists())
        return askBeforeReplacing (file);

    finish (file);
}

void DesktopFileChooser::askBeforeReplacing (const juce::File& file)
{
    const juce::WeakReference<DesktopFileChooser> self (this);
    const auto message = "There's already a file called: " + file.getFullPathName() + "\n\nAre you sure you want to overwrite it?";
    auto* ownerWindow = owner != nullptr ? owner->getTopLevelComponent() : nullptr;

    auto replied = [self, file] (int answer)
    {
        if (auto* chooserOwner = self.get())
        {
            chooserOwner->question = nullptr;
            chooserOwner->finish (answer != 0 ? file : juce::File());
        }
    };

    juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon, "File already exists", message, "Overwrite", "Cancel", ownerWindow, juce::ModalCallbackFunction::create (std::move (replied)));
    question = juce::Component::getCurrentlyModalComponent();
}

void DesktopFileChooser::finish (const juce::File& file)
{
    auto done = std::exchange (whenDone, nullptr);

    if (done)
        done (file);
}

void DesktopFileChooser::close()
{
    whenDone = nullptr;

    if (auto* box = question.getComponent())
    {
        question = nullptr;
        box->exitModalState (0);
    }

    if (chooser == nullptr)
        return;

    // The chooser kills its dialog as it goes; the dead process is reaped here.
    chooser.reset();

    for (const auto pid : dialogProcesses)
        while (waitpid (pid, nullptr, 0) < 0 && errno == EINTR)
        {
        }

    dialogProcesses.clear();
}

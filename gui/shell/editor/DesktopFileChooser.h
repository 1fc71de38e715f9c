#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** Owns a juce::FileChooser while its dialog is open. On Linux the desktop's dialog (zenity or
    kdialog) is a child process, which JUCE's chooser kills but never waits for when it goes
    while the dialog is open: the process would stay for the host to reap. This owner notes
    the dialog's process as it starts and waits for it when it ends the chooser early.

    Message thread only.
*/
class DesktopFileChooser
{
public:
    DesktopFileChooser() = default;

    /** Closes a dialog still open; its answer never arrives. */
    ~DesktopFileChooser();

    bool isOpen() const noexcept { return chooser != nullptr; }

    /** Shows the chooser's dialog with JUCE's flags; done gets the chosen file, or no file
        when cancelled. False, and nothing shown, while a dialog is already open.
    */
    bool launch (std::unique_ptr<juce::FileChooser> newChooser, int flags, std::function<void (const juce::File&)> done);

    /** Ends an open dialog without an answer, and reaps its process. */
    void close();

private:
    std::unique_ptr<juce::FileChooser> chooser;
    std::vector<int> dialogProcesses;

    JUCE_DECLARE_NON_COPYABLE (DesktopFileChooser)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** Owns a juce::FileChooser while its dialog is open.

    The dialog is a desktop window of its own, never a child of the editor: drawn inside the
    editor it would lie below the editor's native child windows (the microscope's GL view).
    JUCE's own dialog, shown where no desktop dialog tool is installed, is tied to the owner's
    window so that the window manager keeps it above (see WindowStacking), centred on it, and
    its text fields are given dark text on their light ground.

    A save dialog offers a file name in its start folder; a chosen name without the pattern's
    extension gets it, and when that names a file that exists the user is asked before it is
    replaced.

    On Linux the desktop's dialog (zenity or kdialog) is a child process, which JUCE's chooser
    kills but never waits for when it goes while the dialog is open: the process would stay for
    the host to reap. This owner notes the dialog's process as it starts and waits for it when
    it ends the chooser early.

    Message thread only.
*/
class DesktopFileChooser
{
public:
    struct Request
    {
        juce::String title;
        juce::File startFolder;
        juce::String fileName; // offered in a save dialog; empty for none
        juce::String pattern; // one pattern such as "*.zip"
        bool saving = false;
        juce::Component* owner = nullptr; // the dialog stays above this component's window
    };

    DesktopFileChooser() = default;

    /** Closes a dialog still open; its answer never arrives. */
    ~DesktopFileChooser();

    /** The user's desktop folder when it exists, else the home folder. */
    static juce::File defaultFolder();

    /** The file with the pattern's extension added when it has another or none
        ("disc" and "*.html" give "disc.html"); an empty file or a pattern of no one extension
        leaves it as it is.
    */
    static juce::File withPatternExtension (const juce::File& chosen, const juce::String& pattern);

    /** A name for a file: the text made legal for a file name, else the fallback, with the
        pattern's extension.
    */
    static juce::String fileNameFor (const juce::String& text, const juce::String& fallback, const juce::String& pattern);

    bool isOpen() const noexcept { return chooser != nullptr || question != nullptr; }

    /** Shows the dialog; done gets the chosen file, or no file when cancelled. False, and
        nothing shown, while a dialog is already open.
    */
    bool launch (const Request& request, std::function<void (const juce::File&)> done);

    /** Ends an open dialog without an answer, and reaps its process. */
    void close();

private:
    void answered (const juce::File& chosen);
    void askBeforeReplacing (const juce::File& file);
    void finish (const juce::File& file);

    std::unique_ptr<juce::FileChooser> chooser;
    std::vector<int> dialogProcesses;
    Request current;
    std::function<void (const juce::File&)> whenDone;
    juce::Component::SafePointer<juce::Component> owner;
    juce::Component::SafePointer<juce::Component> question;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DesktopFileChooser)
    JUCE_DECLARE_NON_COPYABLE (DesktopFileChooser)
};

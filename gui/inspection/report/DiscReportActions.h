#pragma once

#include "gui/shell/editor/DesktopFileChooser.h"
#include "processor/DiscReport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class ParamController;
class QvnCorvantaVmAudioProcessor;

/** The inspection page's two report buttons: view writes the disc report to a fixed file in
    the maker's folder and opens it with the system's default handler; export asks for a file
    and writes the report there, remembering the folder for next time.

    Before the report reads the sides, the active side's live settings are stored into its
    entry. A report that cannot be written opens nothing and stores no folder: a message names
    the file and why instead, so that an old report never shows stale numbers as new.

    The system's parts (the opener, the file chooser, the message box) can be replaced for a
    scope, so that tests start no program and open no window. Message thread only.
*/
class DiscReportActions
{
public:
    static constexpr const char* exportSection = "lastReportExportDir";
    static constexpr const char* exportKey = "path";

    /** The name a report is offered under when the project has none. */
    static constexpr const char* defaultReportName = "Disc Report";

    struct SaveRequest
    {
        juce::String title;
        juce::File startFolder;
        juce::String fileName;
        juce::String pattern;
        juce::Component* owner = nullptr; // the dialog stays above this component's window
    };

    /** The replaceable parts; an empty function leaves the system's own in place. */
    struct Platform
    {
        /** Opens the file with its default handler; false when nothing could be started. */
        std::function<bool (const juce::File&)> open;

        /** Asks for a file to save; answers later with the file, or an empty File on cancel. */
        std::function<void (const SaveRequest&, std::function<void (const juce::File&)>)> chooseFile;

        /** Shows a message box that does not wait. */
        std::function<void (const juce::String& title, const juce::String& message)> showMessage;
    };

    class ScopedPlatform
    {
    public:
        explicit ScopedPlatform (Platform replacement);
        ~ScopedPlatform();

    private:
        Platform previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedPlatform)
    };

    /** Both must outlive this object. */
    DiscReportActions (QvnCorvantaVmAudioProcessor& processor, ParamController& controller);
    ~DiscReportActions();

    /** The report file that view writes: "Corvanta Report.html" in the maker's folder. */
    static juce::File getViewFile();

    /** The program and arguments that open a file with the system's default handler. */
    static juce::StringArray getOpenCommand (const juce::File& file);

    /** Writes the report to its fixed file and opens it; false when it could not be written. */
    bool viewDiscReport (const juce::String& projectName);

    /** Asks for a file and writes the report there. The dialog starts in the last export
        folder while it exists, else in the desktop folder, else in the home folder, and offers
        the project's name (or "Disc Report") with ".html". It is a window of its own that stays
        above the export button's window; an answer that arrives after the button or this
        object has gone is dropped.
    */
    void exportDiscReport (juce::Component& exportButton, const juce::String& projectName);

    /** Stores the live side, builds every side's report and writes it, creating the file and
        its folders; when any of that failed, why in words (nothing is shown then): the
        system's reason, or what stands in the way.
    */
    juce::Result writeReport (const juce::File& file, const juce::String& projectName);

private:
    void exportTo (const juce::File& file, const juce::String& projectName, juce::Component* messageOwner);
    bool open (const juce::File& file);
    void reportWriteFailure (const juce::File& file, const juce::String& reason, juce::Component* messageOwner = nullptr);

    QvnCorvantaVmAudioProcessor& processor;
    ParamController& controller;
    DesktopFileChooser chooser;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DiscReportActions)
    JUCE_DECLARE_NON_COPYABLE (DiscReportActions)
};

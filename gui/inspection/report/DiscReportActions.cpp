#include "gui/inspection/report/DiscReportActions.h"

#include "framework/parameters/ParamController.h"
#include "framework/settings/SettingsStore.h"
#include "gui/inspection/report/DiscReportHtml.h"
#include "gui/shell/network/DetachedProcess.h"
#include "processor/GuiDataId.h"
#include "processor/QvnCorvantaVmAudioProcessor.h"

#include <utility>

namespace
{
constexpr const char* productFolderName = "Corvanta";
constexpr const char* viewFileName = "Corvanta Report.html";

DiscReportActions::Platform& currentPlatform()
{
    static DiscReportActions::Platform platform;
    return platform;
}

/** What stands where the report or one of its folders would go, in words; empty for nothing. */
juce::String obstacleTo (const juce::File& file)
{
    if (file.isDirectory())
        return "A folder of that name is in the way";

    for (auto folder = file.getParentDirectory();; folder = folder.getParentDirectory())
    {
        if (folder.exists())
            return folder.isDirectory() ? juce::String() : folder.getFileName().quoted() + " is a file, not a folder";

        if (folder.getParentDirectory() == folder)
            return {};
    }
}

/** The text as UTF-8 without a byte-order mark, every line feed written as CR LF, into a hidden
    file beside the target that is renamed over it once all of it is on disk: a failed write
    leaves no file, and an old report whole. File::replaceWithText ignores a failed write.
*/
juce::Result replaceWithCrLfText (const juce::File& file, const juce::String& text)
{
    juce::MemoryOutputStream bytes;
    bytes.writeText (text, false, false, "\r\n");

    const auto* data = static_cast<const char*> (bytes.getData());
    const auto size = bytes.getDataSize();
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);

    {
        // Unbuffered, each write reaches the system at once: a write that only partly fits sets
        // no error on JUCE's stream, and the next one, of the rest, gets the system's reason.
        juce::FileOutputStream out (temporary.getFile(), 0);

        if (out.failedToOpen())
            return out.getStatus();

        for (auto written = (size_t) 0; written < size;)
        {
            const auto before = out.getPosition();
            out.write (data + written, size - written);

            if (! out.getStatus().wasOk())
                return out.getStatus();

            if (out.getPosition() <= before)
                return juce::Result::fail ("Only part of it could be written");

            written = (size_t) out.getPosition();
        }

        out.flush();

        if (! out.getStatus().wasOk())
            return out.getStatus();
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("It could not take the place of the file there");

    return juce::Result::ok();
}
} // namespace

DiscReportActions::ScopedPlatform::ScopedPlatform (Platform replacement)
    : previous (std::exchange (currentPlatform(), std::move (replacement)))
{
}

DiscReportActions::ScopedPlatform::~ScopedPlatform()
{
    currentPlatform() = std::move (previous);
}

//==============================================================================
DiscReportActions::DiscReportActions (QvnCorvantaVmAudioProcessor& p, ParamController& c)
    : processor (p)
    , controller (c)
{
}

DiscReportActions::~DiscReportActions() = default;

juce::File DiscReportActions::getViewFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile (SettingsStore::makerFolderName)
        .getChildFile (productFolderName)
        .getChildFile (viewFileName);
}

juce::StringArray DiscReportActions::getOpenCommand (const juce::File& file)
{
    // The path is one argument of its own: no shell ever reads it.
    return { "xdg-open", file.getFullPathName() };
}

juce::Result DiscReportActions::writeReport (const juce::File& file, const juce::String& projectName)
{
    if (const auto obstacle = obstacleTo (file); obstacle.isNotEmpty())
        return juce::Result::fail (obstacle);

    // Only the folders are made here: the report file appears once it is written whole.
    if (const auto folders = file.getParentDirectory().createDirectory(); folders.failed())
        return folders;

    // The active side's entry takes its live settings first, or the report reads old ones.
    processor.sendControl ((int) GuiControlId::storeSide, {});
    const auto text = DiscReportHtml::writeDiscReport (processor.buildDiscReport(), projectName, juce::Time::getCurrentTime());

    return replaceWithCrLfText (file, text);
}

bool DiscReportActions::viewDiscReport (const juce::String& projectName)
{
    const auto file = getViewFile();

    if (const auto written = writeReport (file, projectName); written.failed())
    {
        reportWriteFailure (file, written.getErrorMessage());
        return false;
    }

    open (file);
    return true;
}

void DiscReportActions::exportDiscReport (juce::Component& exportButton, const juce::String& projectName)
{
    auto startFolder = DesktopFileChooser::defaultFolder();
    juce::String stored;

    // A folder the settings file names is used only when it is a whole path that still exists.
    if (controller.getSetting (exportSection, exportKey, stored) && stored.isNotEmpty() && juce::File::isAbsolutePath (stored) && juce::File (stored).isDirectory())
        startFolder = juce::File (stored);

    const juce::String pattern ("*.html");
    const SaveRequest request { "Save Report", startFolder, DesktopFileChooser::fileNameFor (projectName, defaultReportName, pattern), pattern, &exportButton };

    auto done = [actions = juce::WeakReference<DiscReportActions> (this),
                 button = juce::Component::SafePointer<juce::Component> (&exportButton),
                 projectName] (const juce::File& file)
    {
        if (actions != nullptr && button != nullptr && file != juce::File())
            actions->exportTo (file, projectName, button->getTopLevelComponent());
    };

    if (const auto& choose = currentPlatform().chooseFile)
        return choose (request, std::move (done));

    // A dialog already open stays the one that answers.
    chooser.launch ({ request.title, request.startFolder, request.fileName, request.pattern, true, request.owner }, std::move (done));
}

void DiscReportActions::exportTo (const juce::File& file, const juce::String& projectName, juce::Component* messageOwner)
{
    if (const auto written = writeReport (file, projectName); written.failed())
        return reportWriteFailure (file, written.getErrorMessage(), messageOwner);

    controller.setSetting (exportSection, exportKey, file.getParentDirectory().getFullPathName());
}

bool DiscReportActions::open (const juce::File& file)
{
    if (const auto& openFile = currentPlatform().open)
        return openFile (file);

    return DetachedProcess::start (getOpenCommand (file));
}

void DiscReportActions::reportWriteFailure (const juce::File& file, const juce::String& reason, juce::Component* messageOwner)
{
    const juce::String title ("Disc Report");
    const auto message = "The disc report could not be written to\n" + file.getFullPathName() + "\n\n" + reason + ".";

    if (const auto& show = currentPlatform().showMessage)
        return show (title, message);

    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, "OK", messageOwner);
}

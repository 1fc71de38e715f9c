#include "ShownEditor.h"
#include "common/Watchdog.h"
#include "gui/inspection/report/DiscReportActions.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
/** The dialog's button with the text. */
juce::Button* findButton (juce::Component& dialog, const juce::String& text)
{
    return dynamic_cast<juce::Button*> (findBelow (dialog, [&text] (juce::Component& c)
                                                   { auto* button = dynamic_cast<juce::Button*> (&c); return button != nullptr && button->getButtonText() == text; }));
}

/** While it lives, no desktop dialog tool can be found on PATH. */
struct NoDesktopDialogTool
{
    explicit NoDesktopDialogTool (const juce::File& emptyFolder)
    {
        emptyFolder.createDirectory();
        setenv ("PATH", emptyFolder.getFullPathName().toRawUTF8(), 1);
    }

    ~NoDesktopDialogTool() { setenv ("PATH", previous.toRawUTF8(), 1); }

    const juce::String previous { std::getenv ("PATH") };
};

} // namespace

// Without zenity or kdialog JUCE draws its own save dialog. It opens over the editor, whole and
// in front, the report goes to the folder and name it shows, and once the dialog has closed,
// by Save or by Cancel, the editor takes presses again.
TEST (EditorReportExport, WithoutADesktopDialogToolTheSaveDialogOpensOverTheEditor)
{
    const Watchdog watchdog;
    LiveEditorRig rig;
    auto& e = *rig.editor;
    const NoDesktopDialogTool noTool (rig.home.getFolder().getChildFile ("empty-bin"));
    ASSERT_FALSE (juce::FileChooser::isPlatformDialogAvailable());

    const auto folder = rig.home.getFolder().getChildFile ("reports");
    ASSERT_TRUE (folder.createDirectory());
    rig.params.setSetting (DiscReportActions::exportSection, DiscReportActions::exportKey, folder.getFullPathName());

    ShownEditor shown (e);
    shown.liftCurtain (rig);
    e.showPage (2);
    dispatchPendingMessages();
    auto& exportButton = e.inspectionPage.reportExportButton;
    ASSERT_TRUE (exportButton.isShowing());

    const auto openDialog = [&]() -> juce::FileChooserDialogBox*
    {
        shown.press (exportButton, leftButton);
        auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());

        if (dialog == nullptr)
            return nullptr;

        // Over the editor, whole, showing and in front of the page.
        EXPECT_EQ (dialog->getParentComponent(), &e);
        EXPECT_TRUE (e.getLocalBounds().contains (dialog->getBounds())) << dialog->getBounds().toString();
        EXPECT_GE (dialog->getWidth(), 300);
        EXPECT_GE (dialog->getHeight(), 300);
        EXPECT_TRUE (dialog->isShowing());
        auto* atCentre = e.getComponentAt (dialog->getBounds().getCentre());
        EXPECT_TRUE (atCentre == dialog || dialog->isParentOf (atCentre));
        return dialog;
    };

    // Save: the report is written where the dialog says.
    auto* dialog = openDialog();
    ASSERT_NE (dialog, nullptr);
    auto* browser = dynamic_cast<juce::FileBrowserComponent*> (findBelow (*dialog, [] (juce::Component& c)
                                                                          { return dynamic_cast<juce::FileBrowserComponent*> (&c) != nullptr; }));
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (browser->getRoot(), folder);
    browser->setFileName ("disc.html");
    dispatchPendingMessages();
    auto* save = findButton (*dialog, "Save");
    ASSERT_NE (save, nullptr);
    shown.press (*save, leftButton);

    const auto written = folder.getChildFile ("disc.html");
    ASSERT_TRUE (written.existsAsFile());
    EXPECT_TRUE (written.loadFileAsString().startsWith ("<!DOCTYPE html>"));
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);

    // The editor reacts again: the button opens the dialog anew. Cancel writes nothing.
    dialog = openDialog();
    ASSERT_NE (dialog, nullptr) << "the editor took no press after Save";
    auto* cancel = findButton (*dialog, "Cancel");
    ASSERT_NE (cancel, nullptr);
    shown.press (*cancel, leftButton);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);

    shown.press (e.inspectionPage.microscopeCloseButton, leftButton);
    EXPECT_TRUE (e.hasHeard (&e.inspectionPage)) << "the editor took no press after Cancel";
}

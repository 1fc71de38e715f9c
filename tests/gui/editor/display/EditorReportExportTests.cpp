#include "MicroscopeView.h"
#include "ShownEditor.h"
#include "common/DesktopWindows.h"
#include "common/Watchdog.h"
#include "gui/inspection/report/DiscReportActions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <thread>
#include <typeinfo>

namespace
{
/** The dialog's button with the text. */
juce::Button* findButton (juce::Component& dialog, const juce::String& text)
{
    return dynamic_cast<juce::Button*> (findBelow (dialog, [&text] (juce::Component& c)
                                                   { auto* button = dynamic_cast<juce::Button*> (&c); return button != nullptr && button->getButtonText() == text; }));
}

template <typename Type>
Type* findFirst (juce::Component& dialog)
{
    return dynamic_cast<Type*> (findBelow (dialog, [] (juce::Component& c)
                                           { return dynamic_cast<Type*> (&c) != nullptr; }));
}

/** Presses the page's export button; the save dialog that opened, or null. */
juce::FileChooserDialogBox* openExportDialog (ShownEditor& shown, QvnCorvantaVmAudioProcessorEditor& e)
{
    shown.press (e.inspectionPage.reportExportButton, leftButton);
    auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());

    if (dialog != nullptr)
        if (auto* peer = dialog->getPeer())
            peer->performAnyPendingRepaintsNow();

    return dialog;
}

/** How many of the dialog's pixels the screen shows otherwise than the dialog paints them,
    once the dialog has drawn itself on screen (or, where it never does, when the wait for it
    ends).
*/
int pixelsHiddenOnScreen (juce::Component& dialog)
{
    int hidden = -1;

    dispatchUntil ([&]
                   {
                       if (auto* peer = dialog.getPeer())
                           peer->performAnyPendingRepaintsNow();

                       const auto painted = dialog.createComponentSnapshot (dialog.getLocalBounds(), true, 1.0f);
                       const auto screen = DesktopWindows::grabScreen (dialog.getScreenBounds());
                       hidden = 0;

                       for (int y = 0; y < painted.getHeight(); ++y)
                           for (int x = 0; x < painted.getWidth(); ++x)
                               hidden += colourDistance (painted.getPixelAt (x, y), screen.getPixelAt (x, y)) > 24 ? 1 : 0;

                       return hidden == 0; });

    return hidden;
}

/** WCAG's relative luminance of a colour. */
double luminance (juce::Colour c)
{
    const auto channel = [] (juce::uint8 v)
    {
        const auto x = v / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow ((x + 0.055) / 1.055, 2.4);
    };

    return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
}

/** The contrast of a field's text with its ground, as the dialog shows the field: the ground
    is the most frequent colour inside the field's frame, the text the colour that stands out
    most from it.
*/
double textContrast (juce::Component& dialog, juce::Component& field)
{
    const auto image = dialog.createComponentSnapshot (dialog.getLocalArea (&field, field.getLocalBounds().reduced (3)), true, 1.0f);
    std::map<juce::uint32, int> counts;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ++counts[image.getPixelAt (x, y).getARGB()];

    const auto ground = juce::Colour (std::max_element (counts.begin(), counts.end(), [] (auto& a, auto& b)
                                                        { return a.second < b.second; })
                                          ->first);
    const auto groundLuminance = luminance (ground);
    auto best = 1.0;

    for (const auto& [argb, count] : counts)
    {
        const auto l = luminance (juce::Colour (argb));
        best = std::max (best, (std::max (l, groundLuminance) + 0.05) / (std::min (l, groundLuminance) + 0.05));
    }

    return best;
}

/** The inspection page in one mode, at one scale. */
struct PageCase
{
    float scale;
    int page; // 1 groove microscope, 2 disc statistics
};

std::string caseName (const testing::TestParamInfo<PageCase>& info)
{
    return std::string (info.param.page == 1 ? "Microscope" : "Statistics") + "At" + std::to_string ((int) (info.param.scale * 100.0f));
}

class ReportDialogOverThePage : public testing::TestWithParam<PageCase>
{
};
} // namespace

// Without zenity or kdialog JUCE draws its own save dialog. It is a window of its own, tied to
// the editor's window and centred on it: the microscope's GL view, a native window inside the
// editor, cannot cover any part of it. On screen every pixel of the dialog shows the dialog.
TEST_P (ReportDialogOverThePage, TheWholeSaveDialogShowsOverTheEditor)
{
    const Watchdog watchdog;
    LiveEditorRig rig;
    auto& e = *rig.editor;
    const NoDesktopDialogTool noTool (rig.home.getFolder().getChildFile ("empty-bin"));
    ASSERT_FALSE (juce::FileChooser::isPlatformDialogAvailable());

    e.setUiScale (GetParam().scale);
    ShownEditor shown (e);
    shown.liftCurtain (rig);
    e.showPage (2);
    dispatchPendingMessages();

    while (e.isLoadingDiscStatistics())
    {
        dispatchPendingMessages();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    // The microscope shows the disc model on the statistics page.
    auto& microscope = e.inspectionPage.getMicroscope();
    FrameRecorder recorder (microscope);
    ASSERT_TRUE (microscope.isShowing());
    recorder.waitForFrame (1);

    auto* dialog = openExportDialog (shown, e);
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getParentComponent(), nullptr);
    EXPECT_TRUE (dialog->isOnDesktop());
    EXPECT_EQ (DesktopWindows::transientFor (DesktopWindows::windowOf (*dialog)), DesktopWindows::windowOf (e));
    EXPECT_TRUE (e.getScreenBounds().contains (dialog->getScreenBounds().getCentre()));

    // A state the host loads meanwhile may turn the page to the groove microscope. The view
    // goes on drawing beneath the dialog.
    if (GetParam().page == 1)
    {
        e.showPage (1);
        dispatchPendingMessages();
    }

    ASSERT_TRUE (microscope.isShowing());
    const auto drawn = recorder.latestFrame().number;
    microscope.refresh (true, true);
    recorder.waitForFrame (drawn + 1);

    EXPECT_EQ (pixelsHiddenOnScreen (*dialog), 0) << dialog->getScreenBounds().toString();

    dialog->exitModalState (0);
    dispatchPendingMessages();
}

INSTANTIATE_TEST_SUITE_P (PagesAndScales, ReportDialogOverThePage, testing::Values (PageCase { 1.0f, 1 }, PageCase { 1.25f, 1 }, PageCase { 1.5f, 1 }, PageCase { 1.0f, 2 }, PageCase { 1.25f, 2 }, PageCase { 1.5f, 2 }), caseName);

// The dialog starts in the desktop folder where there is one, else at home, offering the
// project's name as an HTML file: Save as it opens writes that file, never one named after a
// folder. A name typed without the extension gets it. Once the dialog has closed, by Save or
// by Cancel, the editor takes presses again.
TEST (EditorReportExport, TheSaveDialogOffersAFileNameAndWritesTheReportThere)
{
    const Watchdog watchdog;
    LiveEditorRig rig;
    auto& e = *rig.editor;
    const auto home = rig.home.getFolder();
    const NoDesktopDialogTool noTool (home.getChildFile ("empty-bin"));
    ASSERT_FALSE (juce::File::getSpecialLocation (juce::File::userDesktopDirectory).exists());

    ShownEditor shown (e);
    shown.liftCurtain (rig);
    e.showPage (2);
    dispatchPendingMessages();

    while (e.isLoadingDiscStatistics())
    {
        dispatchPendingMessages();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    e.inspectionPage.getProjectNameEditor().setText ("Side A master", false);

    // Save as it opens, with no desktop folder: the report goes home, under the project's name.
    auto* dialog = openExportDialog (shown, e);
    ASSERT_NE (dialog, nullptr);
    auto* browser = findFirst<juce::FileBrowserComponent> (*dialog);
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (browser->getRoot(), home);
    auto* nameField = findFirst<juce::TextEditor> (*browser);
    ASSERT_NE (nameField, nullptr);
    EXPECT_EQ (nameField->getText(), "Side A master.html");

    // Every field of the dialog shows its text readably on its ground.
    for (auto* field : std::initializer_list<juce::Component*> { nameField, findFirst<juce::ComboBox> (*browser) })
    {
        ASSERT_NE (field, nullptr);
        EXPECT_GE (textContrast (*dialog, *field), 4.5) << typeid (*field).name();
    }

    auto* save = findButton (*dialog, "Save");
    ASSERT_NE (save, nullptr);
    save->triggerClick();
    dispatchPendingMessages();

    const auto offered = home.getChildFile ("Side A master.html");
    EXPECT_TRUE (offered.loadFileAsString().startsWith ("<!DOCTYPE html>"));
    EXPECT_FALSE (home.getChildFile ("Desktop").exists()) << "a file was named after the missing desktop folder";
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);

    // A name typed without the extension gets it, in the folder the dialog shows.
    const auto folder = home.getChildFile ("reports");
    ASSERT_TRUE (folder.createDirectory());
    rig.params.setSetting (DiscReportActions::exportSection, DiscReportActions::exportKey, folder.getFullPathName());
    dialog = openExportDialog (shown, e);
    ASSERT_NE (dialog, nullptr) << "the editor took no press after Save";
    browser = findFirst<juce::FileBrowserComponent> (*dialog);
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (browser->getRoot(), folder);
    browser->setFileName ("disc");
    findButton (*dialog, "Save")->triggerClick();
    dispatchPendingMessages();
    EXPECT_TRUE (folder.getChildFile ("disc.html").existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("disc").exists());

    // Typed again, the name with its extension names a file that exists: the user is asked.
    dialog = openExportDialog (shown, e);
    ASSERT_NE (dialog, nullptr);
    findFirst<juce::FileBrowserComponent> (*dialog)->setFileName ("disc");
    findButton (*dialog, "Save")->triggerClick();
    dispatchPendingMessages();
    auto* question = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (question, nullptr);
    EXPECT_TRUE (question->getDescription().contains (folder.getChildFile ("disc.html").getFullPathName()));
    ASSERT_TRUE (folder.getChildFile ("disc.html").replaceWithText ("kept"));
    question->exitModalState (0);
    dispatchPendingMessages();
    EXPECT_EQ (folder.getChildFile ("disc.html").loadFileAsString(), "kept");

    // The editor reacts again: the button opens the dialog anew. Cancel writes nothing.
    dialog = openExportDialog (shown, e);
    ASSERT_NE (dialog, nullptr);
    auto* cancel = findButton (*dialog, "Cancel");
    ASSERT_NE (cancel, nullptr);
    cancel->triggerClick();
    dispatchPendingMessages();
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);

    shown.press (e.inspectionPage.microscopeCloseButton, leftButton);
    EXPECT_TRUE (e.hasHeard (&e.inspectionPage)) << "the editor took no press after Cancel";
}

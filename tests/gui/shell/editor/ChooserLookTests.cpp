#include "EditorHarness.h"

#include "common/DesktopWindows.h"
#include "gui/shell/editor/DesktopFileChooser.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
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

double contrast (juce::Colour a, juce::Colour b)
{
    const auto la = luminance (a), lb = luminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

/** What the screen shows of some text in an area: its ground (the area's most frequent colour),
    the contrast of its most distinct pixel with that ground, and the rows and columns that
    differ clearly from the ground.
*/
struct TextInk
{
    juce::Colour ground;
    double contrast = 1.0;
    juce::Rectangle<int> bounds; // in the area's coordinates; empty for none
};

TextInk readText (const juce::Image& screen, juce::Rectangle<int> area)
{
    std::map<juce::uint32, int> counts;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ++counts[screen.getPixelAt (x, y).getARGB()];

    TextInk ink;

    if (counts.empty())
        return ink;

    ink.ground = juce::Colour (std::max_element (counts.begin(), counts.end(), [] (auto& a, auto& b)
                                                 { return a.second < b.second; })
                                   ->first);

    for (const auto& entry : counts)
        ink.contrast = std::max (ink.contrast, contrast (juce::Colour (entry.first), ink.ground));

    // Anti-aliased edges count too, once they stand out from the ground at all clearly.
    const auto threshold = std::min (1.25, ink.contrast);
    int left = area.getRight(), right = area.getX() - 1, top = area.getBottom(), bottom = area.getY() - 1;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (contrast (screen.getPixelAt (x, y), ink.ground) >= threshold)
            {
                left = std::min (left, x);
                right = std::max (right, x);
                top = std::min (top, y);
                bottom = std::max (bottom, y);
            }

    if (right >= left)
        ink.bounds = juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1) - area.getPosition();

    return ink;
}

template <typename Type>
Type* findFirst (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Type*> (child))
            return found;

        if (auto* below = findFirst<Type> (*child))
            return below;
    }

    return nullptr;
}

juce::Label* findLabel (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText() == text)
            return label;

        if (auto* below = findLabel (*child, text))
            return below;
    }

    return nullptr;
}

/** The editor at one scale on the display, with JUCE's own save dialog open over it in a folder
    that holds the report it offers: the list shows that file selected.
*/
class ChooserOnDisplay : public EditorTest
{
protected:
    static constexpr int rowNameLeft = 32; // where JUCE's row painter starts the file's name

    void openChooserAt (float scale)
    {
        openStill();
        editor->setUiScale (scale);
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        dispatchPendingMessages();

        ASSERT_TRUE (folder.createDirectory());

        for (const auto* name : { "Demo.html", "Notes.html" })
            ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("<html></html>"));

        ASSERT_TRUE (chooser.launch ({ "Save Report", folder, "Demo.html", "*.html", true, editor.get() }, [] (const juce::File&) {}));
        dialog = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (dialog, nullptr);

        browser = findFirst<juce::FileBrowserComponent> (*dialog);
        ASSERT_NE (browser, nullptr);
        list = findFirst<juce::FileListComponent> (*browser);
        nameField = findFirst<juce::TextEditor> (*browser);
        ASSERT_NE (list, nullptr);
        ASSERT_NE (nameField, nullptr);

        // The folder is read on a thread of the browser's own; the offered file is selected
        // once it is listed.
        ASSERT_TRUE (dispatchUntil ([&]
                                    { return list->getSelectedFile() == folder.getChildFile ("Demo.html"); }))
            << "the offered file was never listed and selected";

        screen = settledScreen();
    }

    ~ChooserOnDisplay() override
    {
        chooser.close();
        dispatchPendingMessages();

        if (editor != nullptr)
            editor->removeFromDesktop();

        dispatchPendingMessages();
    }

    /** The screen once it shows the dialog as the dialog paints itself. */
    juce::Image settledScreen()
    {
        const auto area = dialog->getScreenBounds();
        juce::Image shown;

        const auto settled = dispatchUntil ([&]
                                            {
                                                if (auto* peer = dialog->getPeer())
                                                    peer->performAnyPendingRepaintsNow();

                                                const auto painted = dialog->createComponentSnapshot (dialog->getLocalBounds(), true, 1.0f);
                                                shown = DesktopWindows::grabScreen (area);

                                                for (int y = 0; y < painted.getHeight(); ++y)
                                                    for (int x = 0; x < painted.getWidth(); ++x)
                                                        if (painted.getPixelAt (x, y).getARGB() != shown.getPixelAt (x, y).getARGB())
                                                            return false;

                                                return true; });

        EXPECT_TRUE (settled) << "the screen never showed the dialog as it paints itself";
        return shown;
    }

    /** A component's area in the dialog's coordinates, as the screen image has it. */
    juce::Rectangle<int> areaOf (juce::Component& c, juce::Rectangle<int> local) const
    {
        return dialog->getLocalArea (&c, local);
    }

    /** The selected row's name as the screen shows it, right of the file's icon. */
    TextInk selectedRowText() const
    {
        const auto rowArea = list->getRowPosition (list->getSelectedRow(), true);
        return readText (screen, areaOf (*list, rowArea.withTrimmedLeft (rowNameLeft).withWidth (rowArea.getWidth() / 2)));
    }

    /** The selected row's size and date as the screen shows them, in the row's last three
        tenths, where JUCE's row painter puts them on a wide list. */
    TextInk selectedRowDetails() const
    {
        const auto rowArea = list->getRowPosition (list->getSelectedRow(), true);
        return readText (screen, areaOf (*list, rowArea.withTrimmedLeft (juce::roundToInt ((float) rowArea.getWidth() * 0.7f))));
    }

    /** The name field's text as the screen shows it, inside its frame. */
    TextInk nameFieldText() const
    {
        return readText (screen, areaOf (*nameField, nameField->getLocalBounds().reduced (2)));
    }

    const juce::File folder = home.getFolder().getChildFile ("reports");
    const NoDesktopDialogTool noTool { home.getFolder().getChildFile ("empty-bin") };
    DesktopFileChooser chooser;
    juce::FileChooserDialogBox* dialog = nullptr;
    juce::FileBrowserComponent* browser = nullptr;
    juce::FileListComponent* list = nullptr;
    juce::TextEditor* nameField = nullptr;
    juce::Image screen;
};

class ChooserAtScale : public ChooserOnDisplay, public testing::WithParamInterface<float>
{
};
} // namespace

// JUCE's own save dialog, drawn by the editor's look: the offered report, selected in the
// list with its size and date, the "file:" label and the name field all read at 4.5:1 or
// better against their ground, and the label shows its whole text.
TEST_P (ChooserAtScale, EveryTextOfTheDialogIsReadableAndWhole)
{
    const Watchdog watchdog;
    openChooserAt (GetParam());
    ASSERT_FALSE (HasFatalFailure());
    ASSERT_FALSE (juce::FileChooser::isPlatformDialogAvailable());

    const auto row = selectedRowText();
    EXPECT_GE (row.contrast, 4.5) << "selected row: ground " << row.ground.toDisplayString (false).toStdString();

    ASSERT_GT (list->getWidth(), 450) << "the list is too narrow to show sizes and dates";
    const auto details = selectedRowDetails();
    EXPECT_FALSE (details.bounds.isEmpty()) << "the selected row shows no size or date";
    EXPECT_GE (details.contrast, 4.5) << "selected row's size and date: ground " << details.ground.toDisplayString (false).toStdString();

    // Inside its frame the label's text keeps clear of the frame on both sides.
    auto* label = findLabel (*browser, "file:");
    ASSERT_NE (label, nullptr);
    const auto inside = label->getLocalBounds().reduced (1);
    const auto labelInk = readText (screen, areaOf (*label, inside));
    EXPECT_GE (labelInk.contrast, 4.5);
    EXPECT_GT (labelInk.bounds.getX(), 0) << "the label's text is cut at its left";
    EXPECT_LT (labelInk.bounds.getRight(), inside.getWidth()) << "the label's text is cut at its right";

    EXPECT_GE (nameFieldText().contrast, 4.5);
}

INSTANTIATE_TEST_SUITE_P (Scales, ChooserAtScale, testing::Values (1.0f, 1.25f, 1.5f), [] (const testing::TestParamInfo<float>& scale)
                          { return "At" + std::to_string ((int) (scale.param * 100.0f)); });

// The list's rows and the name field show the same name in the same size, and both grow with
// the editor's scale as the label and the buttons do.
TEST_F (ChooserOnDisplay, TheListAndTheNameFieldFollowTheScale)
{
    const Watchdog watchdog;
    std::map<float, int> rowTextHeight, fieldTextHeight;

    for (const auto scale : { 1.0f, 1.5f })
    {
        openChooserAt (scale);
        ASSERT_FALSE (HasFatalFailure());
        rowTextHeight[scale] = selectedRowText().bounds.getHeight();
        fieldTextHeight[scale] = nameFieldText().bounds.getHeight();
        EXPECT_NEAR (rowTextHeight[scale], fieldTextHeight[scale], 1) << scale;

        chooser.close();
        editor->removeFromDesktop();
        editor.reset();
        dispatchPendingMessages();
    }

    // Half again as tall, give or take the pixel grid.
    EXPECT_NEAR (rowTextHeight[1.5f], 1.5 * rowTextHeight[1.0f], 2.0);
    EXPECT_NEAR (fieldTextHeight[1.5f], 1.5 * fieldTextHeight[1.0f], 2.0);
}

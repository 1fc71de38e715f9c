#include <gtest/gtest.h>

#include "common/TextRuns.h"
#include "gui/toolkit/looks/overlay/LookAndFeelOverlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>

namespace
{
using RowGlyphs = std::vector<RecordingGraphicsContext::Glyph>;

/** WCAG's contrast ratio of two opaque colours. */
double wcagContrast (juce::Colour a, juce::Colour b)
{
    const auto luminance = [] (juce::Colour c)
    {
        const auto channel = [] (juce::uint8 v)
        {
            const auto x = v / 255.0;
            return x <= 0.03928 ? x / 12.92 : std::pow ((x + 0.055) / 1.055, 2.4);
        };

        return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
    };

    const auto la = luminance (a), lb = luminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

/** Where the glyphs put ink, in image coordinates: their outlines at the font's size. */
juce::Rectangle<float> inkOf (const RowGlyphs& glyphs)
{
    juce::Rectangle<float> ink;

    for (const auto& glyph : glyphs)
    {
        juce::Path outline;
        glyph.font.getTypefacePtr()->getOutlineForGlyph (glyph.glyph, outline);
        const auto height = glyph.font.getHeight();
        const auto bounds = outline.getBoundsTransformed (juce::AffineTransform::scale (height * glyph.font.getHorizontalScale(), height).translated (glyph.origin));

        if (! bounds.isEmpty())
            ink = ink.isEmpty() ? bounds : ink.getUnion (bounds);
    }

    return ink;
}

/** The clearest contrast any pixel of the area shows against the ground. */
double clearestContrast (const juce::Image& image, juce::Rectangle<float> area, juce::Colour ground)
{
    auto clearest = 1.0;
    const auto pixels = area.getSmallestIntegerContainer().getIntersection (image.getBounds());

    for (int y = pixels.getY(); y < pixels.getBottom(); ++y)
        for (int x = pixels.getX(); x < pixels.getRight(); ++x)
            clearest = std::max (clearest, wcagContrast (image.getPixelAt (x, y), ground));

    return clearest;
}

/** The glyphs that draw the text whole, in one run, or none. */
RowGlyphs wholeRun (const RecordingCanvas& canvas, const juce::String& text)
{
    const auto runs = findTextRuns (canvas.context, text);
    return runs.size() == 1 ? runs.front() : RowGlyphs {};
}

/** The glyphs drawn before the first of another run's: the row's name, which comes first. */
RowGlyphs glyphsBefore (const RecordingCanvas& canvas, const RowGlyphs& run)
{
    const auto& all = canvas.context.glyphs;
    const auto end = run.empty() ? all.end() : std::find_if (all.begin(), all.end(), [&run] (const auto& glyph)
                                                             { return glyph.origin == run.front().origin && glyph.glyph == run.front().glyph; });
    return { all.begin(), end };
}

/** JUCE's file browser in the overlay look at one of the product's scales: its list paints the
    rows, at the height the look gives them, in the width the browser gives them.
*/
class ChooserLook : public ::testing::TestWithParam<float>
{
protected:
    ChooserLook()
    {
        look.scale = GetParam();
        browser.setLookAndFeel (&look);
        browser.setSize (560, 400);

        for (auto* child : browser.getChildren())
            if (auto* found = dynamic_cast<juce::FileListComponent*> (child))
                list = found;
    }

    ~ChooserLook() override { browser.setLookAndFeel (nullptr); }

    struct Row
    {
        juce::String name, size, date;
        bool selected = false, isDirectory = false;
    };

    int rowHeight() const { return list->getRowHeight(); }
    int listWidth() const { return list->getVisibleRowWidth(); }

    std::unique_ptr<RecordingCanvas> paint (const Row& row, int width)
    {
        auto canvas = std::make_unique<RecordingCanvas> (width, rowHeight());
        canvas->g.fillAll (list->findColour (juce::ListBox::backgroundColourId));
        look.drawFileBrowserRow (canvas->g, width, rowHeight(), {}, row.name, nullptr, row.size, row.date, row.isDirectory, row.selected, 0, *list);
        return canvas;
    }

    LookAndFeelOverlay look;
    juce::FileBrowserComponent browser { juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                         juce::File::getSpecialLocation (juce::File::tempDirectory),
                                         nullptr,
                                         nullptr };
    juce::FileListComponent* list = nullptr;
};

const juce::String longName = "The second side of the session, cut slower and louder for the test pressing with wider grooves.wav";
} // namespace

INSTANTIATE_TEST_SUITE_P (Scales, ChooserLook, ::testing::Values (1.0f, 1.25f, 1.5f));

// On the list's ground and on a selected row's highlight, a file's size and date are drawn
// whole in the look's text font, inside the row, right of the name, and read at 4.5:1 or
// better. A long name is cut short to leave them their room.
TEST_P (ChooserLook, SizeAndDateReadWholeBesideTheName)
{
    ASSERT_NE (list, nullptr);
    const auto width = listWidth();
    ASSERT_GT (width, 400);

    const Row rows[] = {
        { "Demo.html", "13 bytes", "16 Dec '26 20:46", false },
        { "Demo.html", "13 bytes", "16 Dec '26 20:46", true },
        { longName, "1023.9 KB", "28 May '26 23:58", false },
        { longName, "1000.0 MB", "28 May '26 23:58", true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name + (row.selected ? " (selected)" : ""));
        const auto canvas = paint (row, width);
        const auto area = juce::Rectangle<int> (width, rowHeight()).toFloat();
        const auto ground = canvas->image.getPixelAt (width - 1, rowHeight() / 2);

        const auto size = wholeRun (*canvas, row.size), date = wholeRun (*canvas, row.date);
        ASSERT_FALSE (size.empty()) << "the size is not drawn whole";
        ASSERT_FALSE (date.empty()) << "the date is not drawn whole";
        const auto name = glyphsBefore (*canvas, size);
        ASSERT_FALSE (name.empty());

        for (const auto* run : { &name, &size, &date })
        {
            EXPECT_EQ (run->front().font, look.getFont());
            EXPECT_TRUE (area.contains (inkOf (*run))) << inkOf (*run).toString() << " outside " << area.toString();
        }

        EXPECT_LT (inkOf (name).getRight(), inkOf (size).getX()) << "the name runs into the size";
        EXPECT_LT (inkOf (size).getRight(), inkOf (date).getX()) << "the size runs into the date";

        EXPECT_GE (clearestContrast (canvas->image, inkOf (size), ground), 4.5) << "size on " << ground.toDisplayString (false);
        EXPECT_GE (clearestContrast (canvas->image, inkOf (date), ground), 4.5) << "date on " << ground.toDisplayString (false);

        const auto wholeName = ! wholeRun (*canvas, row.name).empty();
        EXPECT_EQ (wholeName, row.name != longName);
    }
}

// As the row narrows, the name is cut first; then the date goes, then the size, never drawn in
// part. Whatever is drawn stays inside the row and apart.
TEST_P (ChooserLook, NarrowRowsCutTheNameFirstThenDropTheDateThenTheSize)
{
    ASSERT_NE (list, nullptr);
    const Row row { longName, "1023.9 KB", "28 May '26 23:58", true };
    auto hadDate = true, hadSize = true, sawNoDate = false, sawNoSize = false;

    for (auto width = listWidth(); width >= 2 * rowHeight(); width -= 3)
    {
        SCOPED_TRACE (width);
        const auto canvas = paint (row, width);
        const auto area = juce::Rectangle<int> (width, rowHeight()).toFloat();
        const auto size = wholeRun (*canvas, row.size), date = wholeRun (*canvas, row.date);
        const auto hasSize = ! size.empty(), hasDate = ! date.empty();
        const auto name = glyphsBefore (*canvas, hasSize ? size : date);

        EXPECT_FALSE (name.empty()) << "the name is gone";
        EXPECT_TRUE (wholeRun (*canvas, row.name).empty()) << "a name this long fits no row";
        EXPECT_EQ (canvas->context.glyphs.size(), name.size() + size.size() + date.size()) << "a size or date drawn in part";
        EXPECT_TRUE (hasSize || ! hasDate) << "the size went before the date";
        EXPECT_TRUE (hadDate || ! hasDate) << "the date came back on a narrower row";
        EXPECT_TRUE (hadSize || ! hasSize) << "the size came back on a narrower row";

        EXPECT_TRUE (! hasSize || inkOf (name).getRight() < inkOf (size).getX()) << "the name runs into the size";
        EXPECT_TRUE (! hasDate || inkOf (hasSize ? size : name).getRight() < inkOf (date).getX()) << "the date runs into what is left of it";

        for (const auto* run : { &name, &size, &date })
        {
            EXPECT_TRUE (run->empty() || run->front().font == look.getFont()) << "a text squeezed or in another font";
            EXPECT_TRUE (run->empty() || area.contains (inkOf (*run))) << inkOf (*run).toString();
        }

        EXPECT_TRUE (width < listWidth() || (hasSize && hasDate)) << "the list's full width leaves out the size or the date";

        hadDate = hasDate;
        hadSize = hasSize;
        sawNoDate = sawNoDate || ! hasDate;
        sawNoSize = sawNoSize || ! hasSize;
    }

    EXPECT_TRUE (sawNoDate && sawNoSize) << "the narrowest rows still show every column";
}

// A folder's row shows its name alone, as wide as the row lets it.
TEST_P (ChooserLook, AFolderShowsItsNameOnly)
{
    ASSERT_NE (list, nullptr);
    const auto canvas = paint ({ "Reports", "0 bytes", "16 Dec '26 20:46", false, true }, listWidth());

    EXPECT_FALSE (wholeRun (*canvas, "Reports").empty());
    EXPECT_EQ (canvas->context.glyphs.size(), wholeRun (*canvas, "Reports").size());
}

// The chooser is headed as the look's windows are: the title in the face of the title bar,
// instructions under it in the look's text font, both from the left in the title colour.
TEST_P (ChooserLook, HeaderTakesTheTitleBarsFaceAndTheTextFont)
{
    juce::DocumentWindow window ("Save Report", juce::Colours::grey, juce::DocumentWindow::closeButton, false);
    RecordingCanvas bar (400, 40);
    look.drawDocumentWindowTitleBar (window, bar.g, 400, 40, 0, 400, nullptr, false);
    const auto titleRuns = findTextRuns (bar.context, "Save Report");
    ASSERT_FALSE (titleRuns.empty());
    const auto titleFont = titleRuns.back().front().font;

    const auto header = look.createFileChooserHeaderText ("Save Report", "Pick a folder for the report");
    const auto ink = look.findColour (juce::FileChooserDialogBox::titleTextColourId);
    ASSERT_EQ (header.getNumAttributes(), 2);
    EXPECT_EQ (header.getText(), "Save Report\nPick a folder for the report");
    EXPECT_EQ (header.getAttribute (0).font, titleFont);
    EXPECT_EQ (header.getAttribute (1).font, look.getFont());

    for (int i = 0; i < header.getNumAttributes(); ++i)
        EXPECT_EQ (header.getAttribute (i).colour, ink);

    // Laid out as the dialog lays it out, both lines start at the left, the title on top.
    juce::TextLayout layout;
    layout.createLayout (header, 588.0f);
    RecordingCanvas canvas (600, 120);
    layout.draw (canvas.g, { 0.0f, 0.0f, 588.0f, layout.getHeight() });
    const auto title = wholeRun (canvas, "Save Report"), instructions = wholeRun (canvas, "Pick a folder for the report");
    ASSERT_FALSE (title.empty());
    ASSERT_FALSE (instructions.empty());
    EXPECT_LT (inkOf (title).getX(), 2.0f * GetParam());
    EXPECT_LT (inkOf (instructions).getX(), 2.0f * GetParam());
    EXPECT_LT (inkOf (title).getBottom(), inkOf (instructions).getY());

    // Without instructions, the title stands alone.
    const auto titleOnly = look.createFileChooserHeaderText ("Save Report", {});
    EXPECT_EQ (titleOnly.getText(), "Save Report");
    ASSERT_EQ (titleOnly.getNumAttributes(), 1);
    EXPECT_EQ (titleOnly.getAttribute (0).font, titleFont);
}

/*
 * Checks the fills that the bar paints for a list of cell states, and when it repaints. The
 * background comes first, then one fill for each cell whose state is not 0, in cell order, so the
 * tests work by counting and indexing the recorded fills. The bar reads the caller's vector at
 * each paint instead of keeping a copy; the vector therefore has to outlive the bar.
 */
#include <gtest/gtest.h>

#include "common/RecordingGraphicsContext.h"
#include "common/RepaintRecorder.h"
#include "gui/editor/timeline/DiscModelProgressBar.h"
#include "gui/toolkit/colours/Palette.h"

#include <vector>

TEST (DiscModelProgressBar, CellsSpreadOverTheBarInTheColourOfTheirState)
{
    // Every state once, state 3 (which the model never makes) among them, then blanks.
    std::vector<int> states (DiscModelProgressBar::cellCount, 0);
    states[0] = 2;
    states[1] = 1;
    states[2] = 3;
    states[59] = 2;
    states[119] = 1;

    struct Case
    {
        int width, height;
        bool enabled;
    };

    // The cells are 1, 1.25 and 1.5 pixels wide, so their edges may fall between pixels.
    const Case cases[] = { { 120, 2, true }, { 150, 3, true }, { 180, 3, true }, { 180, 3, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + (c.enabled ? "" : ", disabled"));
        DiscModelProgressBar bar;
        bar.setBounds (0, 0, c.width, c.height);
        bar.setEnabled (c.enabled);
        bar.setSegmentStates (states);

        RecordingCanvas canvas (c.width, c.height);
        bar.paint (canvas.g);
        const auto& fills = canvas.context.fills;

        // The background and the five cells with a state; the 115 blanks add no fill.
        ASSERT_EQ (fills.size(), 6u);
        EXPECT_EQ (fills[0].getColour(), juce::Colour (0xff444444));

        const int cells[] = { 0, 1, 2, 59, 119 };
        const juce::uint32 colours[] = { Palette::lightBlue, Palette::pink, Palette::pink, Palette::lightBlue, Palette::pink };
        const auto cellWidth = (float) c.width / 120.0f;

        for (size_t i = 0; i < 5; ++i)
        {
            const auto& fill = fills[i + 1];
            const auto expected = juce::Colour (colours[i]);
            // Disabling lowers the alpha of the cells to 0x4c, while the background above keeps
            // its full colour.
            EXPECT_EQ (fill.getColour(), c.enabled ? expected : expected.withAlpha ((juce::uint8) 0x4c)) << cells[i];
            // Positions are not rounded: at width 150, cell 59 starts at 59 * 1.25 = 73.75.
            EXPECT_FLOAT_EQ (fill.getBounds().getX(), (float) cells[i] * cellWidth);
            EXPECT_FLOAT_EQ (fill.getBounds().getWidth(), cellWidth);
            EXPECT_FLOAT_EQ (fill.getBounds().getHeight(), (float) c.height);
        }

        // The last cell ends on the bar's right edge.
        EXPECT_FLOAT_EQ (fills[5].getBounds().getRight(), (float) c.width);
    }

    // At scale 1.0 each cell is one whole pixel.
    DiscModelProgressBar bar;
    bar.setBounds (0, 0, 120, 2);
    bar.setSegmentStates (states);
    const auto snapshot = bar.createComponentSnapshot (bar.getLocalBounds());
    EXPECT_EQ (snapshot.getPixelAt (0, 1), juce::Colour (Palette::lightBlue));
    EXPECT_EQ (snapshot.getPixelAt (2, 1), juce::Colour (Palette::pink));
    // Cell 3 has state 0, so the background shows through.
    EXPECT_EQ (snapshot.getPixelAt (3, 1), juce::Colour (0xff444444));
}

TEST (DiscModelProgressBar, ReadsTheOwnersStatesWithoutCopyingThem)
{
    // Declared before the bar, so it is destroyed after it.
    std::vector<int> states;
    DiscModelProgressBar bar;
    bar.setBounds (0, 0, 120, 2);
    // JUCE drops the repaints of a hidden component. The bar is shown before the recorder goes in,
    // which keeps the set-up out of the count.
    bar.setVisible (true);
    auto& recorder = RepaintRecorder::installOn (bar);

    // No states, or an empty list: only the background.
    RecordingCanvas none (120, 2);
    bar.paint (none.g);
    EXPECT_EQ (none.context.fills.size(), 1u);

    bar.setSegmentStates (states);
    EXPECT_EQ (recorder.wholeRepaints, 1);

    // Changes the vector behind the bar's back: the next paint sees the 120 new cells without
    // another call of setSegmentStates().
    states.assign (120, 2);
    RecordingCanvas full (120, 2);
    bar.paint (full.g);
    EXPECT_EQ (full.context.fills.size(), 121u);

    // A longer list draws only the bar's 120 cells.
    states.assign (200, 1);
    RecordingCanvas longer (120, 2);
    bar.paint (longer.g);
    EXPECT_EQ (longer.context.fills.size(), 121u);

    bar.setEnabled (false);
    // One more than before: the changes of the vector caused no repaint of their own, so the owner
    // of the states has to ask for one.
    EXPECT_EQ (recorder.wholeRepaints, 2);
}

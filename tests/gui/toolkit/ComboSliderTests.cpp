#include <gtest/gtest.h>

#include "common/MouseEvents.h"
#include "common/RecordingGraphicsContext.h"
#include "gui/toolkit/widgets/ComboSlider.h"

namespace
{
using Mods = juce::ModifierKeys;

/** Five items, ids 11..15, on index 2; events arrive through the box's label as they do
    where the label covers the box.
*/
class ComboSliderTest : public ::testing::Test
{
protected:
    ComboSliderTest()
    {
        combo.addItemList ({ "A", "B", "C", "D", "E" }, 11);
        combo.setSelectedItemIndex (2, juce::dontSendNotification);
        combo.setSize (120, 24);
        label = MouseEvents::findChild<juce::Label> (combo);
    }

    juce::MouseEvent at (float y, Mods mods = Mods::leftButtonModifier, bool dragged = false)
    {
        return MouseEvents::make (combo, { 20.0f, y }, mods, dragged, label);
    }

    void dragThrough (std::initializer_list<float> ys)
    {
        combo.mouseDown (at (10.0f));

        for (auto y : ys)
            combo.mouseDrag (at (y, Mods::leftButtonModifier, true));

        combo.mouseUp (at (*(ys.end() - 1), Mods::leftButtonModifier, true));
    }

    ComboSlider combo;
    juce::Label* label = nullptr;
};
} // namespace

TEST_F (ComboSliderTest, DraggingStepsAnItemEveryFiftyPixelsWithoutOpeningTheList)
{
    struct Case
    {
        int from;
        std::vector<float> ys; // drag positions, from a press at y 10
        int expected;
    };

    // 120 px down a pixel at a time: a step past 50 px, the anchor moves there, and a second
    // step past 50 px further.
    std::vector<float> downBy120;

    for (int y = 11; y <= 130; ++y)
        downBy120.push_back ((float) y);

    const Case cases[] = {
        { 2, downBy120, 4 },
        { 2, { 130 }, 3 }, // one event steps once
        { 2, { 30, 50, 60 }, 2 }, // 50 px is not more than 50
        { 0, { -30, -60, -100 }, 0 },
        { 4, { 70, 150 }, 4 },
        { 3, { -50, -90, -150 }, 1 },
    };

    for (const auto& c : cases)
    {
        combo.setSelectedItemIndex (c.from, juce::dontSendNotification);
        combo.mouseDown (at (10.0f));

        for (auto y : c.ys)
            combo.mouseDrag (at (y, Mods::leftButtonModifier, true));

        combo.mouseUp (at (c.ys.back(), Mods::leftButtonModifier, true));

        EXPECT_EQ (combo.getSelectedItemIndex(), c.expected) << "from " << c.from << " to y " << c.ys.back();
        EXPECT_FALSE (combo.isPopupActive());
    }
}

TEST_F (ComboSliderTest, APlainClickOpensTheListOnRelease)
{
    combo.mouseDown (at (10.0f));
    EXPECT_FALSE (combo.isPopupActive());

    combo.mouseUp (at (10.0f));
    EXPECT_TRUE (combo.isPopupActive());
    EXPECT_EQ (combo.getSelectedItemIndex(), 2);
}

TEST_F (ComboSliderTest, AltClickSelectsTheDefaultItemWithoutTheList)
{
    combo.setDefaultItemIndex (1);
    const Mods altClick (Mods::leftButtonModifier | Mods::altModifier);

    combo.mouseDown (at (10.0f, altClick));
    combo.mouseUp (at (10.0f, altClick));

    EXPECT_EQ (combo.getSelectedItemIndex(), 1);
    EXPECT_EQ (combo.getSelectedId(), 12);
    EXPECT_FALSE (combo.isPopupActive());
}

TEST_F (ComboSliderTest, ADisabledBoxIgnoresDragAndWheel)
{
    combo.setEnabled (false);
    dragThrough ({ 80, 140 });
    combo.mouseWheelMove (at (10.0f, {}), MouseEvents::wheel (-MouseEvents::notchDeltaY));

    EXPECT_EQ (combo.getSelectedItemIndex(), 2);
}

TEST_F (ComboSliderTest, TheWheelAwayFromTheUserSelectsThePreviousItem)
{
    struct Case
    {
        int from;
        float deltaY;
        bool smooth, reversed, fromLabel;
        int expected;
    };

    const auto notch = MouseEvents::notchDeltaY;
    const Case cases[] = {
        { 2, notch, false, false, true, 1 },
        { 2, -notch, false, false, true, 3 },
        { 2, notch, false, true, true, 3 },
        { 0, notch, false, false, true, 0 },
        { 4, -notch, false, false, true, 4 },
        { 2, notch, true, false, true, 2 }, // a smooth event has no direction
        { 2, notch, false, false, false, 2 }, // the label passes every event up: only that copy acts
    };

    for (const auto& c : cases)
    {
        combo.setSelectedItemIndex (c.from, juce::dontSendNotification);
        combo.mouseWheelMove (MouseEvents::make (combo, { 20.0f, 10.0f }, {}, false, c.fromLabel ? label : nullptr),
                              MouseEvents::wheel (c.deltaY, c.smooth, c.reversed));

        EXPECT_EQ (combo.getSelectedItemIndex(), c.expected) << "from " << c.from << ", deltaY " << c.deltaY << ", smooth " << c.smooth << ", reversed " << c.reversed;
    }
}

// A dimmed box is drawn through a layer as large as the clip it gets. Painted unclipped, it
// would get its parent's whole repainted area: one layer the size of everything between two
// far corners, for a box that neither of them touches.
TEST (ComboSliderPainting, ADimmedBoxPaintsOnlyWhereTheClipMeetsIt)
{
    struct Case
    {
        float alpha;
        std::vector<juce::Rectangle<int>> areas; // repainted areas of the parent
        bool layered;
    };

    const juce::Rectangle<int> box (100, 40, 100, 24);
    const Case cases[] = {
        { 0.3f, { { 0, 0, 20, 20 }, { 280, 80, 20, 20 } }, false },
        { 0.3f, { { 0, 0, 20, 20 }, { 150, 50, 20, 20 } }, true },
        { 1.0f, { { 0, 0, 20, 20 }, { 150, 50, 20, 20 } }, false },
        { 0.3f, { { 0, 0, 20, 20 }, { 280, 80, 20, 20 } }, false }, // dimmed again after the opaque case
    };

    juce::Component parent;
    ComboSlider combo;
    parent.setSize (300, 100);
    parent.addAndMakeVisible (combo);
    combo.setBounds (box);

    for (const auto& c : cases)
    {
        combo.setAlpha (c.alpha);
        juce::RectangleList<int> clip;

        for (auto& area : c.areas)
            clip.add (area);

        RecordingCanvas canvas (300, 100);
        canvas.g.reduceClipRegion (clip);
        parent.paintEntireComponent (canvas.g, false);

        ASSERT_EQ (canvas.context.layers.size(), c.layered ? 1u : 0u) << "alpha " << c.alpha << ", clip " << clip.getBounds().toString();

        if (c.layered)
        {
            EXPECT_TRUE (box.contains (canvas.context.layers[0])) << canvas.context.layers[0].toString();
        }
    }
}

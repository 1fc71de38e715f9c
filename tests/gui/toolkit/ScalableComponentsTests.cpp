/*
 * Pins down the small contracts of the scalable base components: when a scale change causes a new
 * layout, how a view derives its content area from size and margins, and which component a click
 * reaches. The components are driven directly, with no window or message loop.
 */
#include <gtest/gtest.h>

#include "gui/toolkit/components/ScalableButton.h"
#include "gui/toolkit/components/ScalableComp.h"
#include "gui/toolkit/components/ScalableView.h"

#include <limits>

namespace
{
struct CountingComp : ScalableComp
{
    void resized() override
    {
        // The base still does its own layout, so the count is taken on top of the real behaviour.
        ScalableComp::resized();
        ++layouts;
    }

    int layouts = 0;
};
} // namespace

TEST (ScalableComp, RelaysOutOnlyWhenTheScaleChangesOrIsForced)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    struct Case
    {
        const char* what;
        std::vector<std::pair<float, bool>> calls; // scale, force
        int expectedLayouts;
    };

    // No case sets a size, so each counted layout comes from setScale. The comparison is with the
    // scale stored last: going 1.25, 1.5 and back to 1.0 counts three times. NaN is unequal even
    // to itself, so storing it twice counts twice.
    const Case cases[] = {
        { "same scale on a fresh component", { { 1.0f, false } }, 0 },
        { "same scale forced", { { 1.0f, true } }, 1 },
        { "new scale twice", { { 1.25f, false }, { 1.25f, false } }, 1 },
        { "three scales", { { 1.25f, false }, { 1.5f, false }, { 1.0f, false } }, 3 },
        { "a stored NaN always differs", { { nan, false }, { nan, false } }, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        CountingComp comp;

        for (const auto& [scale, force] : c.calls)
        {
            // The two forms are kept apart so that the default of the force argument is tested
            // too.
            if (force)
                comp.setScale (scale, true);
            else
                comp.setScale (scale);
        }

        EXPECT_EQ (comp.layouts, c.expectedLayouts);
    }
}

TEST (ScalableView, RangeAndMarginsAreStoredAsGiven)
{
    ScalableView view;
    EXPECT_EQ (view.getMinimum(), -40.0f);
    EXPECT_EQ (view.getSpan(), 40.0f);

    view.setRange (0.0f, -40.0f);
    EXPECT_EQ (view.getSpan(), -40.0f);

    view.setSize (100, 50);
    // The margins run left, top, right, bottom: 100 - 10 - 20 = 70 wide and 50 - 5 - 15 = 30 high.
    view.setLayoutValues (10.0f, 5.0f, 20.0f, 15.0f);
    EXPECT_EQ (view.getContentArea(), juce::Rectangle<float> (10.0f, 5.0f, 70.0f, 30.0f));

    // Margins wider than the view are not clamped: 100 - 120 = -20. They outlive a resize, so at
    // width 200 the same margins leave 80.
    view.setLayoutValues (60.0f, 0.0f, 60.0f, 0.0f);
    EXPECT_EQ (view.getContentArea().getWidth(), -20.0f);

    view.setSize (200, 50);
    EXPECT_EQ (view.getContentArea().getWidth(), 80.0f);
}

TEST (ScalableView, ClicksPassToTheComponentBehind)
{
    juce::Component parent, behind;
    ScalableView view;
    juce::Label child;

    parent.setSize (100, 100);
    parent.setVisible (true);
    // The view is added after the other component and so lies in front of it, with its label
    // covering the same area. Both must let the click through for the hit test to reach the one
    // behind.
    parent.addAndMakeVisible (behind);
    parent.addAndMakeVisible (view);
    view.addAndMakeVisible (child);
    behind.setBounds (parent.getLocalBounds());
    view.setBounds (parent.getLocalBounds());
    child.setBounds (view.getLocalBounds());

    EXPECT_EQ (parent.getComponentAt (50, 50), &behind);
}

TEST (ScalableButton, StartsUnscaledWithAnEmptyName)
{
    ScalableButton button;
    EXPECT_EQ (button.scale, 1.0f);
    EXPECT_FALSE (button.needsLayout);
    EXPECT_TRUE (button.getName().isEmpty());
}

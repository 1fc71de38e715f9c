#include <gtest/gtest.h>

#include "gui/shell/help/DynamicHelpTip.h"
#include "gui/shell/help/HelpRegion.h"

#include "common/RecordingGraphicsContext.h"

namespace
{
const juce::String longText = "Holds two complete settings. Switch between A and B to compare them; the arrow copies the shown one onto the other. "
                              "Each side keeps its own values until it is overwritten.";

/** A tip standing alone, its target area in its own coordinates. */
struct Tip : DynamicHelpTip
{
    Tip (float tipScale, int widthLimit, const juce::String& descriptionText)
    {
        setScale (tipScale);
        setMaximumWidth (widthLimit);
        setContent ("Title", descriptionText, HelpRegion::below, {});
    }
};

float alphaAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getFloatAlpha();
}
} // namespace

TEST (DynamicHelpTip, DescriptionBoxAndBubbleFollowTheScale)
{
    struct Case
    {
        float scale;
        int maximumWidth;
        int fontHeight, boxWidth, bubbleWidth;
    };

    const Case cases[] = {
        { 1.0f, 300, 14, 282, 300 }, // (300 - 18 + 0.5) x 1, plus 2 R(9)
        { 1.25f, 300, 18, 353, 375 }, // R(300 x 1.25) caps 353 + 2 x 11
        { 1.5f, 300, 21, 423, 451 }, // 423 + 2 x 14 stays under R(300 x 1.5)
        { 1.0f, 100, 14, 82, 180 }, // at least R(180)
        { 1.5f, 100, 21, 123, 270 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.scale) + " " + juce::String (c.maximumWidth));
        Tip tip (c.scale, c.maximumWidth, longText);
        auto& box = tip.getDescriptionBox();

        EXPECT_EQ (box.getFont().getHeight(), (float) c.fontHeight);
        EXPECT_EQ (box.getWidth(), c.boxWidth);
        EXPECT_EQ (box.getHeight(), box.getTextHeight() + 2);
        EXPECT_GT (box.getTextHeight(), 2 * c.fontHeight); // wrapped onto lines of its own width
        EXPECT_FALSE (box.isCaretVisible());

        const auto r = [&c] (float n)
        { return DynamicHelpTip::scaled (n, c.scale); };
        EXPECT_EQ (tip.getBubbleSize(), juce::Rectangle<int> (c.bubbleWidth, r (20) + 3 * r (9) + box.getHeight()));

        tip.setBounds (tip.getBubbleSize().expanded (DynamicHelpTip::getWindowMargin (c.scale)));
        EXPECT_EQ (box.getPosition(), juce::Point<int> (r (14) + r (9), r (14) + r (20) + r (18)));
    }

    // A shorter text gives a lower box at the same width.
    Tip shortTip (1.0f, 300, "One line.");
    Tip longTip (1.0f, 300, longText);
    EXPECT_LT (shortTip.getDescriptionBox().getHeight(), longTip.getDescriptionBox().getHeight());
    EXPECT_EQ (shortTip.getBubbleSize().getWidth(), 300);
}

TEST (DynamicHelpTip, ArrowPointsAtTheTargetAndTakesTheDisplayShiftBack)
{
    struct Case
    {
        juce::Rectangle<int> target; // in the tip's coordinates
        juce::Point<int> offset;
        juce::Point<int> inArrow, beside; // just inside the arrow's tip, and next to it
    };

    // A 300 x 200 window: the bubble spans 14 .. 286 and 14 .. 186, the arrow fills the margin.
    const Case cases[] = {
        { { 140, -40, 20, 20 }, {}, { 150, 6 }, { 140, 6 } }, // above: on the top edge
        { { 140, 240, 20, 20 }, {}, { 150, 193 }, { 160, 193 } }, // below: on the bottom edge
        { { 140, -40, 20, 20 }, { 40, 0 }, { 110, 6 }, { 150, 6 } }, // shifted right by 40
        { { -60, 90, 20, 20 }, {}, { 6, 100 }, { 6, 90 } }, // to the left: on the left edge
        { { 340, 90, 20, 20 }, { 0, -30 }, { 293, 130 }, { 293, 100 } }, // right, shifted up by 30
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.target.toString() + " " + c.offset.toString());
        Tip tip (1.0f, 300, "Text");
        tip.setContent ("Title", "Text", HelpRegion::below, c.target);
        tip.setBounds (0, 0, 300, 200);
        tip.setDisplayOffset (c.offset);

        const auto image = tip.createComponentSnapshot (tip.getLocalBounds());
        EXPECT_EQ (image.getPixelAt (c.inArrow.x, c.inArrow.y), juce::Colours::white);
        EXPECT_LT (alphaAt (image, c.beside.x, c.beside.y), 0.2f);
        EXPECT_EQ (image.getPixelAt (150, 100), juce::Colours::white);
        EXPECT_EQ (alphaAt (image, 1, 1), 0.0f);
    }
}

TEST (DynamicHelpTip, PaintsShadowsBodyAndBoldTitle)
{
    for (const auto scale : { 1.0f, 1.5f })
    {
        SCOPED_TRACE (scale);
        Tip tip (scale, 300, "Text");
        tip.setContent ("Presets", "Text", HelpRegion::below, { 100, -40, 20, 20 });
        tip.setBounds (0, 0, 300, 200);

        juce::Image image (juce::Image::ARGB, 300, 200, true, juce::SoftwareImageType());
        RecordingGraphicsContext context (image);
        juce::Graphics g (context);
        tip.paintEntireComponent (g, false);

        // Three faint shadows, three fainter, then the white body, all of one outline.
        std::vector<juce::uint32> colours;

        for (const auto& fill : context.fills)
            if (fill.kind == RecordingGraphicsContext::Fill::path)
                colours.push_back (fill.getColour().getARGB());

        ASSERT_GE (colours.size(), 7u);
        EXPECT_EQ (std::vector<juce::uint32> (colours.begin(), colours.begin() + 7),
                   (std::vector<juce::uint32> { 0x30000000, 0x30000000, 0x30000000, 0x15000000, 0x15000000, 0x15000000, 0xffffffff }));

        const auto title = context.findText ("Presets");
        ASSERT_FALSE (title.empty());
        EXPECT_EQ (title.front().font.getHeight(), (float) DynamicHelpTip::scaled (16.0f, scale));
        EXPECT_EQ (title.front().font.getTypefacePtr()->getStyle(), "Bold");
        EXPECT_EQ (title.front().colour, juce::Colours::black);
        EXPECT_NEAR (title.front().origin.x, (float) DynamicHelpTip::scaled (24.0f, scale), 1.0f);
    }
}

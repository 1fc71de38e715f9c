/*
 * Checks AbstractOverlay by its effect on what surrounds it: a counting image cache shows whether
 * a repaint was asked for, and a recording canvas keeps the glyphs that the text methods draw. The
 * text tests depend on drawing order, since the emboss or shadow pass comes first and the text
 * pass second, so the same string is found twice and the two runs are compared. Each case builds a
 * new overlay, so no scale or counter carries over.
 */
#include <gtest/gtest.h>

#include "common/TextRuns.h"
#include "gui/shell/overlays/AbstractOverlay.h"
#include "gui/toolkit/fonts/FontRegistry.h"

#include <set>

namespace
{
/** Counts what a repaint invalidates in the overlay's image cache. */
struct CountingImageCache : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    // Returns true, which lets the repaint go on past the cache. A part and the whole share one
    // counter because either one means a repaint.
    bool invalidateAll() override { return ++invalidations > 0; }
    bool invalidate (const juce::Rectangle<int>&) override { return ++invalidations > 0; }
    void releaseResources() override {}

    int invalidations = 0;
};

struct CountingOverlay : AbstractOverlay
{
    CountingOverlay()
    {
        setSize (200, 100);
        // JUCE ignores the repaint of a hidden component, so without this the cache would count
        // nothing.
        setVisible (true);
        // Takes the place of the buffer that the overlay starts with, which the component deletes
        // here.
        setCachedComponentImage (cache);
    }

    void resized() override { ++layouts; }

    int layouts = 0;
    CountingImageCache* cache = new CountingImageCache(); // owned by the component
};
} // namespace

TEST (AbstractOverlay, BufferedFromTheStart)
{
    AbstractOverlay overlay;
    EXPECT_NE (overlay.getCachedComponentImage(), nullptr);
    EXPECT_TRUE (overlay.getName().isEmpty());
    EXPECT_EQ (overlay.getScale(), 1.0f);
}

TEST (AbstractOverlay, OnlyANewScaleLaysOutAndRepaints)
{
    struct Case
    {
        const char* what;
        std::vector<float> scales;
        int layouts;
    };

    // A scale counts as new when it differs from the current one, not from the first: going 1.5,
    // 1.25, 1.0 lays out three times although it ends where it began.
    const Case cases[] = {
        { "the scale it has", { 1.0f }, 0 },
        { "a new scale twice", { 1.25f, 1.25f }, 1 },
        { "three scales", { 1.5f, 1.25f, 1.0f }, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        CountingOverlay overlay;
        // The constructor's setSize() has already laid out once, so both counters start again from
        // zero.
        overlay.layouts = 0;
        overlay.cache->invalidations = 0;

        for (const auto scale : c.scales)
            overlay.setScale (scale);

        EXPECT_EQ (overlay.layouts, c.layouts);
        // Only whether something was invalidated is compared, as one layout may cause several
        // repaints.
        EXPECT_EQ (overlay.cache->invalidations > 0, c.layouts > 0);
        EXPECT_EQ (overlay.getScale(), c.scales.back());
    }
}

TEST (AbstractOverlay, TextsWithALightEmboss)
{
    struct Case
    {
        bool bold, useColour;
        juce::uint32 colour;
    };

    // The call below passes 0xff802020 in both cases; without useColour it is ignored and the text
    // comes out in translucent black.
    const Case cases[] = {
        { false, false, 0x55000000 },
        { true, true, 0xff802020 },
    };

    for (const auto& c : cases)
    {
        AbstractOverlay overlay;
        RecordingCanvas canvas (300, 40);
        overlay.drawText (canvas.g, "Global Presets", 10, 5, 280, 30, c.bold, juce::Justification::centredLeft, c.useColour, juce::Colour (0xff802020), 17.5f);

        const auto runs = findTextRuns (canvas.context, "Global Presets");
        // Run 0 is the emboss, run 1 the text on top of it; both are indexed below, so a wrong
        // count has to stop the test.
        ASSERT_EQ (runs.size(), 2u);
        EXPECT_EQ (runs[0][0].colour.getARGB(), 0x7fffffffu);
        EXPECT_EQ (runs[1][0].colour.getARGB(), c.colour);
        EXPECT_EQ (offsetBetween (runs[1][0], runs[0][0]), juce::Point<int> (0, 1));
        EXPECT_FLOAT_EQ (runs[1][0].font.getHeight(), 17.5f);
        EXPECT_EQ (runs[1][0].font.getTypefacePtr(), c.bold ? FontRegistry::getBoldTypeface() : FontRegistry::getRegularTypeface());
    }

    // Too long for its box: shortened with an ellipsis, not wrapped.
    AbstractOverlay overlay;
    RecordingCanvas canvas (300, 40);
    overlay.drawText (canvas.g, "A very long preset name that cannot fit", 0, 0, 80, 30, false, juce::Justification::centredLeft, false, {}, 14.0f);
    EXPECT_TRUE (findTextRuns (canvas.context, "A very long preset name that cannot fit").empty());
    // Without this, the check above would also pass if nothing had been drawn.
    EXPECT_FALSE (canvas.context.glyphs.empty());
}

TEST (AbstractOverlay, MessageTextWrapsAndBreaksAtLineFeeds)
{
    for (const auto scale : { 1.0f, 1.5f })
    {
        AbstractOverlay overlay;
        overlay.setScale (scale);

        RecordingCanvas canvas (400, 200);
        overlay.drawShadowedText (canvas.g, "The preset was stored in the first free user slot of the bank.\nUndo removes it again.", 12, 40, 150, juce::Colour (0xff222222));

        // Shadow pass, then text pass: each glyph's baseline tells its line.
        const auto& glyphs = canvas.context.glyphs;
        ASSERT_FALSE (glyphs.empty());
        // The second half is paired with the first by index, which needs two passes of equal
        // length.
        ASSERT_EQ (glyphs.size() % 2, 0u);
        const auto half = glyphs.size() / 2;

        std::set<float> baselines;

        for (size_t i = half; i < glyphs.size(); ++i)
        {
            EXPECT_EQ (glyphs[i].colour.getARGB(), 0xff222222u);
            EXPECT_EQ (glyphs[i - half].colour.getARGB(), 0x99ffffffu);
            EXPECT_EQ (offsetBetween (glyphs[i], glyphs[i - half]).y, 1);
            EXPECT_LE (glyphs[i].origin.x, 12.0f + 150.0f);
            baselines.insert (glyphs[i].origin.y);
        }

        // The set is sorted, so its first value is the topmost line: the y passed in is a
        // baseline, not the top of a box.
        EXPECT_FLOAT_EQ (*baselines.begin(), 40.0f);
        // Only the font grows with the scale, to 21 at 1.5; position and width are used as passed.
        EXPECT_FLOAT_EQ (glyphs[half].font.getHeight(), 14.0f * scale);

        // The first sentence wraps; "Undo" then starts a line of its own, at the left edge.
        const auto bank = findTextRuns (canvas.context, "bank.");
        const auto undo = findTextRuns (canvas.context, "Undo");
        ASSERT_EQ (bank.size(), 2u);
        ASSERT_EQ (undo.size(), 2u);
        EXPECT_GT (bank[1][0].origin.y, 40.0f);
        EXPECT_GT (undo[1][0].origin.y, bank[1][0].origin.y);
        EXPECT_NEAR (undo[1][0].origin.x, 12.0f, 1.0f);
    }
}

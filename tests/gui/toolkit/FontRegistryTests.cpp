/*
 * Checks that one shared registry hands out the embedded text typefaces as shared objects and that
 * the icon typeface has a drawable glyph for each code point in a list. Most checks compare
 * typeface pointers, since two slots can hold equal data under the same name and style. The
 * registry is state that outlives a test: it is built on first use and dropped by releaseInstance
 * or LastInstanceRelease::runAll. Tests that depend on a fresh build therefore release it first,
 * and the one that changes JUCE's default look puts it back before it ends.
 */
#include <gtest/gtest.h>

#include "common/RecordingGraphicsContext.h"
#include "framework/LastInstanceRelease.h"
#include "gui/toolkit/fonts/FontRegistry.h"
#include "gui/toolkit/fonts/IconFont.h"
#include "gui/toolkit/looks/LookAndFeelCustom.h"

#include <thread>

namespace
{
// Draws white text on a cleared image of a fixed size, so two results differ only where the font's
// glyphs do. The software image type keeps the native renderer out of the comparison.
juce::Image renderText (const juce::Font& font)
{
    juce::Image image (juce::Image::ARGB, 200, 40, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.setFont (font);
    g.drawText ("Lathe 45 Ag", image.getBounds(), juce::Justification::centred);
    return image;
}

// Walks the size of the first image only, so both must have the same size, as any two from
// renderText do. One differing pixel is enough to fail.
bool pixelsMatch (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

// The code points of every icon the toolkit, the shell and the product editor draw.
const int iconCodePoints[] = { 0xf004, 0xf00c, 0xf00d, 0xf013, 0xf021, 0xf041, 0xf048, 0xf051, 0xf053, 0xf054, 0xf060, 0xf061, 0xf062, 0xf063, 0xf067, 0xf072, 0xf07c, 0xf099, 0xf09a, 0xf0ac, 0xf0ad, 0xf0c7, 0xf0d7, 0xf0d8, 0xf0e7, 0xf10c, 0xf111, 0xf128, 0xf12a, 0xf13e, 0xf188, 0xf1f8, 0xf27e };
} // namespace

TEST (FontRegistry, EverySlotHoldsItsOwnTypefaceOfTheEmbeddedFaces)
{
    auto& registry = FontRegistry::getInstance();

    // The styles are the names stored in the font data, not the slot names, which is why both
    // extra bold slots expect a bold style.
    const std::pair<FontRegistry::Slot, const char*> styles[] = {
        { FontRegistry::Light, "Light" },
        { FontRegistry::LightItalic, "Light Italic" },
        { FontRegistry::Regular, "Regular" },
        { FontRegistry::Italic, "Italic" },
        { FontRegistry::Semibold, "Semibold" },
        { FontRegistry::SemiboldItalic, "Semibold Italic" },
        { FontRegistry::Bold, "Bold" },
        { FontRegistry::BoldItalic, "Bold Italic" },
        { FontRegistry::ExtraBold, "Bold" }, // the bold data again
        { FontRegistry::ExtraBoldItalic, "Bold Italic" },
    };

    for (const auto& [slot, style] : styles)
    {
        SCOPED_TRACE (style);
        const auto typeface = registry.getTypeface (slot);
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), "Open Sans");
        EXPECT_EQ (typeface->getStyle(), style);

        // Compares this slot with each other slot by address. Name and style can't tell Bold from
        // ExtraBold, so only the pointers show that the two are separate objects.
        for (int other = 0; other < FontRegistry::numSlots; ++other)
        {
            if (other != slot)
            {
                EXPECT_NE (typeface.get(), registry.getTypeface ((FontRegistry::Slot) other).get());
            }
        }
    }
}

TEST (FontRegistry, FontsShareTheRegistryTypefaces)
{
    const auto a = FontRegistry::getRegularFont (14.0f);
    const auto b = FontRegistry::getRegularFont (14.0f);
    EXPECT_EQ (a.getTypefacePtr().get(), b.getTypefacePtr().get());
    EXPECT_EQ (a.getTypefacePtr().get(), FontRegistry::getRegularTypeface().get());
    EXPECT_EQ (FontRegistry::getSemiboldFont (10.0f).getTypefacePtr().get(), FontRegistry::getSemiboldTypeface().get());
    EXPECT_EQ (&FontRegistry::getInstance(), &FontRegistry::getInstance());

    // The height asked for and the height the font ends up with. JUCE keeps font heights from 0.1
    // to 10000, so 0.01 comes back as 0.1 and 1.0e6 as 10000, still with the shared typeface.
    struct Case
    {
        float asked, height;
    };

    for (const auto& c : { Case { 14.0f, 14.0f }, Case { 21.0f, 21.0f }, Case { 0.01f, 0.1f }, Case { 1.0e6f, 10000.0f } })
    {
        const auto font = FontRegistry::getBoldFont (c.asked);
        EXPECT_FLOAT_EQ (font.getHeight(), c.height);
        EXPECT_EQ (font.getTypefacePtr().get(), FontRegistry::getBoldTypeface().get());
    }
}

TEST (FontRegistry, ExtraBoldIsASeparateObjectThatDrawsAsBold)
{
    const auto bold = FontRegistry::getBoldFont (20.0f);
    const auto extraBold = FontRegistry::getExtraBoldFont (20.0f);

    EXPECT_NE (bold.getTypefacePtr().get(), extraBold.getTypefacePtr().get());
    EXPECT_EQ (extraBold.getTypefacePtr().get(), FontRegistry::getExtraBoldTypeface().get());
    EXPECT_TRUE (pixelsMatch (renderText (bold), renderText (extraBold)));
    // The counter-check: if renderText drew nothing, or pixelsMatch missed differences, the match
    // above would pass for the wrong reason.
    EXPECT_FALSE (pixelsMatch (renderText (bold), renderText (FontRegistry::getRegularFont (20.0f))));
}

TEST (FontRegistry, OneRegistryServesTwoThreadsAndIsRebuiltAfterRelease)
{
    // An earlier test may have left a registry behind; without this release the threads would find
    // it ready and there would be no race to build it.
    FontRegistry::releaseInstance();
    EXPECT_FALSE (FontRegistry::hasInstance());

    // Both threads race for the first build; each must get the one registry, fully filled.
    std::vector<FontRegistry*> seen (2, nullptr);
    // Each thread writes its own element and the vectors never grow, so no lock is needed. The
    // elements are read only after the join.
    std::vector<juce::Typeface*> regular (2, nullptr);
    std::thread other ([&]
                       {
                           seen[1] = &FontRegistry::getInstance();
                           regular[1] = FontRegistry::getRegularTypeface().get(); });
    seen[0] = &FontRegistry::getInstance();
    regular[0] = FontRegistry::getRegularTypeface().get();
    other.join();

    EXPECT_EQ (seen[0], seen[1]);
    EXPECT_NE (regular[0], nullptr);
    EXPECT_EQ (regular[0], regular[1]);

    // A font handed out keeps its typeface after the release; the next use builds afresh.
    const auto kept = FontRegistry::getRegularFont (14.0f);
    FontRegistry::releaseInstance();
    EXPECT_FALSE (FontRegistry::hasInstance());
    EXPECT_EQ (kept.getTypefacePtr()->getName(), "Open Sans");

    // The font kept above still holds the old typeface, so its address can't be reused and a
    // different pointer really means a new object.
    const auto rebuilt = FontRegistry::getRegularTypeface();
    EXPECT_TRUE (FontRegistry::hasInstance());
    EXPECT_NE (rebuilt.get(), kept.getTypefacePtr().get());
}

// The processor base runs the registered releases when the last processor instance goes.
TEST (FontRegistry, GoesWithTheLastProcessorInstanceAndRegistersAgainWhenRebuilt)
{
    // Starts with no registry and nothing pending, so the single pending release counted below can
    // only come from this test's own use.
    FontRegistry::releaseInstance();
    LastInstanceRelease::runAll();

    // The second round shows that running the releases also clears the registration: a rebuilt
    // registry must add itself again, and the count is 1 once more, not 0 or 2.
    for (int round = 0; round < 2; ++round)
    {
        FontRegistry::getInstance();
        EXPECT_EQ (LastInstanceRelease::getNumPending(), 1);
        FontRegistry::getRegularFont (12.0f);
        EXPECT_EQ (LastInstanceRelease::getNumPending(), 1) << "a registry in use registers once";

        LastInstanceRelease::runAll();
        EXPECT_FALSE (FontRegistry::hasInstance());
    }
}

TEST (FontRegistry, TypefaceLessFontsResolveToRegularThroughTheDefaultLook)
{
    // A font without a typeface asks the default look; Open Sans is also a system font here,
    // so the check is on the typeface object, not on its name.
    // JUCE caches resolved typefaces by name, not by look: the cache is cleared around the change.
    LookAndFeelCustom look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    juce::Typeface::clearTypefaceCache();

    const juce::Font plain (14.0f);
    // The bold flag makes no difference here: the look answers with the regular typeface for any
    // style tried, so both fonts must resolve to the same object.
    const juce::Font bold (20.0f, juce::Font::bold);
    const auto regular = FontRegistry::getRegularTypeface();
    EXPECT_EQ (plain.getTypefacePtr().get(), regular.get());
    EXPECT_EQ (bold.getTypefacePtr().get(), regular.get());

    // The look is a local, so it must stop being the default before it is destroyed. Clearing the
    // cache then keeps later tests from getting typefaces that were resolved through it.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();
}

TEST (IconFont, HasAGlyphForEveryCodePointInUse)
{
    const auto icons = getIconTypeface();
    ASSERT_NE (icons, nullptr);
    EXPECT_EQ (icons->getName(), "FontAwesome");
    // Asking twice must give the same object, not a second typeface made from the same data.
    EXPECT_EQ (icons.get(), getIconTypeface().get());

    const juce::Font font (icons);

    for (const auto codePoint : iconCodePoints)
    {
        SCOPED_TRACE (juce::String::toHexString (codePoint));
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        font.getGlyphPositions (juce::String::charToString ((juce::juce_wchar) codePoint), glyphs, offsets);
        ASSERT_EQ (glyphs.size(), 1);
        EXPECT_GT (glyphs[0], 0); // not the missing-glyph box

        // A glyph number alone doesn't prove that anything is drawn, as a font can map a code
        // point to a blank glyph. The outline must have something in it.
        juce::Path outline;
        EXPECT_TRUE (icons->getOutlineForGlyph (glyphs[0], outline));
        EXPECT_FALSE (outline.isEmpty());
    }
}

TEST (IconFont, DrawsOneGlyphCentredInTheArea)
{
    struct Case
    {
        juce::Rectangle<float> area;
        float height;
    };

    // The last area is smaller than the glyph: it is still drawn whole, centred.
    for (const auto& c : { Case { { 10.0f, 20.0f, 40.0f, 30.0f }, 20.0f }, Case { { 50.0f, 50.0f, 4.0f, 4.0f }, 30.0f } })
    {
        RecordingCanvas canvas (120, 120);
        canvas.g.setColour (juce::Colours::white);
        drawIconGlyph (canvas.g, 0xf00c, c.height, c.area);

        ASSERT_EQ (canvas.context.glyphs.size(), 1u);
        const auto& glyph = canvas.context.glyphs.front();
        EXPECT_EQ (glyph.font.getTypefacePtr().get(), getIconTypeface().get());
        EXPECT_FLOAT_EQ (glyph.font.getHeight(), c.height);

        // The glyph's origin is the left end of its baseline, so half the advance width to the
        // right of it is the horizontal centre.
        const auto width = glyph.font.getStringWidthFloat (juce::String::charToString ((juce::juce_wchar) 0xf00c));
        EXPECT_NEAR (glyph.origin.x + width * 0.5f, c.area.getCentreX(), 0.5f);
        // Going up from the baseline by the ascent gives the top of the line, and half the height
        // down from there its middle. For the first case the area's centre is (30, 35), so a 20 px
        // line must have its top near 25.
        const auto middle = glyph.origin.y - glyph.font.getAscent() + c.height * 0.5f;
        EXPECT_NEAR (middle, c.area.getCentreY(), 0.5f);
    }
}

/*
 * Paints the page artwork and keeps both pages' pictures alive, so that a page switch need not
 * decode. The constructor, a page change and a scale change each queue a decode of the hidden
 * page's picture, and paint looks up its own through the same image cache. Both put their result
 * in the held pair, under the spin lock and only while the scale still matches. The lathe page
 * gets vector outlines and the edition word on top.
 */
#include "gui/editor/main/Background.h"

#include "BinaryData.h"
#include "EditorOutlines.h"
#include "gui/toolkit/fonts/FontRegistry.h"

#include <array>
#include <utility>

namespace
{
constexpr juce::uint32 captionColour = 0xfff0f0f0;

/** The header's outlines, each fitted into its box (design pixels) with its proportions kept. */
struct Outline
{
    const char* data;
    int size;
    juce::Rectangle<float> box;
    juce::uint32 colour;
};

// Paint goes by the number of rows here, while outlinePaths has a fixed size of three: a new row
// needs that size raised too.
const Outline outlines[] = {
    { EditorOutlines::logoOutline_path, EditorOutlines::logoOutline_pathSize, { 16.0f, 18.0f, 43.0f, 35.0f }, captionColour },
    { EditorOutlines::nameOutline_path, EditorOutlines::nameOutline_pathSize, { 68.0f, 18.0f, 151.0f, 21.0f }, captionColour },
    { EditorOutlines::taglineOutline_path, EditorOutlines::taglineOutline_pathSize, { 68.0f, 43.0f, 152.0f, 10.0f }, 0xff707070 },
};

/** The outlines' paths, read once. */
const std::array<juce::Path, 3>& outlinePaths()
{
    static const auto paths = []
    {
        std::array<juce::Path, 3> read;

        for (size_t i = 0; i < read.size(); ++i)
            read[i].loadPathFromData (outlines[i].data, (size_t) outlines[i].size);

        return read;
    }();

    return paths;
}

const char* imageName (bool inspection, float uiScale)
{
    // 1.25 and 1.5 are exact in binary floating point, so equality works; 1.26 would get the 1.0
    // picture.
    if (uiScale == 1.25f)
        return inspection ? "background2125_png" : "background125_png";

    if (uiScale == 1.5f)
        return inspection ? "background2150_png" : "background150_png";

    return inspection ? "background2100_png" : "background100_png";
}
} // namespace

Background::Background()
{
    setInterceptsMouseClicks (false, false);
    setBufferedToImage (true);
    decodeOtherPage();
}

Background::~Background()
{
    // The jobs capture this and write to held, so they must be gone before the members are.
    decoder.removeAllJobs();
}

void Background::decodeOtherPage()
{
    const auto inspection = ! inspectionMode;
    const auto forScale = scale;

    // Page, scale and observer are captured by value, as the message thread may change the members
    // while the job waits.
    decoder.addJob ([this, inspection, forScale, observer = decodeObserver]
                    {
                        // Through the cache, where the paint looks it up.
                        auto image = getPageImage (inspection, forScale);

                        {
                            const juce::SpinLock::ScopedLockType lock (heldLock);

                            // A scale change during the decode makes this picture stale: it is
                            // then dropped, not held. After a swap, the old picture is released
                            // outside the lock.
                            if (heldScale == forScale)
                                std::swap (held[inspection ? 1 : 0], image);
                        }

                        if (observer)
                            observer(); });
}

void Background::setDecodeObserver (std::function<void()> observer)
{
    decodeObserver = std::move (observer);
}

void Background::setInspectionMode (bool shouldShowInspection)
{
    if (inspectionMode == shouldShowInspection)
        return;

    inspectionMode = shouldShowInspection;
    repaint();
    decodeOtherPage();
}

void Background::setScale (float newScale)
{
    if (newScale == scale)
        return;

    ScalableComp::setScale (newScale);
    juce::Image previous[2];

    {
        // Pictures of another scale: the cache may let them go once released, out of the lock.
        const juce::SpinLock::ScopedLockType lock (heldLock);
        // Set together with emptying the pair, so a late decode at the old scale cannot slip in.
        heldScale = newScale;
        std::swap (held, previous);
    }

    repaint();
    decodeOtherPage();
}

juce::Image Background::getPageImage (bool inspection, float uiScale)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (imageName (inspection, uiScale), size);
    return data != nullptr && size > 0 ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
}

void Background::paint (juce::Graphics& g)
{
    const auto image = getPageImage (inspectionMode, scale);
    auto kept = image;

    {
        const juce::SpinLock::ScopedLockType lock (heldLock);

        if (heldScale == scale)
            std::swap (held[inspectionMode ? 1 : 0], kept);
    }

    if (image.isValid())
        g.drawImageWithin (image, 0, 0, getWidth(), getHeight(), juce::RectanglePlacement::doNotResize);

    if (inspectionMode)
        return;

    for (size_t i = 0; i < std::size (outlines); ++i)
    {
        // A copy, so the shared path stays in its original coordinates for the next scale.
        auto path = outlinePaths()[i];
        path.applyTransform (path.getTransformToScaleToFit (outlines[i].box * scale, true));
        g.setColour (juce::Colour (outlines[i].colour));
        g.fillPath (path);
    }

    g.setColour (juce::Colour (captionColour));
    g.setFont (FontRegistry::getBoldFont (13.0f * scale));
    g.drawText (editionWord, juce::Rectangle<float> (224.0f, 15.0f, 21.0f, 13.0f) * scale, juce::Justification::centredLeft, true);
}

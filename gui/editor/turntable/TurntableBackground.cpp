/*
 * Paints the platter as a stack of flattened ellipses: a dark base, a shaded side, a raised top
 * with a faint picture, then the mat rings. Everything is derived from the component's width and
 * height, and the result is buffered as an image, so a repaint is what renews it.
 */
#include "gui/editor/turntable/TurntableBackground.h"

#include "gui/editor/turntable/TurntableImages.h"

namespace
{
constexpr juce::uint32 surfaceColour = 0xff3a3a3f;
constexpr juce::uint32 sideColour = 0xff303032;
constexpr int matRingCount = 7;
} // namespace

TurntableBackground::TurntableBackground()
{
    setInterceptsMouseClicks (false, false);
    setBufferedToImage (true);
}

void TurntableBackground::setScale (float newScale)
{
    ScalableComp::setScale (newScale);
    repaint();
}

void TurntableBackground::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // The disc uses the same three proportions for its frame and lift, so a change here must be
    // made there too. At a height of 100 the base ellipse spans 16 to 100 and the raised top 3 to
    // 87.
    const auto lift = 0.13f * h, ry = 0.16f * h, rh = 0.84f * h;

    g.setColour (juce::Colour (0xff111112));
    g.fillEllipse (0.0f, ry, w, rh);
    g.setColour (juce::Colour (surfaceColour));
    g.fillEllipse (0.0f, ry - 1.0f, w, rh);

    g.setColour (juce::Colour (sideColour));
    // Fills the gap between the widest points of the lower and the raised ellipse, which two
    // ellipses alone would leave open at the sides.
    g.fillRect (0.0f, ry + 1.0f + 0.5f * rh - lift, w, lift);

    juce::ColourGradient side (juce::Colour (sideColour), 0.0f, 0.0f, juce::Colour (sideColour), w, 0.0f, false);
    side.addColour (0.35, juce::Colour (0xff505054));
    g.setGradientFill (side);
    g.fillEllipse (0.0f, ry - 2.0f, w, rh);

    const juce::Rectangle<float> top (0.0f, ry - lift, w, rh);
    g.setColour (juce::Colour (surfaceColour));
    g.fillEllipse (top);

    juce::Path topShape;
    topShape.addEllipse (top);
    g.reduceClipRegion (topShape);
    g.setOpacity (0.4f);
    g.drawImage (TurntableImages::lathe(), top, juce::RectanglePlacement::stretchToFit);

    // Back to the default brush; the clip stays.
    g.setColour (juce::Colours::black);
    g.setFont (juce::Font());
    g.setOpacity (1.0f);

    juce::Path rings;

    for (int i = 1; i <= matRingCount; ++i)
    {
        const auto ringWidth = (float) i * w / 8.0f;
        const auto ringHeight = (float) i * rh / 8.0f - 1.0f;
        const juce::Rectangle<float> box ((w - ringWidth) * 0.5f, ry - lift - 1.8f + ((rh + 1.0f) - (float) i * rh / 8.0f) * 0.5f, ringWidth, juce::jmax (0.0f, ringHeight));
        // The inner proportion gives each ring the same thickness: at a width of 800, ring 1 is
        // 100 wide with a hole of 76 and ring 7 is 700 wide with a hole of 676, so both are 12
        // thick at the sides.
        rings.addPieSegment (box, 0.0f, juce::MathConstants<float>::twoPi, ringWidth > 0.0f ? 1.0f - 0.03f * w / ringWidth : 0.0f);
    }

    // Grooves in the mat: a dark ring with the surface colour over all but its top edge.
    g.reduceClipRegion (rings);
    g.setColour (juce::Colour (0xcc202022));
    g.fillPath (rings);
    g.setColour (juce::Colour (surfaceColour));
    g.fillPath (rings, juce::AffineTransform::translation (0.0f, 1.5f));
    g.setOpacity (0.3f);
    g.drawImage (TurntableImages::lathe(), { 2.5f, ry - lift - 0.8f, juce::jmax (0.0f, w - 5.0f), juce::jmax (0.0f, rh - 5.6f) }, juce::RectanglePlacement::stretchToFit);
}

/*
 * Draws the hover help bubble and works out its geometry, while a read-only text editor inside it
 * holds the description. setContent wraps the text at the current scale and maximum width,
 * getBubbleSize derives the bubble from the resulting box, and paint fills the path that
 * getOutline builds from the window's present size. The measured height stays until the next
 * setContent, so setScale and setMaximumWidth have to come before it. The arrow is aimed anew at
 * every paint, from the target area, the anchor and the display offset.
 */
#include "gui/shell/help/DynamicHelpTip.h"

#include "gui/toolkit/fonts/FontRegistry.h"

namespace
{
constexpr int edge = 14; // the drawn bubble's inset in the window: the arrow's length
} // namespace

DynamicHelpTip::DynamicHelpTip()
    : juce::Component ("DynamicHelpTip")
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);

    descriptionBox.setLookAndFeel (&bubbleLook);
    descriptionBox.setMultiLine (true, true);
    descriptionBox.setReadOnly (true);
    descriptionBox.setScrollbarsShown (false);
    descriptionBox.setCaretVisible (false);
    descriptionBox.setPopupMenuEnabled (false);
    descriptionBox.setIndents (0, 0);
    descriptionBox.setInterceptsMouseClicks (false, false);
    addChildComponent (descriptionBox);

    setScale (1.0f);
}

DynamicHelpTip::~DynamicHelpTip()
{
    // The box must let go of bubbleLook before the members are destroyed, since a look may not go
    // while a component still refers to it.
    descriptionBox.setLookAndFeel (nullptr);
}

void DynamicHelpTip::setScale (float newScale)
{
    scale = newScale;
    bubbleLook.scale = newScale;

    const auto font = FontRegistry::getRegularFont (std::floor (14.0f * newScale + 0.5f));
    descriptionBox.setFont (font);
    // setFont alone affects only text inserted later; this restyles what the box already holds.
    descriptionBox.applyFontToAllText (font);

    // The child's position depends on the scale and not on the window's size, so it is placed
    // again even when the size stays the same.
    resized();
    repaint();
}

void DynamicHelpTip::setContent (const juce::String& newTitle, const juce::String& newDescription, int newSide, juce::Rectangle<int> newTargetArea)
{
    title = newTitle;
    description = newDescription;
    side = newSide;
    targetArea = newTargetArea;

    // The text is measured in a box far higher than it, so no line is held back.
    const auto width = (int) (((float) maximumWidth - 18.0f + 0.5f) * scale);
    // With a maximum width of 300 the box is 282 wide at scale 1 (282.5, cut) and 423 at scale 1.5
    // (423.75, cut).
    descriptionBox.setSize (width, (int) (200.0f * scale));
    descriptionBox.setText (description, false);
    descriptionBox.setSize (width, descriptionBox.getTextHeight() + 2);
    repaint();
}

void DynamicHelpTip::setDisplayOffset (juce::Point<int> offset)
{
    if (offset != displayOffset)
    {
        displayOffset = offset;
        repaint();
    }
}

juce::Rectangle<int> DynamicHelpTip::getBubbleSize() const noexcept
{
    const auto padding = scaled (9.0f, scale);
    const auto width = juce::jmax (juce::jmin (descriptionBox.getWidth() + 2 * padding, scaled ((float) maximumWidth * scale, scale)), scaled (180.0f, scale));
    // The title row and three paddings: above the title, between it and the text, and below the
    // text. At scale 1 that is 20 + 27 = 47 plus the box.
    const auto height = scaled (20.0f, scale) + 3 * padding + descriptionBox.getHeight();
    return { width, height };
}

juce::Point<int> DynamicHelpTip::getTargetCentre() const
{
    const auto centre = targetArea.getCentre();
    return anchor != nullptr ? getLocalPoint (anchor, centre) : centre - getPosition();
}

juce::Path DynamicHelpTip::getOutline() const
{
    const auto width = getWidth(), height = getHeight();
    const auto halfBase = (float) scaled (8.0f, scale) * 0.5f;
    const auto target = getTargetCentre();

    juce::Path outline;
    outline.addRoundedRectangle ((float) edge, (float) edge, (float) (width >= 2 * edge + 1 ? width - 2 * edge : 0), (float) (height >= 2 * edge + 1 ? height - 2 * edge : 0), (float) scaled (4.0f, scale));

    // The target's position alone picks the arrow's edge, not the stored side: a centre within the
    // window's width puts it on top or bottom, any other on the left or right.
    if (target.x >= 0 && target.x < width)
    {
        // Taking the shift back keeps the arrow on its target: in a window 328 wide pushed 10 to
        // the right, the tip is at 164 - 10 = 154.
        const auto x = (float) (width / 2 - displayOffset.x);
        const auto onTop = target.y < height / 2;
        const auto base = (float) (onTop ? edge : height - edge), point = (float) (onTop ? 0 : height);
        outline.addTriangle (x - halfBase, base, x + halfBase, base, x, point);
    }
    else
    {
        const auto y = (float) (height / 2 - displayOffset.y);
        const auto onLeft = target.x < width / 2;
        const auto base = (float) (onLeft ? edge : width - edge), point = (float) (onLeft ? 0 : width);
        outline.addTriangle (base, y - halfBase, base, y + halfBase, point, y);
    }

    return outline;
}

void DynamicHelpTip::paint (juce::Graphics& g)
{
    const auto outline = getOutline();
    // Whole-pixel offsets: -1, 1 and 2 at scale 1, but -1, 2 and 3 at scale 1.5.
    const auto up = (float) std::floor (0.5f - scale), one = (float) std::floor (scale + 0.5f), two = (float) std::floor (2.0f * scale + 0.5f);

    const std::pair<juce::uint32, juce::Point<float>> shadows[] = {
        { 0x30000000, { 0.0f, up } },
        { 0x30000000, { up, 0.0f } },
        { 0x30000000, { one, 0.0f } },
        { 0x15000000, { 0.0f, one } },
        { 0x15000000, { one, one } },
        { 0x15000000, { two, two } },
    };

    for (const auto& [colour, offset] : shadows)
    {
        g.setColour (juce::Colour (colour));
        g.fillPath (outline, juce::AffineTransform::translation (offset));
    }

    // The white body goes over the shadow copies, leaving only their shifted rims visible.
    g.setColour (juce::Colours::white);
    g.fillPath (outline);

    g.setColour (juce::Colours::black);
    g.setFont (FontRegistry::getBoldFont ((float) scaled (16.0f, scale)));
    g.drawText (title, scaled (24.0f, scale), scaled (22.0f, scale), getWidth() - 2 * scaled (23.0f, scale), scaled (20.0f, scale), juce::Justification::centredLeft, true);
}

void DynamicHelpTip::resized()
{
    const auto inset = scaled (14.0f, scale);
    descriptionBox.setTopLeftPosition (inset + scaled (9.0f, scale), inset + scaled (20.0f, scale) + scaled (18.0f, scale));
}

/*
 * Draws two lights mirrored about the vertical over a subject and lets the user pick their colours
 * from a menu. The constructor fills the items from a fixed table; the current mode then indexes
 * them for the menu, the painting and getLightColours. A menu choice runs through setColourMode,
 * which clamps, repaints and broadcasts, so listeners can fetch the new pair. A change of angle
 * only repaints.
 */
#include "gui/inspection/illustrations/LightIllustration.h"

#include "gui/toolkit/fonts/IconFont.h"
#include "gui/toolkit/looks/LookDrawing.h"

#include <cmath>

namespace
{
constexpr juce::uint32 outlineColour = 0xff404040;
constexpr juce::uint32 subjectColour = 0xffa0a0a0;
constexpr int subjectGlyph = 0xf188;
constexpr float margin = 8.0f;
constexpr float haloDiameter = 14.0f;
constexpr float lampDiameter = 6.0f;
constexpr float haloAlpha = 0.3f;

struct Mode
{
    const char* name;
    juce::uint32 colourA, colourB;
};

// The position in the table is the mode number, and the constructor reads one entry per item, so
// numColourModes must match the table's length.
constexpr Mode modes[] = {
    { "Complementary Colors", 0xfffbe8c2, 0xff6db0f1 },
    { "Yellow", 0xfffbe8c2, 0xfffbe8c2 },
    { "Blue", 0xff6db0f1, 0xff6db0f1 },
};

void fillLight (juce::Graphics& g, juce::Point<float> centre, juce::Colour colour, float s)
{
    g.setColour (LookDrawing::alphaTimes (colour, haloAlpha));
    g.fillEllipse (juce::Rectangle<float> (haloDiameter * s, haloDiameter * s).withCentre (centre));
    g.setColour (colour);
    g.fillEllipse (juce::Rectangle<float> (lampDiameter * s, lampDiameter * s).withCentre (centre));
}
} // namespace

LightIllustration::LightIllustration()
{
    for (size_t i = 0; i < items.size(); ++i)
        items[i].set (modes[i].name, juce::Colour (modes[i].colourA), juce::Colour (modes[i].colourB));
}

LightIllustration::~LightIllustration() = default;

void LightIllustration::setLightAngle (float degrees)
{
    if (degrees == lightAngle)
        return;

    lightAngle = degrees;
    repaint();
}

void LightIllustration::setColourMode (int mode, bool notify)
{
    colourMode = juce::jlimit (0, numColourModes - 1, mode);
    repaint();

    // Sent even when the mode is unchanged, for instance when the ticked entry is picked again.
    if (notify)
        sendChangeMessage();
}

std::pair<juce::Colour, juce::Colour> LightIllustration::getLightColours() const
{
    const auto& item = items[(size_t) colourMode];
    return { item.getColourA(), item.getColourB() };
}

void LightIllustration::showColourMenu()
{
    menuLook.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff444444));
    menuLook.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff666666));

    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLook);

    for (int mode = 0; mode < numColourModes; ++mode)
    {
        juce::PopupMenu::Item item (items[(size_t) mode].getModeName());
        // IDs are shifted by one to keep 0 free: mode 2 gets ID 3, and the callback subtracts 1
        // again.
        item.itemID = mode + 1;
        item.colour = juce::Colours::white;
        item.isTicked = mode == colourMode;
        menu.addItem (item);
    }

    // The call returns at once and the answer comes later, when the button may be gone; the
    // SafePointer then yields null and the answer is dropped.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        [illustration = juce::Component::SafePointer<LightIllustration> (this)] (int result)
                        {
                            // A dismissed menu answers 0 and changes nothing.
                            if (auto* owner = illustration.getComponent(); owner != nullptr && result >= 1 && result <= numColourModes)
                                owner->setColourMode (result - 1, true);
                        });
}

void LightIllustration::paintButton (juce::Graphics& g, bool, bool)
{
    const auto s = scale;
    const auto width = (float) getWidth(), height = (float) getHeight();
    // A button 100 wide at scale 1 gives a radius of 42 and a centre at x 50; one narrower than
    // its margins gives 0 and no arc.
    const auto r = juce::jmax (width - 2.0f * margin * s, 0.0f) / 2.0f;
    const juce::Point<float> centre (margin * s + r, margin * s + juce::jmax (height - 2.0f * margin * s, 0.0f));

    juce::Path path;
    g.setColour (juce::Colour (outlineColour));

    if (r > 0.0f)
    {
        path.addCentredArc (centre.x, centre.y, r, r, 0.0f, -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi, true);
        g.strokePath (path, juce::PathStrokeType (s));
    }

    const auto a = juce::degreesToRadians (lightAngle);
    // At 30 degrees and a radius of 40, light A lies 20 left of the centre and about 35 above it,
    // B 20 right. A negative angle swaps the sides.
    const juce::Point<float> lightA (centre.x - r * std::sin (a), centre.y - r * std::cos (a));
    const juce::Point<float> lightB (centre.x + r * std::sin (a), centre.y - r * std::cos (a));

    path.startNewSubPath (lightA);
    path.lineTo (centre);
    path.lineTo (lightB);
    g.strokePath (path, juce::PathStrokeType (s));

    const auto& item = items[(size_t) colourMode];
    // B goes first, so A covers it where the two overlap at small angles.
    fillLight (g, lightB, item.getColourB(), s);
    fillLight (g, lightA, item.getColourA(), s);

    g.setColour (juce::Colour (subjectColour));
    drawIconGlyph (g, subjectGlyph, 16.0f * s, juce::Rectangle<float> (16.0f * s, 16.0f * s).withCentre (centre));
}

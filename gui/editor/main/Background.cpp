#include "gui/editor/main/Background.h"

#include "BinaryData.h"
#include "gui/toolkit/fonts/FontRegistry.h"

namespace
{
constexpr juce::uint32 captionColour = 0xfff0f0f0;

const char* imageName (bool inspection, float uiScale)
{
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
}

void Background::setInspectionMode (bool shouldShowInspection)
{
    if (inspectionMode == shouldShowInspection)
        return;

    inspectionMode = shouldShowInspection;
    repaint();
}

void Background::setScale (float newScale)
{
    if (newScale == scale)
        return;

    ScalableComp::setScale (newScale);
    repaint();
}

juce::Image Background::getPageImage (bool inspection, float uiScale)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (imageName (inspection, uiScale), size);
    return data != nullptr && size > 0 ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
}

void Background::paint (juce::Graphics& g)
{
    if (const auto image = getPageImage (inspectionMode, scale); image.isValid())
        g.drawImageWithin (image, 0, 0, getWidth(), getHeight(), juce::RectanglePlacement::doNotResize);

    if (inspectionMode)
        return;

    g.setColour (juce::Colour (captionColour));
    g.setFont (FontRegistry::getBoldFont (13.0f * scale));
    g.drawText (editionWord, juce::Rectangle<float> (224.0f, 15.0f, 21.0f, 13.0f) * scale, juce::Justification::centredLeft, true);
}

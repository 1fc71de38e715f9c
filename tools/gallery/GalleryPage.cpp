/*
 * Gives each page its scale, custom look, dark background and picture. Children enter through
 * place, which turns nominal bounds into pixels, and takePicture then renders the page with them
 * into one image.
 */
#include "GalleryPage.h"

#include "gui/shell/help/DynamicHelpTip.h"
#include "gui/shell/help/HelpSources.h"
#include "gui/shell/overlays/DynamicHelpOverlay.h"
#include "gui/toolkit/colours/Palette.h"

GalleryPage::GalleryPage (float uiScale)
    : scale (uiScale)
{
    look.scale = uiScale;
    setLookAndFeel (&look);
}

GalleryPage::~GalleryPage()
{
    // The look is a member and is destroyed before the Component base, so the base must stop
    // pointing at it first.
    setLookAndFeel (nullptr);
}

juce::Component& GalleryPage::place (juce::Component& child, int x, int y, int width, int height)
{
    addAndMakeVisible (child);
    // Each value is truncated on its own: at scale 1.25, 10 becomes 12.
    child.setBounds (scaled ((float) x), scaled ((float) y), scaled ((float) width), scaled ((float) height));
    return child;
}

void GalleryPage::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (Palette::nearBlack));
}

juce::Image GalleryPage::takePicture()
{
    return createComponentSnapshot (getLocalBounds(), true, 1.0f);
}

void GalleryPage::showHelpTip (DynamicHelpTip& tip, const HelpSources& sources, const juce::String& key, int side, juce::Rectangle<int> area)
{
    const auto entry = sources.lookUp (key);
    tip.setScale (scale);
    tip.setContent (entry.title, entry.description, side, area);

    const auto placement = DynamicHelpOverlay::positionTip (area, side, tip.getBubbleSize(), scale, { getLocalBounds() });
    tip.setDisplayOffset (placement.displayOffset);
    tip.setBounds (placement.bubble.expanded (DynamicHelpTip::getWindowMargin (scale)));
    tip.getDescriptionBox().setVisible (true);
    addAndMakeVisible (tip);
}

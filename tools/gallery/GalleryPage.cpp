#include "GalleryPage.h"

#include "gui/toolkit/colours/Palette.h"

GalleryPage::GalleryPage (float uiScale)
    : scale (uiScale)
{
    look.scale = uiScale;
    setLookAndFeel (&look);
}

GalleryPage::~GalleryPage()
{
    setLookAndFeel (nullptr);
}

juce::Component& GalleryPage::place (juce::Component& child, int x, int y, int width, int height)
{
    addAndMakeVisible (child);
    child.setBounds (scaled ((float) x), scaled ((float) y), scaled ((float) width), scaled ((float) height));
    return child;
}

void GalleryPage::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (Palette::nearBlack));
}

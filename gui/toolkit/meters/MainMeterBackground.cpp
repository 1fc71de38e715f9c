#include "gui/toolkit/meters/MainMeterBackground.h"

void MainMeterBackground::Background::setScale (float newScale)
{
    look.scale = newScale;
    ScalableComp::setScale (newScale, false);
}

void MainMeterBackground::Background::resized()
{
    ScalableComp::resized();

    // The box is kept as an image: a new scale must paint it again even at the same size.
    repaint();
}

void MainMeterBackground::Background::paint (juce::Graphics& g)
{
    look.drawBevelBox (g, 0, 0, getWidth(), getHeight(), isEnabled());
}

MainMeterBackground::MainMeterBackground()
{
    background.setBufferedToImage (true);

    // Behind every meter the owner adds later.
    addAndMakeVisible (background);
}

void MainMeterBackground::setScale (float newScale)
{
    background.setScale (newScale);
    ScalableComp::setScale (newScale, false);
}

void MainMeterBackground::resized()
{
    ScalableComp::resized();
    background.setBounds (getLocalBounds());
}

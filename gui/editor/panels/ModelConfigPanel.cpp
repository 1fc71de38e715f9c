/*
 * Runs a framed pop-up panel whose visibility follows the toggle state of an opener button. The
 * panel starts hidden; followOpener reads the opener after a click, while the close button goes
 * through close, which also resets the opener so that the two stay in step.
 */
#include "gui/editor/panels/ModelConfigPanel.h"

#include "gui/editor/panels/PanelFrame.h"
#include "gui/toolkit/colours/Palette.h"

namespace
{
constexpr juce::juce_wchar crossGlyph = 0xf00d;
} // namespace

ModelConfigPanel::ModelConfigPanel()
{
    titleLabel.setLookAndFeel (&titleLook);
    symbolLabel.setLookAndFeel (&symbolLook);
    closeButton.setLookAndFeel (&symbolLook);

    for (auto* label : { &titleLabel, &symbolLabel })
        label->setColour (juce::Label::textColourId, juce::Colour (Palette::grey));

    closeButton.setButtonText (juce::String::charToString (crossGlyph));
    closeButton.addListener (this);

    addAndMakeVisible (titleLabel);
    addAndMakeVisible (symbolLabel);
    addAndMakeVisible (closeButton);
    setVisible (false);
}

ModelConfigPanel::~ModelConfigPanel()
{
    closeButton.removeListener (this);

    // The children only borrow these looks, so they let go of them before the looks are destroyed.
    for (auto* child : std::initializer_list<juce::Component*> { &titleLabel, &symbolLabel, &closeButton })
        child->setLookAndFeel (nullptr);
}

void ModelConfigPanel::setSymbol (const juce::String& symbol)
{
    symbolLabel.setText (symbol, juce::dontSendNotification);
}

void ModelConfigPanel::setTitle (const juce::String& title)
{
    titleLabel.setText (title, juce::dontSendNotification);
}

void ModelConfigPanel::setOpenerButton (juce::Button* newOpener)
{
    opener = newOpener;
}

void ModelConfigPanel::followOpener (ModelConfigPanel& otherPanel)
{
    setVisible (opener != nullptr && opener->getToggleState());

    // Without this test a panel passed as its own partner would be closed again right after it was
    // shown.
    if (&otherPanel != this)
        otherPanel.close();
}

void ModelConfigPanel::close()
{
    setVisible (false);

    // Sending no notification keeps the opener's listeners from reacting as if it had been
    // clicked.
    if (opener != nullptr)
        opener->setToggleState (false, juce::dontSendNotification);
}

void ModelConfigPanel::buttonClicked (juce::Button* button)
{
    if (button == &closeButton)
        close();
}

void ModelConfigPanel::setScale (float newScale)
{
    titleLook.scale = newScale;
    symbolLook.scale = newScale;
    ScalableComp::setScale (newScale);
}

void ModelConfigPanel::resized()
{
    ScalableComp::resized();
    const auto s = scale;
    // Rounds to the nearest pixel: at scale 1.5 a nominal 15 gives 22.5 + 0.5, cut to 23.
    const auto r = [s] (float nominal)
    { return (int) (nominal * s + 0.5f); };

    symbolLabel.setBounds (r (15.0f), r (12.0f), r (30.0f), r (20.0f));
    titleLabel.setBounds (r (38.0f), r (12.0f), getWidth() / 2, r (20.0f));
    closeButton.setBounds (getWidth() - r (40.0f), r (9.0f), r (32.0f), r (34.0f));
}

void ModelConfigPanel::paint (juce::Graphics& g)
{
    PanelFrame::paint (g, getWidth(), getHeight(), scale);
}

#include "InspectionPage.h"

#include "gui/inspection/page/InspectionLayout.h"
#include "gui/toolkit/colours/Palette.h"

namespace
{
constexpr int maxProjectNameLength = 150;
constexpr const char* projectNameCharacters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_()[]+-*/,.;:@?!&/ ";
} // namespace

InspectionPage::InspectionPage (ParamController& controller, QvnCorvantaVmAudioProcessor& owner)
    : params (controller)
    , processor (owner)
    , microscope (controller)
{
    titleLabel.setLookAndFeel (&largeLabelLook);
    titleLabel.setColour (juce::Label::textColourId, juce::Colour (Palette::white));

    microscopeCloseButton.setLookAndFeel (&customLook);
    microscopeCloseButton.addListener (this);

    projectNameEditor.setLookAndFeel (&customLook);
    projectNameEditor.setInputRestrictions (maxProjectNameLength, projectNameCharacters);
    projectNameEditor.setTextToShowWhenEmpty ("Project Name", juce::Colour (Palette::grey));
    projectNameEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (Palette::darkGrey).withMultipliedAlpha (0.3f));
    projectNameEditor.addListener (this);

    discSideLabel.setLookAndFeel (&listLook);
    discSideLabel.setColour (juce::Label::textColourId, juce::Colour (Palette::grey));

    for (auto& button : discSideButtons)
    {
        button.setButtonText ("-");
        button.setLookAndFeel (&customLook);
        button.setClickingTogglesState (true);
    }

    addAndMakeVisible (microscope);
    addAndMakeVisible (titleLabel);
    addAndMakeVisible (microscopeCloseButton);
    addAndMakeVisible (projectNameEditor);
    addAndMakeVisible (discSideLabel);

    for (auto& button : discSideButtons)
        addAndMakeVisible (button);

    setMode (true);
}

InspectionPage::~InspectionPage()
{
    listeners.clear();

    for (auto* child : getChildren())
        child->setLookAndFeel (nullptr);
}

void InspectionPage::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void InspectionPage::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

template <typename Callback>
void InspectionPage::notifyListeners (Callback&& callback)
{
    for (int i = listeners.size(); --i >= 0;)
        if (auto* listener = listeners[i])
            callback (*listener);
}

void InspectionPage::setMode (bool groove)
{
    grooveMode = groove;

    if (microscope.isGrooveMode() != groove)
        microscope.setGrooveMode (groove);

    titleLabel.setText (groove ? "Groove Microscope" : "Disc Statistics", juce::dontSendNotification);
    projectNameEditor.setVisible (! groove);
    discSideLabel.setVisible (! groove);
    resized();
}

void InspectionPage::setImperial (bool shouldBeImperial)
{
    if (imperial == shouldBeImperial)
        return;

    imperial = shouldBeImperial;
    repaint();
}

bool InspectionPage::hitTest (int x, int y)
{
    for (auto* child : getChildren())
        if (child->isVisible() && child->getBounds().contains (x, y))
            return true;

    return false;
}

void InspectionPage::setScale (float newScale)
{
    customLook.scale = newScale;
    listLook.scale = newScale;
    symbolLook.scale = newScale;
    largeLabelLook.scale = newScale;
    microscope.setUiScale (newScale);
    ScalableComp::setScale (newScale);
}

void InspectionPage::resized()
{
    ScalableComp::resized();

    const auto layout = InspectionLayout::compute (scale, getWidth(), grooveMode);
    microscope.setBounds (layout.microscope);
    titleLabel.setBounds (layout.titleLabel);
    microscopeCloseButton.setBounds (layout.microscopeCloseButton);
    projectNameEditor.setBounds (layout.projectNameEditor);
    discSideLabel.setBounds (layout.discSideLabel);

    for (size_t i = 0; i < discSideButtons.size(); ++i)
        discSideButtons[i].setBounds (layout.discSideButtons[i]);
}

void InspectionPage::buttonClicked (juce::Button* button)
{
    if (button == &microscopeCloseButton)
        notifyListeners ([] (Listener& l)
                         { l.closePage(); });
}

void InspectionPage::textEditorTextChanged (juce::TextEditor& editor)
{
    if (&editor == &projectNameEditor)
        notifyListeners ([&editor] (Listener& l)
                         { l.projectNameChanged (editor); });
}

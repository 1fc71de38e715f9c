#include "gui/toolkit/widgets/ClickedTextFieldFocus.h"

ClickedTextFieldFocus::ClickedTextFieldFocus()
{
    auto& desktop = juce::Desktop::getInstance();
    desktop.addGlobalMouseListener (this);
    desktop.addFocusChangeListener (this);
}

ClickedTextFieldFocus::~ClickedTextFieldFocus()
{
    setClaim (nullptr);
    auto& desktop = juce::Desktop::getInstance();
    desktop.removeFocusChangeListener (this);
    desktop.removeGlobalMouseListener (this);
}

juce::TextEditor* ClickedTextFieldFocus::fieldFocusedBy (const juce::MouseEvent& event)
{
    auto* field = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());
    auto* clicked = event.originalComponent;

    if (field == nullptr || clicked == nullptr)
        return nullptr;

    // A click lands on the field's inner text area; a label shows its field inside itself.
    const auto byThisClick = clicked == field || field->isParentOf (clicked) || clicked->isParentOf (field);
    return byThisClick ? field : nullptr;
}

void ClickedTextFieldFocus::mouseDown (const juce::MouseEvent& event) { setClaim (fieldFocusedBy (event)); }

// A label opens its field on the release or on a double click. A release never ends a claim:
// the FocusIn that takes the keyboard away may have been handled before it.
void ClickedTextFieldFocus::mouseUp (const juce::MouseEvent& event)
{
    if (auto* field = fieldFocusedBy (event))
        setClaim (field);
}

void ClickedTextFieldFocus::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (auto* field = fieldFocusedBy (event))
        setClaim (field);
}

void ClickedTextFieldFocus::globalFocusChanged (juce::Component* focused)
{
    auto* field = claim.getComponent();

    // A window that loses the focus takes it from everyone; nothing to turn back.
    if (field == nullptr || focused == nullptr || focused == field || field->isParentOf (focused))
        return;

    setClaim (nullptr);

    if (field->isShowing() && field->isEnabled())
        field->grabKeyboardFocus();
}

bool ClickedTextFieldFocus::keyPressed (const juce::KeyPress&, juce::Component*)
{
    setClaim (nullptr);
    return false;
}

void ClickedTextFieldFocus::setClaim (juce::TextEditor* field)
{
    if (claim.getComponent() == field)
        return;

    if (auto* previous = claim.getComponent())
        previous->removeKeyListener (this);

    claim = field;

    if (field != nullptr)
        field->addKeyListener (this);
}

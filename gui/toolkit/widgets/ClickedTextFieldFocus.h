#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Keeps the keyboard on the text field that a click gave it to.

    A click in a window that lacks the X input focus gives the clicked field the keyboard at
    once; the window's FocusIn, which the click itself brings about, is handled only after
    that, and JUCE's peer then hands the keyboard back to whatever held it when the window last
    lost the focus. What the user types next would land there. While a click's claim on a
    field holds, a move of the keyboard to another component is turned back, once. The next
    click elsewhere ends the claim, and so does a key the field passes on (Tab).

    Shared by every open editor in the process (juce::SharedResourcePointer); it listens to
    every click and focus change of the process's JUCE windows, dialogs included. Message
    thread only.
*/
class ClickedTextFieldFocus : private juce::MouseListener,
                              private juce::FocusChangeListener,
                              private juce::KeyListener
{
public:
    ClickedTextFieldFocus();
    ~ClickedTextFieldFocus() override;

private:
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void globalFocusChanged (juce::Component*) override;

    bool keyPressed (const juce::KeyPress&, juce::Component*) override;

    /** The focused text field when the click went to it (or to the label it edits), else null. */
    static juce::TextEditor* fieldFocusedBy (const juce::MouseEvent&);

    void setClaim (juce::TextEditor*);

    juce::Component::SafePointer<juce::TextEditor> claim;

    JUCE_DECLARE_NON_COPYABLE (ClickedTextFieldFocus)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The desktop windows that the product opens (dialogs, message boxes), pictured by the pages
    that open them, and the menus those pages open inside themselves. These need a display.
*/
namespace WindowPictures
{
/** The newest modal component: the last dialog, message box or menu opened; null for none. */
juce::Component* getNewestModal();

/** The component as it draws itself, children included. */
juce::Image take (juce::Component&);

/** Closes every open menu and message box and lets them go; the dialogs belong to their
    editors, which close them.
*/
void closeMenusAndMessageBoxes();

/** Pictures side by side on a plain background, with a margin around each. */
class Strip : public juce::Component
{
public:
    Strip (juce::Colour background, int margin);

    void add (const juce::Image&);

    void paint (juce::Graphics&) override;

private:
    const juce::Colour background;
    const int margin;
    juce::Array<juce::Image> pictures;
};
} // namespace WindowPictures

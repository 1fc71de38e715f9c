/*
 * Pictures JUCE components in memory, sets the pictures in a row and clears open menus and alert
 * windows off the modal stack.
 */
#include "WindowPictures.h"

#include "common/MessageLoop.h"

namespace WindowPictures
{
juce::Component* getNewestModal()
{
    return juce::ModalComponentManager::getInstance()->getModalComponent (0);
}

juce::Image take (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

void closeMenusAndMessageBoxes()
{
    juce::PopupMenu::dismissAllActiveMenus();

    auto& modal = *juce::ModalComponentManager::getInstance();

    // Index 0 is the newest. Counting down, a box that stops being modal shifts only indices
    // already visited.
    for (int i = modal.getNumModalComponents(); --i >= 0;)
        if (auto* box = dynamic_cast<juce::AlertWindow*> (modal.getModalComponent (i)))
            box->exitModalState (0);

    // Both are deleted by the messages their closing posts.
    dispatchPendingMessages();
}

Strip::Strip (juce::Colour backgroundColour, int marginAround)
    : background (backgroundColour)
    , margin (marginAround)
{
    setSize (margin, margin);
}

void Strip::add (const juce::Image& picture)
{
    pictures.add (picture);
    // With margin 10 the strip starts at 10 by 10; a 100 by 50 picture makes it 120 by 70, then an
    // 80 by 90 one 210 by 110.
    setSize (getWidth() + picture.getWidth() + margin, juce::jmax (getHeight(), picture.getHeight() + 2 * margin));
}

void Strip::paint (juce::Graphics& g)
{
    g.fillAll (background);
    auto x = margin;

    for (const auto& picture : pictures)
    {
        g.drawImageAt (picture, x, margin);
        x += picture.getWidth() + margin;
    }
}
} // namespace WindowPictures

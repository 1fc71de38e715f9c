#pragma once

#include "common/MessageLoop.h"
#include "gui/editor/main/LiveEditorRig.h"

#include <gtest/gtest.h>

#include <functional>

inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };

/** The editor in a window of its own, as a host shows it; presses arrive through its peer,
    as the window system delivers them. */
struct ShownEditor
{
    explicit ShownEditor (QvnCorvantaVmAudioProcessorEditor& editorToShow)
        : editor (editorToShow)
    {
        editor.setTopLeftPosition (60, 40);
        editor.addToDesktop (0);
        editor.setVisible (true);
        dispatchPendingMessages();
    }

    ~ShownEditor()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        dispatchPendingMessages();
        editor.removeFromDesktop();
    }

    /** The first ticks take the cover off a new editor: presses reach its controls after them. */
    void liftCurtain (LiveEditorRig& rig)
    {
        for (int i = 0; i < 3; ++i)
            rig.show();

        const auto centre = editor.getLocalBounds().getCentre();
        ASSERT_EQ (dynamic_cast<Curtain*> (editor.getComponentAt (centre)), nullptr);
    }

    /** A press and release at the centre of a component of the editor. */
    void press (juce::Component& target, juce::ModifierKeys button)
    {
        auto* peer = editor.getPeer();
        ASSERT_NE (peer, nullptr);
        const auto where = editor.getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat();
        const auto now = juce::Time::currentTimeMillis();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where, button, juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where, {}, juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now + 10);
        dispatchPendingMessages();
    }

    QvnCorvantaVmAudioProcessorEditor& editor;
};

/** The first component below the parent, depth first, that matches. */
inline juce::Component* findBelow (juce::Component& parent, const std::function<bool (juce::Component&)>& matches)
{
    for (auto* child : parent.getChildren())
    {
        if (matches (*child))
            return child;

        if (auto* found = findBelow (*child, matches))
            return found;
    }

    return nullptr;
}

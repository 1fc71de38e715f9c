#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A combo box whose item also steps by dragging vertically (every 50 px, down to later
    items) and by the wheel. Its list opens on the release of a plain click, never after a
    drag; an Alt-click selects the default item. Item changes from dragging and the wheel arrive
    with asynchronous notification. Message thread only.
*/
class ComboSlider : public juce::ComboBox
{
public:
    ComboSlider();

    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    /** The box paints unclipped only while opaque: JUCE draws a translucent component through
        a layer as large as the clip it is handed, which for an unclipped box is its parent's
        whole repainted area, wherever that lies.
    */
    void alphaChanged() override;

    /** One step of the drag rule: more than 50 px away from the anchor selects the
        neighbouring item and moves the anchor to the event.
    */
    void stepByDrag (const juce::MouseEvent&);

    void setDefaultItemIndex (int index) noexcept { defaultItemIndex = index; }
    int getDefaultItemIndex() const noexcept { return defaultItemIndex; }

    /** Pixels of vertical travel that step one item. */
    static constexpr int dragStepPixels = 50;

private:
    void selectIndex (int index);

    juce::Point<int> dragAnchor;
    int defaultItemIndex = 0;
    bool mouseIsDown = false;
    bool steppedByDrag = false;
    bool popupShown = false; // the last release opened the list
    bool altReset = false; // the last press was an Alt-click

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboSlider)
};

#pragma once

#include "gui/shell/help/HelpRegion.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Collects hover-help areas in an editor's coordinates: each widget's bounds moved there
    through its parents, combined areas as the smallest rectangle holding every part that has
    a size. A missing widget counts as one without size. Message thread only.
*/
class HelpRegionList
{
public:
    using Side = HelpRegion::Side;

    HelpRegionList (const juce::Component* editorToUse, float scaleToUse);

    /** floor (length x scale + 0.5). */
    int scaled (int length) const noexcept;

    /** The widget's bounds in the editor's coordinates; empty for a missing widget. */
    juce::Rectangle<int> areaOf (const juce::Component* widget) const;

    /** The smallest rectangle holding every widget's area that has a size. */
    juce::Rectangle<int> areaOf (std::initializer_list<const juce::Component*> widgets) const;

    /** An empty area at the widget's top left corner. */
    juce::Rectangle<int> originOf (const juce::Component& widget) const;

    void add (juce::Rectangle<int> area, const char* key, Side side);
    void add (const juce::Component* widget, const char* key, Side side);
    void add (std::initializer_list<const juce::Component*> widgets, const char* key, Side side);

    /** A panel's area reaches past its left edge by r(20) + r(40), where the opener stands. */
    juce::Rectangle<int> panelArea (const juce::Component* panel, int extraHeight) const;

    juce::Array<HelpRegion> regions;

private:
    const juce::Component* editor;
    float scale;
};

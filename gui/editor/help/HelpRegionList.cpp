/*
 * Turns widgets into help regions in the editor's coordinates and appends them to a list in the
 * order of the calls. The add() overloads all end in the one taking a rectangle, after areaOf()
 * has converted or combined the bounds.
 */
#include "gui/editor/help/HelpRegionList.h"

#include <cmath>

HelpRegionList::HelpRegionList (const juce::Component* editorToUse, float scaleToUse)
    : editor (editorToUse)
    , scale (scaleToUse)
{
}

int HelpRegionList::scaled (int length) const noexcept
{
    // Halves round upwards for negative lengths too: at scale 0.5, 5 gives 3 but -5 gives -2.
    return (int) std::floor ((float) length * scale + 0.5f);
}

juce::Rectangle<int> HelpRegionList::areaOf (const juce::Component* widget) const
{
    if (widget == nullptr)
        return {};

    const auto* parent = widget->getParentComponent();

    if (editor == nullptr || parent == nullptr || parent == editor)
        return widget->getBounds();

    // A widget's bounds are relative to its parent, so the parent is the source of the conversion.
    return editor->getLocalArea (parent, widget->getBounds());
}

juce::Rectangle<int> HelpRegionList::areaOf (std::initializer_list<const juce::Component*> widgets) const
{
    juce::Rectangle<int> area;

    for (const auto* widget : widgets)
    {
        const auto next = areaOf (widget);

        if (next.getWidth() < 1 || next.getHeight() < 1)
            continue;

        area = (area.getWidth() < 1 || area.getHeight() < 1) ? next : area.getUnion (next);
    }

    return area;
}

juce::Rectangle<int> HelpRegionList::originOf (const juce::Component& widget) const
{
    return areaOf (&widget).withSize (0, 0);
}

void HelpRegionList::add (juce::Rectangle<int> area, const char* key, Side side)
{
    regions.add (makeHelpRegion (area, key, side));
}

void HelpRegionList::add (const juce::Component* widget, const char* key, Side side)
{
    // A missing widget still adds a region, with an empty area.
    add (areaOf (widget), key, side);
}

void HelpRegionList::add (std::initializer_list<const juce::Component*> widgets, const char* key, Side side)
{
    add (areaOf (widgets), key, side);
}

juce::Rectangle<int> HelpRegionList::panelArea (const juce::Component* panel, int extraHeight) const
{
    const auto bounds = areaOf (panel);
    // At scale 1, a panel at x 100 and 200 wide gives x 40 and width 240.
    return { bounds.getX() - scaled (20) + scaled (-40), bounds.getY(), bounds.getWidth() + 2 * scaled (20), bounds.getHeight() + extraHeight };
}

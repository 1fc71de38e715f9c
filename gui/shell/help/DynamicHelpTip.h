#pragma once

#include "gui/toolkit/looks/overlay/LfBubbleTextEditor.h"

/** The bubble of the hover help: a white rounded box with a bold title and a wrapped
    description, and an arrow toward the area it explains. It lives in a borderless window
    of its own, the bubble grown by a margin on every side that holds the arrow and the
    shadow, so it may reach beyond the editor. It takes no mouse clicks.
*/
class DynamicHelpTip : public juce::Component
{
public:
    DynamicHelpTip();
    ~DynamicHelpTip() override;

    /** floor(n x scale + 0.5): how the bubble rounds its nominal sizes. */
    static int scaled (float nominal, float scale) noexcept { return (int) std::floor (nominal * scale + 0.5f); }

    /** The space between the bubble and the window's edge, the length of the arrow. */
    static int getWindowMargin (float scale) noexcept { return (int) (scale * 14.5f); }

    /** The look's scale and the description's font (the regular face at 14 x scale). */
    void setScale (float newScale);
    float getScale() const noexcept { return scale; }

    void setMaximumWidth (int width) noexcept { maximumWidth = width; }
    int getMaximumWidth() const noexcept { return maximumWidth; }

    /** The component whose coordinates the target area is in; without one, the area is in
        the coordinates of the tip's parent.
    */
    void setAnchor (juce::Component* component) noexcept { anchor = component; }

    /** Takes the texts, the side and the area, and sizes the description box to the text:
        (maximum width - 18) x scale wide, as high as the wrapped text.
    */
    void setContent (const juce::String& title, const juce::String& description, int side, juce::Rectangle<int> targetArea);

    const juce::String& getTitle() const noexcept { return title; }
    const juce::String& getDescription() const noexcept { return description; }
    int getSide() const noexcept { return side; }
    juce::Rectangle<int> getTargetArea() const noexcept { return targetArea; }

    /** The shift that pushed the bubble back onto a display; the arrow takes it back. */
    void setDisplayOffset (juce::Point<int> offset);
    juce::Point<int> getDisplayOffset() const noexcept { return displayOffset; }

    /** The bubble's size without the window margin, from the description box's size. */
    juce::Rectangle<int> getBubbleSize() const noexcept;

    juce::TextEditor& getDescriptionBox() noexcept { return descriptionBox; }

    /** The arrow and the rounded body as one path, in the window's coordinates. */
    juce::Path getOutline() const;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Point<int> getTargetCentre() const;

    LfBubbleTextEditor bubbleLook;
    juce::TextEditor descriptionBox;
    juce::String title, description;
    int side = -1;
    juce::Rectangle<int> targetArea;
    int maximumWidth = 300; // until the overlay's first layout
    juce::Component* anchor = nullptr;
    float scale = 1.0f;
    juce::Point<int> displayOffset;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicHelpTip)
};

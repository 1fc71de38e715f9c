#pragma once

#include "gui/shell/help/DynamicHelpTip.h"
#include "gui/shell/help/HelpRegion.h"
#include "gui/shell/help/HelpSources.h"
#include "gui/shell/overlays/AbstractOverlay.h"

#include <optional>

/** The hover help: a transparent overlay over the whole editor that lets every click
    through. The editors register areas with a help key; when the mouse rests on one, a
    bubble with the key's title and description appears beside it, in a window of its own.

    Every 100 ms the overlay reads the mouse: a tip shows six ticks after the tick that
    found a region, or at once when the mouse comes straight from a shown tip or crossed
    empty space quickly; a click or a wheel movement hides it until the mouse leaves the
    region; a held button shows none; it hides when the editor's window loses the focus.

    The texts come from the embedded help resources and the user's own file, which
    overrides them; a user file that cannot be read shows one "Help.json Error" box.
    Message thread only.
*/
class DynamicHelpOverlay : public AbstractOverlay,
                           public juce::Timer
{
public:
    static constexpr int tickMs = 100;
    static constexpr int ticksBeforeTip = 6;
    static constexpr int maximumTipWidth = 360;

    /** The product's name finds the user's own help file. */
    explicit DynamicHelpOverlay (const juce::String& productName);
    ~DynamicHelpOverlay() override;

    /** The user's own help file: "<product name>_help.json" in the maker's folder. */
    static juce::File getUserHelpFile (const juce::String& productName);

    void addRegion (juce::Rectangle<int> area, const juce::String& key, int side = HelpRegion::automatic);
    void clearRegions();
    const juce::Array<HelpRegion>& getRegions() const noexcept { return regions; }

    /** The first region, in the order registered, whose area holds the point (right and
        bottom edges outside); -1 when none does.
    */
    int findRegionAt (juce::Point<int>) const noexcept;

    /** Looks up the key of the region under the mouse and shows its tip; nothing shows for
        an empty key or an empty title. A "*BLIND*" title shows a transparent tip, which
        still counts as shown.
    */
    void showTipForRegion();

    struct TipPlacement
    {
        juce::Rectangle<int> bubble; // in screen coordinates, without the window margin
        int side = HelpRegion::below;
        juce::Point<int> displayOffset; // the shift that put it back onto a display
    };

    /** A forced side stays. Otherwise an area in the outer 18 % bands of the window takes
        the side toward the nearer left or right edge; one in the middle takes the side
        toward the nearer top or bottom edge. The area and the window share coordinates.
    */
    static int chooseTipSide (int side, juce::Rectangle<int> area, juce::Rectangle<int> window) noexcept;

    /** Where a bubble of the given size goes beside the area on the side (not automatic),
        kept on the displays' usable areas: a bubble that leaves them is shifted back, and a
        bubble on the left or right that does not fit across moves to the other side.
    */
    static TipPlacement positionTip (juce::Rectangle<int> area, int side, juce::Rectangle<int> bubbleSize, float scale, const juce::Array<juce::Rectangle<int>>& displays);

    /** The shift that moves the rectangle's edges inside each display it overlaps, a later
        display's shift replacing an earlier one; (0, 0) when it overlaps none.
    */
    static juce::Point<int> constrainToDisplay (juce::Rectangle<int>, const juce::Array<juce::Rectangle<int>>& displays) noexcept;

    /** The base's scale, then the looks, the tip and its description font follow it. */
    void setScale (float newScale) override;

    void mouseMove (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override {}
    void resized() override;
    void timerCallback() override;

    DynamicHelpTip& getTip() noexcept { return tip; }
    bool isTipShown() const noexcept { return tip.isVisible(); }
    int getRegionUnderMouse() const noexcept { return regionUnderMouse; }
    int getShownRegion() const noexcept { return shownRegion; }

    HelpSources& getSources() noexcept { return sources; }

    /** The "Help.json Error" box while it is open; the overlay owns it. */
    juce::AlertWindow* getHelpFileErrorBox() const noexcept { return helpFileError.get(); }

protected:
    /** What a tick reads of the mouse and the window. */
    struct PointerState
    {
        juce::Point<int> position; // relative to the overlay
        int clickCount = 0, wheelCount = 0; // the desktop's running counts
        bool buttonDown = false;
        bool windowHasFocus = false;
    };

    virtual PointerState readPointerState() const;

    /** The usable areas of the displays in screen coordinates, empty ones left out. */
    virtual juce::Array<juce::Rectangle<int>> getDisplayAreas() const;

private:
    void placeTipWindow();
    void hideTip();
    void showHelpFileError (const juce::String& message);

    DynamicHelpTip tip; // on the desktop, not among the overlay's children
    HelpSources sources;
    juce::Array<HelpRegion> regions;
    int regionUnderMouse = -1;
    int shownRegion = -1;
    int hoverCount = ticksBeforeTip - 1;
    int idleCount = 0;
    std::optional<juce::Point<int>> lastMousePosition;
    int lastClickCount = 0, lastWheelCount = 0;
    std::unique_ptr<juce::AlertWindow> helpFileError;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicHelpOverlay)
};

/*
 * Shows a help bubble for the region under the mouse. A timer polls the pointer, finds its region
 * and decides when the tip appears; showTipForRegion then looks up the text and fills the tip, and
 * placeTipWindow picks a side and keeps the bubble on the displays. regionUnderMouse and
 * shownRegion are indices into regions, -1 for none, and hoverCount and idleCount measure the
 * delays between ticks. Region areas are in the overlay's coordinates, the tip's window in screen
 * coordinates.
 */
#include "gui/shell/overlays/DynamicHelpOverlay.h"

#include "BinaryData.h"
#include "framework/settings/SettingsStore.h"

namespace
{
constexpr const char* blindTitle = "*BLIND*"; // a key that counts as shown but stays invisible
// While fewer idle ticks than this have passed since a tip was last due, the next region gets its
// tip without the hover delay.
constexpr int idleTicksForDirectTip = 3;
} // namespace

DynamicHelpOverlay::DynamicHelpOverlay (const juce::String& productName)
{
    // Nothing is drawn here: a cached image would only be blended over the editor each frame.
    setBufferedToImage (false);

    sources.loadResources (BinaryData::getNamedResource);
    // Clicks pass through to the components below, so the overlay gets no mouse events of its own
    // and the timer polls the pointer instead.
    setInterceptsMouseClicks (false, false);

    // A help file that fails to load is reported, and construction goes on, so the timer still
    // starts.
    if (const auto result = sources.loadUserFile (getUserHelpFile (productName)); result.failed())
        showHelpFileError (result.getErrorMessage());

    tip.setAnchor (this);
    // As a desktop window of its own, the tip can reach past the editor's edges; the flags keep it
    // from taking clicks or keys.
    tip.addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks | juce::ComponentPeer::windowIgnoresKeyPresses);
    tip.setAlwaysOnTop (true);

    startTimer (tickMs);
}

DynamicHelpOverlay::~DynamicHelpOverlay()
{
    // The timer stops first, so no tick can run on regions or a tip that are being taken down.
    stopTimer();
    clearRegions();
    helpFileError.reset();
    tip.removeFromDesktop();
}

juce::File DynamicHelpOverlay::getUserHelpFile (const juce::String& productName)
{
    return juce::File (settingsFilePath (productName + "_help.json"));
}

void DynamicHelpOverlay::addRegion (juce::Rectangle<int> area, const juce::String& key, int side)
{
    regions.add (makeHelpRegion (area, key, side));
}

void DynamicHelpOverlay::clearRegions()
{
    // clearQuick keeps the allocated storage for the next fill. The two region indices are left as
    // they are.
    regions.clearQuick();
}

int DynamicHelpOverlay::findRegionAt (juce::Point<int> point) const noexcept
{
    // Where areas overlap, the region added first wins.
    for (int i = 0; i < regions.size(); ++i)
        if (regions.getReference (i).area.contains (point))
            return i;

    return -1;
}

void DynamicHelpOverlay::showTipForRegion()
{
    // Covers -1 as well as an index left over from before clearRegions.
    if (! juce::isPositiveAndBelow (regionUnderMouse, regions.size()))
        return;

    const auto& region = regions.getReference (regionUnderMouse);
    const auto entry = sources.lookUp (region.key);

    if (entry.title.isEmpty())
        return;

    // The content goes in before the window is placed, because placeTipWindow reads the side,
    // target area and bubble size back from the tip.
    tip.setContent (entry.title, entry.description, region.side, region.area);
    placeTipWindow();
    tip.setAlpha (entry.title == blindTitle ? 0.0f : 1.0f);
    tip.setVisible (true);
    tip.getDescriptionBox().setVisible (true);
}

int DynamicHelpOverlay::chooseTipSide (int side, juce::Rectangle<int> area, juce::Rectangle<int> window) noexcept
{
    if (side != HelpRegion::automatic)
        return side;

    const auto x = area.getX() - window.getX(), y = area.getY() - window.getY();
    const auto width = window.getWidth(), height = window.getHeight();

    // The left edge of the area decides. In a window 1000 wide and 600 high, x = 100 gives left
    // and x = 900 gives right; at x = 500 the height decides, so y = 200 gives above and y = 400
    // below.
    if (x < (int) (width * 0.18) || x > (int) (width * 0.82))
        return x < width / 2 ? HelpRegion::left : HelpRegion::right;

    return y < height / 2 ? HelpRegion::above : HelpRegion::below;
}

DynamicHelpOverlay::TipPlacement DynamicHelpOverlay::positionTip (juce::Rectangle<int> area, int side, juce::Rectangle<int> bubbleSize, float scale, const juce::Array<juce::Rectangle<int>>& displays)
{
    const auto gap = DynamicHelpTip::scaled (14.0f, scale);
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto tipW = bubbleSize.getWidth(), tipH = bubbleSize.getHeight();

    // For an area at (100, 100) of 40 x 20, a bubble of 200 x 60 and a gap of 14, centredX is 20,
    // centredY 80, belowY 134, aboveY 27, leftX -114 and rightX 154.
    const auto centredX = x + w / 2 - tipW / 2;
    const auto centredY = y + h / 2 - tipH / 2;
    const auto belowY = y + h + gap;
    const auto aboveY = y - gap - tipH + 1;
    const auto leftX = x - gap - tipW;
    const auto rightX = x + w + gap;

    TipPlacement placement;
    placement.side = side;

    switch (side)
    {
        case HelpRegion::left:
            placement.bubble = { leftX, centredY, tipW, tipH };
            break;
        case HelpRegion::above:
            placement.bubble = { centredX, aboveY, tipW, tipH };
            break;
        case HelpRegion::right:
            placement.bubble = { rightX, centredY, tipW, tipH };
            break;
        case HelpRegion::belowCentre:
            placement.bubble = { centredX, y + h / 2 + gap, tipW, tipH };
            break;
        case HelpRegion::below:
        default:
            placement.bubble = { centredX, belowY, tipW, tipH };
            placement.side = HelpRegion::below;
            break;
    }

    // The displays are joined into one region, so a bubble that spans two adjoining displays
    // counts as fitting and stays where it is.
    juce::RectangleList<int> usable;

    for (const auto& display : displays)
        usable.add (display);

    if (usable.containsRectangle (placement.bubble))
        return placement;

    const auto shift = constrainToDisplay (placement.bubble, displays);

    // Judged against the displays the bubble overlaps; against all when it overlaps none.
    auto overlapsAny = false;

    for (const auto& display : displays)
        overlapsAny = overlapsAny || display.intersects (placement.bubble);

    // Each direction is judged by itself, and a bubble must lie within all the displays that count
    // here. With no displays at all both stay true, and the wished place is kept.
    auto fitsAcross = true, fitsDown = true;

    for (const auto& display : displays)
    {
        if (overlapsAny && ! display.intersects (placement.bubble))
            continue;

        const auto& b = placement.bubble;
        fitsAcross = fitsAcross && b.getX() >= display.getX() && b.getRight() <= display.getRight();
        fitsDown = fitsDown && b.getY() >= display.getY() && b.getBottom() <= display.getBottom();
    }

    auto& bubble = placement.bubble;
    auto& applied = placement.displayOffset;
    auto swapped = false;

    if (! fitsAcross)
    {
        switch (placement.side)
        {
            case HelpRegion::left:
            case HelpRegion::right:
                // To the other side, where the arrow still meets the area: no sideways shift.
                placement.side = placement.side == HelpRegion::left ? HelpRegion::right : HelpRegion::left;
                // With a display starting at x = 0, a bubble of width 200 at leftX -114 sticks
                // out, so it moves to rightX. The vertical shift is applied here already.
                bubble.setPosition (placement.side == HelpRegion::right ? rightX : leftX, centredY + shift.y);
                applied = { 0, shift.y };
                swapped = true;
                break;

            default:
                // A bubble above or below its area slides sideways instead, and the distance is
                // kept in displayOffset, which placeTipWindow hands to the tip.
                bubble.setX (bubble.getX() + shift.x);
                applied.x = shift.x;
                break;
        }
    }

    if (! fitsDown)
    {
        switch (placement.side)
        {
            case HelpRegion::below:
            case HelpRegion::above:
                // To the other side at the same gap, so the arrow still meets the area.
                placement.side = placement.side == HelpRegion::below ? HelpRegion::above : HelpRegion::below;
                // setPosition replaces both coordinates, so the sideways shift has to be put in
                // again here.
                bubble.setPosition (centredX + shift.x, placement.side == HelpRegion::above ? aboveY : belowY);
                applied = { shift.x, 0 };
                break;

            case HelpRegion::belowCentre:
                bubble.setY (bubble.getY() + shift.y);
                applied.y = shift.y;
                break;

            default:
                // A swapped bubble already has shift.y from the step above; adding it again would
                // move it twice as far.
                if (! swapped)
                {
                    bubble += shift;
                    applied = shift;
                }
                break;
        }
    }

    return placement;
}

// Returns the move that brings the rectangle back inside a display it overlaps, or zero when it
// overlaps none.
juce::Point<int> DynamicHelpOverlay::constrainToDisplay (juce::Rectangle<int> rectangle, const juce::Array<juce::Rectangle<int>>& displays) noexcept
{
    juce::Point<int> shift;

    for (const auto& display : displays)
    {
        if (! display.intersects (rectangle))
            continue;

        // Starting afresh for each overlapped display means that shifts do not add up: the last
        // overlapped one in the list decides.
        shift = {};

        // On a display from 0 to 1920, a rectangle from 1800 to 2000 gets -80. When both edges
        // stick out, the left one is brought in; the same goes for the top below.
        if (rectangle.getX() < display.getX())
            shift.x = display.getX() - rectangle.getX();
        else if (rectangle.getRight() > display.getRight())
            shift.x = display.getRight() - rectangle.getRight();

        if (rectangle.getY() < display.getY())
            shift.y = display.getY() - rectangle.getY();
        else if (rectangle.getBottom() > display.getBottom())
            shift.y = display.getBottom() - rectangle.getBottom();
    }

    return shift;
}

void DynamicHelpOverlay::setScale (float newScale)
{
    // The base returns early on an equal scale, but the look and the tip are still given the
    // value. On a new scale it runs resized, which also forgets the current region.
    AbstractOverlay::setScale (newScale);
    overlayLook.scale = newScale;
    tip.setScale (newScale);
}

void DynamicHelpOverlay::resized()
{
    // An overlay 960 wide allows a tip of 400, unless maximumTipWidth is smaller.
    tip.setMaximumWidth (juce::jmin ((int) (getWidth() / 2.4), maximumTipWidth));
    repaint();
    // The indices were found in the old layout. With both dropped, the region is looked up again
    // at the next mouse move.
    regionUnderMouse = -1;
    shownRegion = -1;
}

void DynamicHelpOverlay::timerCallback()
{
    const auto pointer = readPointerState();

    // This returns before the click and wheel counts are taken over, so input counted meanwhile
    // registers on the first tick with focus, where it just hides the tip.
    if (! pointer.windowHasFocus)
    {
        hideTip();
        regionUnderMouse = -1;
        shownRegion = -1;
        hoverCount = 0;
        return;
    }

    const auto clickedOrScrolled = pointer.clickCount > lastClickCount || pointer.wheelCount > lastWheelCount;
    lastClickCount = pointer.clickCount;
    lastWheelCount = pointer.wheelCount;

    // Placing the tip on each focused tick lets it follow the editor when its window is moved.
    placeTipWindow();

    // shownRegion stays set, so the tip does not come back while the pointer remains in the same
    // region.
    if (clickedOrScrolled)
        hideTip();

    if (pointer.position != lastMousePosition)
    {
        lastMousePosition = pointer.position;
        const auto found = findRegionAt (pointer.position);

        if (found != regionUnderMouse)
        {
            // Leaving the regions, or entering one with a button held as in a drag, resets
            // everything; a later move into a region starts anew.
            if (found < 0 || pointer.buttonDown)
            {
                hideTip();
                regionUnderMouse = -1;
                shownRegion = -1;
                tip.setDisplayOffset ({});
            }
            else
            {
                regionUnderMouse = found;

                if (! isTipShown())
                {
                    hoverCount = 0;
                }
                else
                {
                    // With a tip already on screen, the next region takes over at once, without a
                    // hover delay.
                    shownRegion = found;
                    showTipForRegion();
                }
            }
        }
    }

    // The last test against shownRegion limits a region to one attempt per visit, even when its
    // key has no title and no tip appears.
    if (regionUnderMouse >= 0 && regionUnderMouse != shownRegion && ! isTipShown())
    {
        if (hoverCount >= ticksBeforeTip || idleCount < idleTicksForDirectTip)
        {
            hoverCount = 0;
            idleCount = 0;
            shownRegion = regionUnderMouse;
            showTipForRegion();
        }
        else
        {
            // The count starts at 0 on entering a region, so the tip comes ticksBeforeTip ticks
            // after the one that found the region.
            ++hoverCount;
        }
    }
    else if (! isTipShown())
    {
        ++idleCount;
    }
}

DynamicHelpOverlay::PointerState DynamicHelpOverlay::readPointerState() const
{
    auto& desktop = juce::Desktop::getInstance();

    PointerState state;
    // A null source means screen coordinates; the result is in the overlay's own, as findRegionAt
    // needs.
    state.position = getLocalPoint (nullptr, desktop.getMainMouseSource().getScreenPosition().roundToInt());
    state.clickCount = desktop.getMouseButtonClickCounter();
    state.wheelCount = desktop.getMouseWheelMoveCounter();
    state.buttonDown = juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();

    const auto* peer = getPeer();
    // An overlay that is not on screen has no peer and counts as unfocused, which hides the tip.
    state.windowHasFocus = peer != nullptr && peer->isFocused();
    return state;
}

juce::Array<juce::Rectangle<int>> DynamicHelpOverlay::getDisplayAreas() const
{
    juce::Array<juce::Rectangle<int>> areas;

    // userArea leaves out task bars and docks, so the bubble is kept clear of them.
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        if (! display.userArea.isEmpty())
            areas.add (display.userArea);

    return areas;
}

void DynamicHelpOverlay::placeTipWindow()
{
    const auto* window = getTopLevelComponent();
    // chooseTipSide compares areas in the overlay's coordinates, while positionTip works on screen
    // coordinates, hence the two conversions.
    const auto windowArea = getLocalArea (window, window->getLocalBounds());
    const auto side = chooseTipSide (tip.getSide(), tip.getTargetArea(), windowArea);
    const auto placement = positionTip (localAreaToGlobal (tip.getTargetArea()), side, tip.getBubbleSize(), tip.getScale(), getDisplayAreas());

    tip.setDisplayOffset (placement.displayOffset);
    // The window is larger than the bubble by the margin on all sides. The fit was judged for the
    // bubble alone, so the margin may hang over a display's edge.
    tip.setBounds (placement.bubble.expanded (DynamicHelpTip::getWindowMargin (scale)));
}

void DynamicHelpOverlay::hideTip()
{
    tip.setVisible (false);
}

void DynamicHelpOverlay::showHelpFileError (const juce::String& message)
{
    helpFileError.reset (getLookAndFeel().createAlertWindow ("Help.json Error", message, "Ok", {}, {}, juce::MessageBoxIconType::NoIcon, 1, this));

    // The box is the overlay's: it goes when answered, or with the overlay.
    const auto answered = [safe = juce::Component::SafePointer<DynamicHelpOverlay> (this)] (int)
    {
        // The safe pointer is null once the overlay is gone, and the answer is then ignored.
        if (safe != nullptr)
            safe->helpFileError.reset();
    };

    // This returns at once instead of waiting for the answer. The final false keeps JUCE from
    // deleting the box, which helpFileError owns.
    helpFileError->enterModalState (true, juce::ModalCallbackFunction::create (answered), false);
}

/*
 * Turns mouse input on a meter caption into a mode index and reports each choice to the listeners.
 * Steps and menu choices end in setModeAndNotify, which limits and stores the index and then calls
 * the listeners through notifyModeChanged; setModeIndex stores it silently. A listener may delete
 * the caption during such a call, so the handlers touch no member once they have notified.
 */
#include "gui/toolkit/meters/MeterBackground.h"

#include "gui/toolkit/meters/ListenerCalls.h"

MeterBackground::MeterBackground() = default;

MeterBackground::~MeterBackground()
{
    // Drops only the pointers; the listeners belong to others.
    listeners.clear();
}

void MeterBackground::setModeNames (const juce::StringArray& names)
{
    modeNames = names;
}

void MeterBackground::setModeCount (int count)
{
    modeCount = count;
}

void MeterBackground::setClickMode (int mode)
{
    clickMode = mode;
}

void MeterBackground::setModeIndex (int index)
{
    // Stored as given: the limit is applied in setModeAndNotify, not here.
    modeIndex = index;
}

void MeterBackground::setMenuLook (juce::LookAndFeel* look)
{
    menuLook = look;
}

void MeterBackground::addListener (Listener* listener)
{
    // A listener added twice would hear each change twice, so duplicates are dropped along with
    // null.
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void MeterBackground::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

int MeterBackground::getNumModes() const noexcept
{
    return juce::jmax (0, modeCount >= 1 ? modeCount : modeNames.size());
}

void MeterBackground::setModeAndNotify (int index)
{
    // The limit is the number of names, not the last name's index.
    modeIndex = juce::jlimit (0, modeNames.size(), index);
    // Must stay the last statement, after the index is stored: listeners may read the new mode,
    // and one of them may delete this object.
    notifyModeChanged();
}

void MeterBackground::notifyModeChanged()
{
    ListenerCalls::callBackwards (*this, listeners, [this] (Listener& l)
                                  { l.meterModeChanged (this); });
}

juce::PopupMenu MeterBackground::createModeMenu() const
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (menuLook);

    // Item ids are the index plus 1, because a menu result of 0 means that nothing was chosen.
    for (int i = 0; i < modeNames.size(); ++i)
        menu.addItem (i + 1, modeNames[i], true, i == modeIndex);

    return menu;
}

void MeterBackground::showModeMenu (juce::Point<int> screenPosition)
{
    // An area of no size makes the menu open at the point itself. The visible item uses the same
    // index plus 1 numbering as createModeMenu.
    const auto options = juce::PopupMenu::Options()
                             .withTargetScreenArea ({ screenPosition.x, screenPosition.y, 0, 0 })
                             .withItemThatMustBeVisible (modeIndex + 1);

    // The menu returns its result later, when the caption may be gone, hence the safe pointer. Id
    // 3 becomes mode 2; a dismissed menu gives 0 and changes nothing.
    createModeMenu().showMenuAsync (options, [safeThis = juce::Component::SafePointer<MeterBackground> (this)] (int result)
                                    {
                                        if (result > 0 && safeThis != nullptr)
                                            safeThis->setModeAndNotify (result - 1); });
}

void MeterBackground::mouseMove (const juce::MouseEvent& event)
{
    hovered = getLocalBounds().contains (event.getPosition());
}

void MeterBackground::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
}

void MeterBackground::mouseDown (const juce::MouseEvent& event)
{
    // Tested before the click mode, so the menu opens even when clicks are ignored.
    if (event.mods.isRightButtonDown())
    {
        showModeMenu (event.getScreenPosition());
        return;
    }

    if (! event.mods.isLeftButtonDown() || clickMode == ignoresClicks)
        return;

    // Tested before the number of modes, so an Alt click is reported even when there are none. It
    // leaves the pressed flag unset.
    if (event.mods.isAltDown())
    {
        ListenerCalls::callBackwards (*this, listeners, [this] (Listener& l)
                                      { l.meterAltClicked (this); });
        return;
    }

    const auto numModes = getNumModes();

    if (numModes == 0)
        return;

    // Set before the listeners are called, so that they see the caption as pressed.
    pressed = true;

    if (clickMode == stepsUpOrDown)
    {
        // Integer division gives the middle row of an odd height to the lower half: at a height of
        // 25, rows 0 to 11 step back and row 12 steps forward.
        const juce::Rectangle<int> upperHalf (0, 0, getWidth(), getHeight() / 2);

        if (upperHalf.contains (event.getPosition()))
            setModeAndNotify (juce::jmax (modeIndex - 1, 0));
        else
            setModeAndNotify (juce::jmin (modeIndex + 1, numModes - 1));
    }
    else
    {
        // With 3 modes, mode 2 is followed by mode 0.
        setModeAndNotify ((modeIndex + 1) % numModes);
    }
}

void MeterBackground::mouseUp (const juce::MouseEvent&)
{
    pressed = false;
}

void MeterBackground::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    const auto numModes = getNumModes();

    if (! isEnabled() || wheel.deltaY == 0.0f || numModes == 0)
        return;

    // An ordinary wheel turned toward the user (a negative delta) steps forward.
    auto direction = wheel.deltaY > 0.0f ? 1 : -1;

    if (! wheel.isReversed)
        direction = -direction;

    if (clickMode == stepsUpOrDown)
    {
        // At either end the wheel tells no one, whereas a click there reports the same mode again.
        if (direction > 0 && modeIndex + 1 < numModes)
            setModeAndNotify (modeIndex + 1);
        else if (direction < 0 && modeIndex > 0)
            setModeAndNotify (modeIndex - 1);
    }
    else if (clickMode == stepsAndWraps)
    {
        // Stepping back from 0 needs its own case, since -1 % 3 is -1 in C++ and not 2.
        if (direction > 0)
            setModeAndNotify ((modeIndex + 1) % numModes);
        else
            setModeAndNotify (modeIndex == 0 ? numModes - 1 : modeIndex - 1);
    }
}

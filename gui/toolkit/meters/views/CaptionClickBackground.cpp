/*
 * Splits presses at the bottom of the caption strip: a plain left click inside it only notifies
 * the listeners, and other presses take the base class's path.
 */
#include "gui/toolkit/meters/views/CaptionClickBackground.h"

#include "gui/toolkit/meters/views/MeterDrawing.h"

CaptionClickBackground::CaptionClickBackground()
{
    setClickMode (stepsAndWraps);
}

int CaptionClickBackground::getCaptionHeight() const noexcept
{
    return MeterDrawing::rounded (24.0f, scale);
}

void CaptionClickBackground::mouseDown (const juce::MouseEvent& event)
{
    const auto plainLeftClick = event.mods.isLeftButtonDown() && ! event.mods.isAltDown() && ! event.mods.isPopupMenu();

    if (plainLeftClick && getClickMode() != ignoresClicks && event.y < getCaptionHeight())
    {
        // A listener may delete this object here, so only the return may follow.
        notifyModeChanged();
        return;
    }

    MeterBackground::mouseDown (event);
}

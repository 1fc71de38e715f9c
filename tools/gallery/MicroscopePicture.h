#pragma once

#include "gui/inspection/microscope/MicroscopeComponent.h"

/** The microscope's picture as a user sees it: its OpenGL frame, read back once the view is
    still, with its overlay drawn over it. Needs a display.
*/
namespace MicroscopePicture
{
/** Puts the window (which holds the microscope) on the desktop until the view settles, then
    takes it off again. An invalid image when no still frame came within some thousand frames.
*/
juce::Image take (juce::Component& window, MicroscopeComponent& microscope);

/** The page as a user sees it with its microscope in it: the page's snapshot, with the
    microscope's picture (see take) where the microscope lies. An invalid image when the
    microscope gave no still frame.
*/
juce::Image takeInPage (juce::Component& page, MicroscopeComponent& microscope);
} // namespace MicroscopePicture

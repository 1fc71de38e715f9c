#include "BenchDisplay.h"

#include <X11/Xlib.h>

bool skippedWithoutDisplay (benchmark::State& state)
{
    // Xlib, unlike JUCE, tries no display at all when DISPLAY is unset.
    static const bool answers = []
    {
        auto* display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return false;

        XCloseDisplay (display);
        return true;
    }();

    if (! answers)
        state.SkipWithError ("skipped: needs a display, and no display server answers");

    return ! answers;
}

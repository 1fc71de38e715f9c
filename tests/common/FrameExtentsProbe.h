#pragma once

#include <X11/Xlib.h>

/** A window that is never mapped, for which the window manager is asked its frame extents. The
    manager handles its events in order and answers by setting _NET_FRAME_EXTENTS on it: once
    the answer is there, it has handled every event sent before the request, and it frames or
    focuses nothing for it. Xlib only, for hosts without JUCE as well.
*/
class FrameExtentsProbe
{
public:
    explicit FrameExtentsProbe (Display* displayToUse)
        : display (displayToUse)
    {
        XSetWindowAttributes attributes {};
        attributes.event_mask = PropertyChangeMask;
        const auto root = DefaultRootWindow (display);
        probe = XCreateWindow (display, root, 0, 0, 1, 1, 0, CopyFromParent, InputOutput, nullptr, CWEventMask, &attributes);
        extents = XInternAtom (display, "_NET_FRAME_EXTENTS", False);

        XEvent request {};
        request.xclient.type = ClientMessage;
        request.xclient.window = probe;
        request.xclient.message_type = XInternAtom (display, "_NET_REQUEST_FRAME_EXTENTS", False);
        request.xclient.format = 32;
        XSendEvent (display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
        XFlush (display);
    }

    ~FrameExtentsProbe()
    {
        XDestroyWindow (display, probe);
        XSync (display, False);
    }

    FrameExtentsProbe (const FrameExtentsProbe&) = delete;
    FrameExtentsProbe& operator= (const FrameExtentsProbe&) = delete;

    /** Whether the answer has come, from the events already there. */
    bool isAnswered()
    {
        XEvent event;

        while (XCheckWindowEvent (display, probe, PropertyChangeMask, &event))
            if (event.xproperty.atom == extents)
                return true;

        return false;
    }

    /** Returns once the answer has come, however late. */
    void waitForAnswer()
    {
        for (;;)
        {
            XEvent event;
            XWindowEvent (display, probe, PropertyChangeMask, &event);

            if (event.xproperty.atom == extents)
                return;
        }
    }

private:
    Display* display;
    Window probe = 0;
    Atom extents = 0;
};

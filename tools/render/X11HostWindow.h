#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>

/** A bare top-level X window that a host places a VST2 editor in, as effEditOpen expects.

    It talks to the X server on a connection of its own and waits for the server after every
    change, so that the plug-in, on its own connection, always finds the window as it was
    left. It draws nothing itself. Message thread only.
*/
class X11HostWindow
{
public:
    /** Null when there is no display to open. */
    static std::unique_ptr<X11HostWindow> create (int width, int height);

    ~X11HostWindow();

    /** The X window id, in the form effEditOpen takes. */
    void* getHandle() const noexcept;

    void setSize (int width, int height);

    /** The window's size as the server has it, at 0, 0. */
    juce::Rectangle<int> getBounds() const;

    /** How many windows the plug-in keeps inside this one. */
    int getNumChildWindows() const;

private:
    struct Connection;

    X11HostWindow (std::unique_ptr<Connection>, unsigned long windowToUse);

    std::unique_ptr<Connection> connection;
    unsigned long window = 0;

    JUCE_DECLARE_NON_COPYABLE (X11HostWindow)
};

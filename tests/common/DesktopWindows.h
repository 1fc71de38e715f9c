#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

/** The test's display as its X server has it: windows in stacking order, the window manager,
    the screen's pixels and the user's pointer. X11's own types stay out of this header: its
    macros break JUCE's headers. Windows are X window ids.
*/
class DesktopConnection;

namespace DesktopWindows
{
/** The X window of a component on the desktop (or of the desktop window it lies in); 0 when
    it has none.
*/
inline unsigned long windowOf (juce::Component& component)
{
    auto* peer = component.getPeer();
    return peer != nullptr ? (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
}

/** The root's child that holds the window: the window manager's frame around it, or the
    window itself where none reparents it. 0 for no window.
*/
unsigned long frameOf (unsigned long window);

/** The root's children, the lowest first. */
std::vector<unsigned long> stackingOrder();

/** Whether the frame holding window a lies above the one holding b. */
bool isAbove (unsigned long a, unsigned long b);

/** The window named by the window's transient-for hint; 0 without one. */
unsigned long transientFor (unsigned long window);

/** The screen's pixels in the area. */
juce::Image grabScreen (juce::Rectangle<int> area);

/** Destroys the window from a connection of the test's own, as a host destroys its window
    and the editor's with it; returns once the server has done so. JUCE's peer keeps the id.
*/
void destroyWindow (unsigned long window);

/** Puts Xlib's default error handler in place, as in a host without one of its own: the first
    X error of a request on any Xlib connection of the process ends the process.
*/
void useXlibDefaultErrorHandler();

/** Moves the user's pointer to a point of the screen. */
void movePointerTo (juce::Point<int> point);

/** A press and release of the first button at a point of the screen, as the user's pointer
    makes them.
*/
void clickAt (juce::Point<int> point);

/** Returns once the window manager has handled every event sent before the call: a window
    mapped now is framed after them. False without a window manager.
*/
bool waitForWindowManager();

/** As waitForWindowManager(), with no window shown for it: the manager answers a request for
    frame extents of a window that is never mapped, and so neither frames nor focuses anything.
    After a click, the click has gone through a click-to-focus grab by then: the manager holds
    the press until it lets it through, and a press let through after the pointer has moved on
    lands where the pointer then is.
*/
bool waitForWindowManagerQuietly();

/** A top-level window of another client of the display, as a host's window that an editor
    is embedded in. It goes with its connection: what JUCE has embedded in it must have been
    taken off the desktop first.
*/
class ForeignWindow
{
public:
    explicit ForeignWindow (juce::Rectangle<int> area);
    ~ForeignWindow();

    /** 0 without a display. */
    unsigned long getId() const noexcept { return window; }

private:
    std::unique_ptr<DesktopConnection> connection;
    unsigned long window = 0;
};

/** A reparenting window manager's part, played by a connection of the test's own: it names
    itself on the root as a running manager does, and puts windows into frames of its own
    without marking them as its clients (WM_STATE), as such a manager has them until it has
    taken them over. Its name and frames go with it; the windows it framed go back to the root.
*/
class FramingWindowManager
{
public:
    FramingWindowManager();
    ~FramingWindowManager();

    /** Puts the window into a new frame of this manager's. */
    void frame (unsigned long window);

    /** Marks the window as a client in its normal state, as the manager does last. */
    void markAsClient (unsigned long window);

private:
    std::unique_ptr<DesktopConnection> connection;
    unsigned long checkWindow = 0;
};

/** Openbox on the test's display while this lives. Its start returns once openbox serves its
    events or has ended: construct it under a watchdog.
*/
class WindowManager
{
public:
    WindowManager();
    ~WindowManager();

    /** Whether it took over the display and serves its events. */
    bool isRunning() const noexcept { return running; }

private:
    int pid = -1;
    bool running = false;
};
} // namespace DesktopWindows

/** While it lives, no desktop dialog tool (zenity, kdialog) can be found on PATH: JUCE then
    draws its own file chooser.
*/
struct NoDesktopDialogTool
{
    explicit NoDesktopDialogTool (const juce::File& emptyFolder)
    {
        emptyFolder.createDirectory();
        setenv ("PATH", emptyFolder.getFullPathName().toRawUTF8(), 1);
    }

    ~NoDesktopDialogTool() { setenv ("PATH", previous.toRawUTF8(), 1); }

    const juce::String previous { std::getenv ("PATH") };
};

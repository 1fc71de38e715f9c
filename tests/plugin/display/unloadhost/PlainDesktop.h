#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

/** The display as a plain host sees it, without JUCE: its own top-level windows through Xlib,
    whose default error handler it keeps (the first failed request of any Xlib connection in
    the process ends it), and what other clients show through XCB, which hands errors back with
    the replies, so that a window of the plug-in's that goes while the host looks at it does
    not end the host. Windows are X window ids.
*/
class PlainDesktop
{
public:
    struct Area
    {
        int x = 0, y = 0, width = 0, height = 0;
    };

    PlainDesktop();
    ~PlainDesktop();

    bool isOpen() const noexcept;

    /** A new top-level window of the host's, mapped; returns once the window manager has
        framed it and it is shown. 0 when it did not show within the bound.
    */
    uint32_t createWindow (int width, int height);

    /** Destroys a window of the host's; returns once the server has done so. */
    void destroyWindow (uint32_t window);

    /** Resizes a window of the host's, as a host does when the editor asks. */
    void resizeWindow (uint32_t window, int width, int height);

    /** Reads and drops the events of the host's own connection. */
    void handleEvents();

    /** Whether the window holds a shown child: the editor's. */
    bool showsChildIn (uint32_t window);

    /** Where the window lies on the screen; none once it has gone. */
    std::optional<Area> areaOf (uint32_t window);

    /** The windows the window manager lists as its clients, top-level windows of any client. */
    std::vector<uint32_t> clients();

    /** The shown top-level windows that bypass the window manager: menus, tooltips, and what
        the manager itself shows.
    */
    std::set<uint32_t> shownUnmanaged();

    /** A press and release of the first button at a point of the screen, as the user's pointer
        makes them; returns once the window manager has let the press through.
    */
    void clickAt (int x, int y);

    /** Moves the pointer to a point of the screen. */
    void movePointerTo (int x, int y);

    /** The brightest pixel's brightness (0-255) in the area of the screen. */
    int brightestIn (Area area);

private:
    bool waitForWindowManager();

    struct Connections;
    Connections* connections;
};

#include "common/DesktopWindows.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <X11/Xlib.h>

#include "common/DesktopConnection.h"

// Named: the folder's sources compile together, and others have helpers of the same names.
namespace desktop_connection
{
/** Whose request names a window that another client has destroyed. */
struct GoneWindowCase
{
    const char* name;
    bool askedByTheTestsConnection;
    int exitCode; // 1: Xlib's default handler ended the process
};

/** Asks about a window that has gone, in a process with Xlib's default error handler, as in a
    host without one of its own; exits with 0 when the process lived on.
*/
[[noreturn]] void askAboutAGoneWindow (bool byTheTestsConnection)
{
    DesktopWindows::useXlibDefaultErrorHandler();

    // The window of another client, gone as a window manager's frame goes.
    const DesktopConnection owner;
    const auto gone = XCreateSimpleWindow (owner.display, DefaultRootWindow (owner.display), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow (owner.display, gone);
    XSync (owner.display, False);

    // The test's connection stays open beside the other one, as it does while a test runs.
    const DesktopConnection connection;
    auto* asking = byTheTestsConnection ? connection.display : XOpenDisplay (nullptr);
    XWindowAttributes attributes {};
    const auto answered = XGetWindowAttributes (asking, gone, &attributes) != 0;
    std::_Exit (answered ? 2 : 0);
}
} // namespace desktop_connection

using namespace desktop_connection;

// The tests' connections ask about other clients' windows, which may go as they ask: the
// window manager drops the frame of a window just gone at a time of its own. The request fails
// and the process lives on. Another connection's error still reaches the process's handler.
TEST (DesktopConnectionDeathTest, AQuestionAboutAWindowGoneLeavesTheProcessAlive)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    const GoneWindowCase cases[] = {
        { "asked by the test's connection", true, 0 },
        { "asked by another connection of the process", false, 1 },
    };

    for (const auto& gone : cases)
    {
        SCOPED_TRACE (gone.name);
        EXPECT_EXIT (askAboutAGoneWindow (gone.askedByTheTestsConnection), testing::ExitedWithCode (gone.exitCode), "");
    }
}

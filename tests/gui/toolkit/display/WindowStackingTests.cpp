#include "gui/toolkit/components/WindowStacking.h"

#include "common/DesktopWindows.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
/** A window on the desktop, unmapped: the hint needs none mapped. */
struct DesktopWindow : public juce::Component
{
    DesktopWindow()
    {
        setSize (200, 100);
        addToDesktop (0);
    }

    ~DesktopWindow() override { removeFromDesktop(); }
};

enum Outcome
{
    refusedThenTied = 0,
    tiedToAWindowGone,
    laterTieFailed
};

/** Ties a dialog to its owner after one of them has lost its window, then a fresh pair. */
Outcome tieAfterAWindowHasGone (bool ownerGone)
{
    {
        // Left to the process's end: JUCE's own requests on the window gone would fail too.
        auto& owner = *new DesktopWindow();
        auto& dialog = *new DesktopWindow();
        DesktopWindows::destroyWindow (DesktopWindows::windowOf (ownerGone ? owner : dialog));

        if (WindowStacking::keepAbove (dialog, owner))
            return tiedToAWindowGone;
    }

    DesktopWindow owner, dialog;
    const auto tied = WindowStacking::keepAbove (dialog, owner) && DesktopWindows::transientFor (DesktopWindows::windowOf (dialog)) == DesktopWindows::windowOf (owner);
    return tied ? refusedThenTied : laterTieFailed;
}
} // namespace

// A dialog may be tied to a window that has just gone, as when the editor closes while its
// dialog opens. In a host that leaves Xlib's default error handler in place, an X error of
// ours would end the process; the tie is refused instead, and the next one is made.
TEST (WindowStackingDeathTest, ATieToAWindowJustGoneLeavesAProcessWithXlibsDefaultHandlerAlive)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    for (const auto ownerGone : { true, false })
    {
        SCOPED_TRACE (ownerGone ? "the owner's window gone" : "the dialog's window gone");

        EXPECT_EXIT (
            {
                DesktopWindows::useXlibDefaultErrorHandler();
                const auto outcome = tieAfterAWindowHasGone (ownerGone);

                // Quick: JUCE's windows and the rest of the test process are left as they are.
                std::_Exit (outcome);
            },
            testing::ExitedWithCode (refusedThenTied),
            "");
    }
}

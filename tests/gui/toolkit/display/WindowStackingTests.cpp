#include "gui/toolkit/components/WindowStacking.h"

#include "common/DesktopWindows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace
{
/** A window on the desktop, or in a host's window, unmapped: the hint needs none mapped. */
struct DesktopWindow : public juce::Component
{
    explicit DesktopWindow (unsigned long hostWindow = 0)
    {
        setSize (200, 100);
        addToDesktop (0, (void*) (juce::pointer_sized_uint) hostWindow);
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
/** Where the owner's window lies as the dialog is tied to it. */
struct TieCase
{
    const char* name;
    bool inHostWindow; // embedded as an editor is, rather than on the desktop
    bool managerRuns;
    bool markedAsClient; // the manager has taken the top-level window over
};
} // namespace

// The hint names the top-level window the window manager handles: the host's for an editor in
// one, the owner's own on the desktop. A reparenting manager puts that window into its frame
// before it marks it as its client; a dialog opened in between, as on a loaded machine just
// after the owner showed, is tied to the window in the frame all the same, never to the frame.
TEST (WindowStacking, TiesTheDialogToTheTopLevelWindowNotTheManagersFrame)
{
    const TieCase cases[] = {
        { "on the desktop, framed, not yet marked", false, true, false },
        { "in a host window, framed, not yet marked", true, true, false },
        { "on the desktop, framed and marked", false, true, true },
        { "in a host window, framed and marked", true, true, true },
        { "in a host window, no window manager", true, false, false },
    };

    for (const auto& tieCase : cases)
    {
        SCOPED_TRACE (tieCase.name);
        std::optional<DesktopWindows::FramingWindowManager> manager;

        if (tieCase.managerRuns)
            manager.emplace();

        std::optional<DesktopWindows::ForeignWindow> host;

        if (tieCase.inHostWindow)
            host.emplace (juce::Rectangle<int> { 100, 100, 400, 300 });

        DesktopWindow owner (host.has_value() ? host->getId() : 0), dialog;
        const auto topLevel = host.has_value() ? host->getId() : DesktopWindows::windowOf (owner);
        ASSERT_NE (topLevel, 0u);

        if (manager.has_value())
        {
            manager->frame (topLevel);

            if (tieCase.markedAsClient)
                manager->markAsClient (topLevel);
        }

        EXPECT_EQ (WindowStacking::topLevelWindowOf (owner), topLevel);
        EXPECT_TRUE (WindowStacking::keepAbove (dialog, owner));
        EXPECT_EQ (DesktopWindows::transientFor (DesktopWindows::windowOf (dialog)), topLevel);
    }
}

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

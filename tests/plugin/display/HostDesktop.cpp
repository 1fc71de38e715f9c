#include "common/DesktopWindows.h"
#include "common/TemporaryHome.h"
#include "common/Watchdog.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// Named: the folder's sources compile together, and others have helpers of the same names.
namespace host_desktop
{
/** A host's desktop has a window manager: openbox runs on the tests' display for as long as
    they do, so that every window a test or its child hosts open is framed, placed and focused
    as on a user's desktop. A process that finds a manager there already, a death test's child,
    leaves it at that.
*/
class HostDesktop : public testing::Environment
{
public:
    void SetUp() override
    {
        if (DesktopWindows::waitForWindowManagerQuietly())
            return;

        const Watchdog watchdog; // openbox's start
        home.emplace(); // openbox keeps its log there, not in the user's home
        windowManager = std::make_unique<DesktopWindows::WindowManager>();
        ASSERT_TRUE (windowManager->isRunning()) << "openbox is not installed";
    }

    void TearDown() override
    {
        windowManager.reset();
        home.reset();
    }

private:
    std::optional<TemporaryHome> home;
    std::unique_ptr<DesktopWindows::WindowManager> windowManager;
};

[[maybe_unused]] const auto* const hostDesktop = testing::AddGlobalTestEnvironment (new HostDesktop);
} // namespace host_desktop

#include "EditorHarness.h"

#include "gui/shell/editor/ProcessExit.h"

#include <dlfcn.h>

namespace
{
// Exit handlers that this thread registers with std::atexit while it counts.
thread_local bool countingExitHandlers = false;
thread_local int exitHandlers = 0;
} // namespace

// std::atexit registers through __cxa_atexit with no argument (a static's destructor comes
// with its object). This program provides the function in the C library's place and passes
// every call on.
extern "C" __attribute__ ((visibility ("default"))) int __cxa_atexit (void (*function) (void*), void* argument, void* module)
{
    using Register = int (*) (void (*) (void*), void*, void*);
    static const auto next = reinterpret_cast<Register> (dlsym (RTLD_NEXT, "__cxa_atexit"));

    if (countingExitHandlers && argument == nullptr)
        ++exitHandlers;

    return next (function, argument, module);
}

// A host may open and close the editor many times in one process: the exit handler is
// registered by the first editor of the process alone, not once more by every editor.
TEST_F (EditorTest, EditorsOpenedOneAfterAnotherRegisterOneExitHandlerForTheProcess)
{
    exitHandlers = 0;
    countingExitHandlers = true;

    for (int opening = 0; opening < 4; ++opening)
    {
        open();
        editor.reset();
        dispatchPendingMessages();
    }

    countingExitHandlers = false;

    // None when an earlier test of this program opened the first editor.
    EXPECT_LE (exitHandlers, 1);
}

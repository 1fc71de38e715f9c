// The libFuzzer entry of one target, named by QVN_FUZZ_TARGET at build time.
#include "FuzzTarget.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

// libFuzzer declares its entry points nowhere.
extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size);

namespace
{
FuzzTarget* target = nullptr;
juce::File home;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // JUCE stays initialised and the target alive until the process ends: shutting them down
    // at exit would only race the threads the plug-in still runs.
    juce::initialiseJuce_GUI();

    home = juce::File::createTempFile ("fuzz-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    std::atexit ([]
                 { home.deleteRecursively(); });

    target = FuzzTarget::create (QVN_FUZZ_TARGET).release();
    return target != nullptr ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    if (const auto problem = target->run (data, size); problem.isNotEmpty())
    {
        std::fprintf (stderr, "%s\n", problem.toRawUTF8());
        std::abort();
    }

    return 0;
}

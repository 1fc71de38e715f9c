/*
 * Answers from a cached processor query on x86-64, false on other targets.
 */
#include "dsp/core/WideVectors.h"

bool processorHasWideVectors() noexcept
{
#if defined(__x86_64__)
    static const bool has = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    return has;
#else
    return false;
#endif
}

/*
 * Asks the compiler's processor probe on x86, answers false elsewhere.
 */
#include "engine/CpuFeatures.h"

bool CpuHasSse() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("sse");
#else
    return false;
#endif
}

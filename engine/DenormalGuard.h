#pragma once
// Sets flush-to-zero and denormals-are-zero for the processing of one host
// block and gives the thread its own setting back afterwards, so the host's
// other code runs as it expects. Audio thread.
#include <cstdint>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define VN_HAVE_MXCSR 1
#endif

class DenormalGuard {
public:
#ifdef VN_HAVE_MXCSR
    static constexpr uint32_t kFlushToZero = 0x8000;       // MXCSR FTZ
    static constexpr uint32_t kDenormalsAreZero = 0x0040;  // MXCSR DAZ

    DenormalGuard() noexcept : saved_(_mm_getcsr())
    {
        _mm_setcsr(saved_ | kFlushToZero | kDenormalsAreZero);
    }
    ~DenormalGuard()
    {
        _mm_setcsr(saved_);
    }
#else
    DenormalGuard() noexcept = default;
#endif
    DenormalGuard(const DenormalGuard&) = delete;
    DenormalGuard& operator=(const DenormalGuard&) = delete;

private:
#ifdef VN_HAVE_MXCSR
    uint32_t saved_;
#endif
};

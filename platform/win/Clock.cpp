/*
 * Offers two monotonic millisecond clocks with different origins, so their readings must not be
 * mixed.
 */
#include "platform/win/Clock.h"

#include <time.h>
#include <chrono>

namespace vn::win {

std::uint64_t MonotonicMilliseconds() noexcept
{
    using namespace std::chrono;
    // Fixed by the first call, which therefore answers about 0.
    static const steady_clock::time_point start = steady_clock::now();
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

std::uint32_t timeGetTime() noexcept
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    std::uint64_t ms =
        static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    // Wraps after 2^32 ms, about 49.7 days; unsigned subtraction still gives the right interval
    // across one wrap.
    return static_cast<std::uint32_t>(ms);
}

}  // namespace vn::win

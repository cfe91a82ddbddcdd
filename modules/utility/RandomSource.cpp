#include "modules/utility/RandomSource.h"

#include <atomic>
#include <chrono>

uint64_t RandomSource::FreshSeed() noexcept
{
    // The time of the first call, and a count so that modules made in the
    // same tick still differ; mixed so that near seeds give far states.
    static const uint64_t kStart = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
                                   static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    static std::atomic<uint64_t> count{0};
    uint64_t z = kStart + 0x9E3779B97F4A7C15ull * (count.fetch_add(1, std::memory_order_relaxed) + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

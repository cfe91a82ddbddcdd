#pragma once
// The equality test that decides whether a typed write is a change. A write
// that changes nothing notifies nobody, which is what ends cycles of bound
// values; so a NaN must equal a NaN of the same bits, or a cycle through it
// would never end. Numerically equal values (0.0 and -0.0) count as equal.

#include <bit>
#include <cstdint>
#include <type_traits>

template <typename T>
bool ValuesEqual(const T& a, const T& b)
{
    if constexpr (std::is_same_v<T, float>) {
        return a == b || std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
    } else if constexpr (std::is_same_v<T, double>) {
        return a == b || std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
    } else {
        return a == b;
    }
}

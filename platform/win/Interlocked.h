#pragma once
// Interlocked operations on std::atomic, with the results of their Win32
// namesakes. All are sequentially consistent, lock-free for the integer
// sizes used here, and safe on the audio thread.

#include <atomic>
#include <concepts>

namespace vn::win {

// Stores `exchange` when the value equals `comparand`; returns the value
// found (so success is "result == comparand").
template <std::integral T>
T InterlockedCompareExchange(std::atomic<T>& target, T exchange, T comparand) noexcept
{
    target.compare_exchange_strong(comparand, exchange);
    return comparand;
}

// Stores `value`; returns the previous value.
template <std::integral T>
T InterlockedExchange(std::atomic<T>& target, T value) noexcept
{
    return target.exchange(value);
}

// Adds `value`; returns the previous value.
template <std::integral T>
T InterlockedExchangeAdd(std::atomic<T>& target, T value) noexcept
{
    return target.fetch_add(value);
}

// Returns the new value.
template <std::integral T>
T InterlockedIncrement(std::atomic<T>& target) noexcept
{
    return target.fetch_add(1) + 1;
}

// Returns the new value.
template <std::integral T>
T InterlockedDecrement(std::atomic<T>& target) noexcept
{
    return target.fetch_sub(1) - 1;
}

}  // namespace vn::win

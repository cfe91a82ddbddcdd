#pragma once
// Flag words, byte order of 32-bit file fields and the denormal test. Any
// thread, no state; safe on the audio thread.

#include <bit>
#include <cstdint>
#include <cstring>

// Sets (set = true) or clears the mask bits of *flags; true when the word
// did not change.
inline bool SetFlagBits(std::uint32_t* flags, std::uint32_t mask, bool set) noexcept
{
    const std::uint32_t before = *flags;
    *flags = set ? (before | mask) : (before & ~mask);
    return *flags == before;
}
inline bool SetFlagBits(std::int32_t* flags, std::int32_t mask, bool set) noexcept
{
    const std::int32_t before = *flags;
    *flags = set ? (before | mask) : (before & ~mask);
    return *flags == before;
}

// Reverses the byte order of each of the count words in place (big-endian
// file fields).
inline void ByteSwap32Array(void* words, int count) noexcept
{
    auto* bytes = static_cast<unsigned char*>(words);
    for (int i = 0; i < count; ++i, bytes += 4) {
        std::uint32_t w;
        std::memcpy(&w, bytes, 4);
        w = __builtin_bswap32(w);
        std::memcpy(bytes, &w, 4);
    }
}

// True for a non-zero single-precision value whose exponent bits are all zero.
inline bool IsDenormal(float value) noexcept
{
    const auto bits = std::bit_cast<std::uint32_t>(value);
    return (bits & 0x7F800000u) == 0 && (bits & 0x007FFFFFu) != 0;
}

#pragma once
// Per-sample operations of the small utilities on the 32-bit pattern of a
// float sample.
#include <bit>
#include <cstdint>

inline constexpr uint32_t kFloatSignBit = 0x80000000u;
inline constexpr uint32_t kFloatExponentBits = 0x7F800000u;
inline constexpr uint32_t kFloatMantissaBits = 0x007FFFFFu;
// What "Denormal Detector" writes where it finds a subnormal: 50 V.
inline constexpr float kDenormalFlag = 5.0f;

// The sign flipped: the negated value, also for zeros, infinities and NaNs
// (whose payload is kept).
constexpr float FlipSign(float x) noexcept
{
    return std::bit_cast<float>(std::bit_cast<uint32_t>(x) ^ kFloatSignBit);
}

// A subnormal: exponent bits all clear, some mantissa bit set.
constexpr bool IsSubnormal(float x) noexcept
{
    const uint32_t b = std::bit_cast<uint32_t>(x);
    return (b & kFloatExponentBits) == 0 && (b & kFloatMantissaBits) != 0;
}

// Subnormals and zeros of either sign become +0; everything else passes.
constexpr float ClearSubnormal(float x) noexcept
{
    return (std::bit_cast<uint32_t>(x) & kFloatExponentBits) != 0 ? x : 0.0f;
}

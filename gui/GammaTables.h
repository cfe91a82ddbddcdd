#pragma once
// Blending in linear light: the display level of each 8-bit value as a
// linear value 0 to 16384 (gamma 2.2 in single precision), and the way
// back through the midpoints between neighbouring levels. Filled once at
// start-up (InitGammaTables), read by the skin bitmaps' blits. Any thread
// after that.

#include <array>
#include <cstdint>

inline constexpr int kLinearOne = 16384;

// Idempotent; the start-up calls it before any panel paints.
void InitGammaTables() noexcept;

// Written once by InitGammaTables; inline so that the blend loops reach
// them without a call per channel.
struct GammaTableData {
    std::array<int, 256> linear{};
    std::array<int, 256> midpoint{};
    bool filled = false;
};
inline GammaTableData gamma_tables;

inline const std::array<int, 256>& LinearTable() noexcept
{
    return gamma_tables.linear;
}
inline const std::array<int, 256>& MidpointTable() noexcept
{
    return gamma_tables.midpoint;
}

// The largest level k with midpoint[k] < value (0 when none): eight steps
// of a binary search; ties go to the lower level.
inline int LinearToLevel(int value) noexcept
{
    const std::array<int, 256>& midpoint = MidpointTable();
    int index = 0;
    for (int step = 128; step > 0; step >>= 1)
        if (midpoint[static_cast<std::size_t>(index + step)] < value) index += step;
    return index;
}

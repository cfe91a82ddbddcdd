#pragma once
#include <cstdint>

// Four-character id of a message or tag: ((c0 * 256 + c1) * 256 + c2) * 256 + c3,
// the first character most significant, each character taken as a signed byte.
// A shorter id ends with its terminating zero ("ppc" is 0x70706300); nothing
// past the terminator is read.
constexpr int32_t MakeFourCC(const char* id) noexcept
{
    int64_t value = 0;
    bool ended = id == nullptr;
    for (int i = 0; i < 4; ++i) {
        int c = 0;
        if (!ended) {
            c = static_cast<signed char>(id[i]);
            ended = c == 0;
        }
        value = value * 256 + c;
    }
    return static_cast<int32_t>(static_cast<uint32_t>(value & 0xFFFFFFFF));
}

/*
 * Tracks logic levels, assembles 14-bit controller values from 7-bit halves and decodes big-endian
 * words in place.
 */
#include "engine/MidiHelpers.h"

#include <cstring>

#include "engine/LogicLevel.h"

bool UpdateLogicState(float level, bool* state) noexcept
{
    // A null state answers false.
    return state && UpdateLogicLevel(level, *state);
}

void SetControllerLsb(uint16_t* value, int byte) noexcept
{
    *value = static_cast<uint16_t>((*value & 0x3F80) + (byte & 0x7F));
}

void SetControllerMsb(uint16_t* value, int byte) noexcept
{
    *value = static_cast<uint16_t>((*value & 0x7F) + (byte & 0x7F) * 128);
}

void SetDataEntryLsb(uint16_t* value, int byte) noexcept
{
    SetControllerLsb(value, byte);
}

void SetDataEntryMsb(uint16_t* value, int byte) noexcept
{
    SetControllerMsb(value, byte);
}

void* ReadBigEndian32(void* p) noexcept
{
    auto* b = static_cast<uint8_t*>(p);
    const uint32_t v = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
    // All four bytes are already in v before p is overwritten, and memcpy allows p to be
    // unaligned.
    std::memcpy(p, &v, 4);
    return p;
}

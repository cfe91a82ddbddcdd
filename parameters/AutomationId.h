#pragma once
// AutomationId: ties a parameter to a controller. Bits 24-31 are the
// controller type, bits 0-23 the number within the type; -1 means none and -2
// (GUI side only) means "learn the next one".

#include <cstdint>

enum AutomationType : int32_t {
    AT_CONTROL_CHANGE = 2,
    AT_RPN = 3,
    AT_NRPN = 4,
    AT_SYSEX = 5,
    AT_PITCH_BEND = 6,
    AT_CHANNEL_PRESSURE = 7,
    AT_TIME_BPM = 8,
    AT_TIME_TRANSPORT_PLAYING = 9,
    AT_TIME_SONG_POSITION = 10,
    AT_LAST_SHARED = 0x12,  // types above this are per voice: the number is the key
    AT_VOICE_PITCH = 0x13,
    AT_VOICE_GATE = 0x14,
    AT_VOICE_VELOCITY_ON = 0x15,
    AT_VOICE_VELOCITY_OFF = 0x16,
    AT_VOICE_AFTERTOUCH = 0x17,
    AT_VOICE_TRIGGER = 0x18,
    AT_VOICE_ACTIVE = 0x19,
    AT_VIRTUAL_VOICE_ID = 0x1B,
};

constexpr int32_t MakeAutomationId(int32_t type, int32_t number = 0) noexcept
{
    return static_cast<int32_t>(static_cast<uint32_t>(type) << 24) | (number & 0xFFFFFF);
}
constexpr int32_t AutomationType(int32_t id) noexcept
{
    return static_cast<int32_t>(static_cast<uint32_t>(id) >> 24);
}
constexpr int32_t kAutomationTypeMask = static_cast<int32_t>(0xFF000000u);

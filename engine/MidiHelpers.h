#pragma once
#include <cstdint>

// Small MIDI helpers shared by note sources, the voice list, MIDI outputs and
// the patch automation. Pure functions; any thread.

// The enumeration of a MIDI channel pin: every channel (-1), or one of 1 to 16
// (stored 0 to 15).
inline constexpr char16_t kMidiChannelEnumList[] = u"All=-1,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16";

// Controller numbers the engine acts on.
enum MidiController : int {
    CC_BANK = 0,
    CC_DATA_MSB = 6,
    CC_DATA_LSB = 38,
    CC_SUSTAIN = 64,
    CC_HOLD = 69,
    CC_NRPN_LSB = 98,
    CC_NRPN_MSB = 99,
    CC_RPN_LSB = 100,
    CC_RPN_MSB = 101,
    CC_ALL_SOUND_OFF = 120,
    CC_ALL_NOTES_OFF = 123,
};

// Bytes of a short message with this status byte: 2 for program change and
// channel pressure, 3 for the other channel messages; system common messages
// keep their data bytes (MTC quarter frame 2, song position 3, song select 2,
// tune request 1); real-time bytes and the system-exclusive markers 1. A data
// byte in the status position counts as a 3-byte message.
constexpr int ShortMsgLength(uint8_t status) noexcept
{
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
        return 2;
    case 0xF0:
        switch (status) {
        case 0xF1:
        case 0xF3:
            return 2;
        case 0xF2:
            return 3;
        default:
            return 1;
        }
    default:
        return 3;
    }
}

// Whether a MIDI message of count bytes is for channel (-1 all, 0..15):
// system messages and system exclusive (more than 4 bytes) pass any channel;
// an empty message never passes.
constexpr bool PassesMidiChannel(int channel, int count, const uint8_t* bytes) noexcept
{
    if (count <= 0 || !bytes) return false;
    if (count > 4) return true;  // system exclusive
    const uint8_t status = bytes[0];
    return !(status < 0xF0 && channel != -1 && (status & 0x0F) != channel);
}

// Logic level with hysteresis (1.0 = 10 V): true turns false below 1/6,
// false turns true above 1/3. Answers whether the state changed.
bool UpdateLogicState(float level, bool* state) noexcept;

// 14-bit controller assembly. Lsb: (value & 0x3F80) + byte; Msb:
// (value & 0x7F) + byte * 128. Bytes are taken as 7-bit data bytes. The first
// pair is for RPN/NRPN numbers, the second for data entry; they behave alike.
void SetControllerLsb(uint16_t* value, int byte) noexcept;
void SetControllerMsb(uint16_t* value, int byte) noexcept;
void SetDataEntryLsb(uint16_t* value, int byte) noexcept;
void SetDataEntryMsb(uint16_t* value, int byte) noexcept;

// value / 16256: 127 * 128 maps to 1.0.
constexpr float ControllerValueToFloat(uint16_t value) noexcept
{
    return static_cast<float>(value) / 16256.0f;
}

// Controller types above 18 deliver every controller number of their type to
// one listener.
constexpr bool IsMultiNumberControllerType(int type) noexcept
{
    return type > 18;
}

// Converts the 4 bytes at p in place from big-endian to host order; returns p.
void* ReadBigEndian32(void* p) noexcept;

#pragma once
#include <cstdint>

class UPlug;

// Value variable of a MIDI output pin: sends MIDI to every connected input.
// Points at its output plug once the plug is connected; null before.
class midi_output {
public:
    // packed = status | data1 << 8 | data2 << 16; the byte count follows
    // from the status (audio thread).
    void SendShortMsg(uint32_t time, uint32_t packed) const;
    // A message given as up to two byte ranges (audio thread).
    void Send(uint32_t time, const uint8_t* bytes1, int size1, const uint8_t* bytes2 = nullptr, int size2 = 0) const;
    bool IsConnected() const noexcept { return plug != nullptr; }

    UPlug* plug = nullptr;  // not owned
};

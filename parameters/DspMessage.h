#pragma once
// Builds the payload of one GUI-to-audio message and posts it with its
// header (target handle, id, payload length). GUI thread only (the queue's
// writer side).

#include <cstdint>
#include <string_view>
#include <vector>

class InterThreadQueBase;

class DspMessage {
public:
    DspMessage& Int32(int32_t value) { return Bytes(&value, 4); }
    DspMessage& UInt8(uint8_t value) { return Bytes(&value, 1); }
    DspMessage& Float32(float value) { return Bytes(&value, 4); }
    DspMessage& Bytes(const void* data, int32_t size);
    // int32 count of UTF-16 units, then the units.
    DspMessage& QueueString(std::u16string_view text);

    const std::vector<uint8_t>& Payload() const { return m_payload; }

    // Writes header and payload and commits.
    void Post(InterThreadQueBase& queue, int32_t handle, const char* id) const;

private:
    std::vector<uint8_t> m_payload;
};

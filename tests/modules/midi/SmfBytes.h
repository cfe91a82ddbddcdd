#pragma once
// Standard MIDI Files written byte by byte for tests: chunks, variable-length
// numbers and events exactly as given, so that a test can also write files
// that are damaged on purpose.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace smf_test {

using Bytes = std::vector<uint8_t>;

inline void Append(Bytes& to, const Bytes& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

inline Bytes Big32(uint32_t v)
{
    return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
            static_cast<uint8_t>(v)};
}

inline Bytes Vlq(uint32_t v)
{
    Bytes out{static_cast<uint8_t>(v & 0x7F)};
    while (v >>= 7) out.insert(out.begin(), static_cast<uint8_t>(0x80 | (v & 0x7F)));
    return out;
}

inline Bytes Chunk(const char (&id)[5], const Bytes& data)
{
    Bytes out(id, id + 4);
    Append(out, Big32(static_cast<uint32_t>(data.size())));
    Append(out, data);
    return out;
}

inline Bytes Header(uint16_t format, uint16_t tracks, uint16_t division)
{
    return Chunk("MThd",
                 {static_cast<uint8_t>(format >> 8), static_cast<uint8_t>(format), static_cast<uint8_t>(tracks >> 8),
                  static_cast<uint8_t>(tracks), static_cast<uint8_t>(division >> 8), static_cast<uint8_t>(division)});
}

// One event: its delta and its bytes as they stand in the file.
struct E {
    uint32_t delta;
    Bytes bytes;
};

inline Bytes TrackData(std::initializer_list<E> events, bool end_of_track = true)
{
    Bytes out;
    for (const E& e : events) {
        Append(out, Vlq(e.delta));
        Append(out, e.bytes);
    }
    if (end_of_track) Append(out, {0x00, 0xFF, 0x2F, 0x00});
    return out;
}

inline Bytes Track(std::initializer_list<E> events, bool end_of_track = true)
{
    return Chunk("MTrk", TrackData(events, end_of_track));
}

inline Bytes Tempo(uint32_t microseconds)
{
    return {0xFF,
            0x51,
            0x03,
            static_cast<uint8_t>(microseconds >> 16),
            static_cast<uint8_t>(microseconds >> 8),
            static_cast<uint8_t>(microseconds)};
}

inline Bytes File(std::initializer_list<Bytes> chunks)
{
    Bytes out;
    for (const Bytes& c : chunks) Append(out, c);
    return out;
}

}  // namespace smf_test

#pragma once
// Reading Standard MIDI Files (the MMA format: an "MThd" header chunk,
// "MTrk" track chunks of delta-timed events, running status, system
// exclusive and meta events) in place, without copying: the layout of a
// file, and one track's events one at a time. Every length is checked
// against the data; a damaged file gives a Problem, never a read outside it.
// Any thread; nothing here allocates except ReadLayout's track list.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace smf {

inline constexpr uint32_t kHeaderId = 0x4D546864;  // "MThd"
inline constexpr uint32_t kTrackId = 0x4D54726B;   // "MTrk"
inline constexpr size_t kChunkHeaderBytes = 8;
inline constexpr uint32_t kMinHeaderLength = 6;
inline constexpr uint8_t kSysex = 0xF0;
inline constexpr uint8_t kSysexEscape = 0xF7;
inline constexpr uint8_t kMeta = 0xFF;
inline constexpr uint8_t kMetaTempo = 0x51;
inline constexpr uint8_t kMetaEndOfTrack = 0x2F;
inline constexpr int kMaxVlqBytes = 4;
inline constexpr uint32_t kMaxVlq = 0x0FFFFFFF;

// The header's division word: ticks per quarter note, or (top bit set) SMPTE
// time: minus the frames per second in the high byte, ticks per frame in the
// low byte.
struct Division {
    uint16_t word = 0;

    bool IsSmpte() const noexcept { return (word & 0x8000) != 0; }
    int TicksPerQuarter() const noexcept { return IsSmpte() ? 0 : word; }
    // 24, 25, 29 (29.97, drop frame) or 30; anything else is not a frame rate.
    int FramesPerSecond() const noexcept { return IsSmpte() ? -static_cast<int8_t>(word >> 8) : 0; }
    int TicksPerFrame() const noexcept { return IsSmpte() ? word & 0xFF : 0; }
    // Ticks a second of SMPTE time; 0 for quarter-note time.
    double TicksPerSecond() const noexcept;
    bool IsValid() const noexcept;
};

enum class Problem {
    kNone,
    kNotSmf,           // no "MThd" at the start
    kCutHeader,        // the header chunk is shorter than 6 bytes or cut
    kBadDivision,      // 0 ticks per quarter note, or no SMPTE frame rate
    kNoTracks,         // the header announces no track
    kCutChunk,         // a chunk header or its data runs past the end
    kMissingTracks,    // fewer track chunks than the header announces
    kLongNumber,       // a variable-length number of more than 4 bytes
    kCutEvent,         // an event runs past the end of its track
    kNoRunningStatus,  // a data byte with no status before it
    kStatusInData,     // a status byte where a data byte belongs
};

// A text for the user, naming the damage.
std::u16string_view ProblemText(Problem p) noexcept;

// Where one track's data lies in the file.
struct TrackSpan {
    size_t begin = 0;  // first byte after the chunk header
    size_t end = 0;
};

struct Layout {
    uint16_t format = 0;
    uint16_t track_count = 0;  // as the header announces
    Division division;
    std::vector<TrackSpan> tracks;  // the track chunks found, up to track_count
    int unknown_chunks = 0;         // chunks of other kinds, skipped
};

// The header and the chunk list. Track chunks beyond the announced count
// are not listed; the format word is read but not judged.
Problem ReadLayout(std::span<const uint8_t> file, Layout& out);

// A variable-length quantity of at most 4 bytes: 7 bits a byte, most
// significant first, the top bit set on every byte but the last.
// Answers the bytes it takes (0 when cut or longer than 4).
int ReadVlq(const uint8_t* p, const uint8_t* end, uint32_t& value) noexcept;
// Writes a value below 2^28 (higher bits are dropped) as a variable-length
// quantity into out, which has room for 4 bytes; answers its bytes.
int WriteVlq(uint32_t value, uint8_t* out) noexcept;

struct Event {
    enum Kind : uint8_t { kChannel, kSystem, kSysexData, kEscapeData, kMetaData };
    Kind kind = kChannel;
    uint8_t status = 0;  // for kChannel and kSystem; kSysex, kSysexEscape or kMeta otherwise
    uint8_t meta_type = 0;
    uint8_t data[2] = {0, 0};  // the data bytes of kChannel and kSystem
    int data_count = 0;
    const uint8_t* payload = nullptr;  // the stored bytes of sysex, escape and meta events
    uint32_t payload_size = 0;
    bool IsEndOfTrack() const noexcept { return kind == kMetaData && meta_type == kMetaEndOfTrack; }
};

// Data bytes after a status byte: 1 for program change and channel pressure,
// else 2 (also for the system bytes 0xF1..0xFE, which files do not hold).
constexpr int DataBytesOf(uint8_t status) noexcept
{
    return (status & 0xE0) == 0xC0 ? 1 : 2;
}

// The events of one track, in place. A track ends at its end or after its
// End of Track event. Meta and system-exclusive events clear the running
// status; any other status byte becomes it.
class TrackReader {
public:
    TrackReader() = default;
    TrackReader(const uint8_t* begin, const uint8_t* end) noexcept : p_(begin), end_(end) {}

    bool AtEnd() const noexcept { return ended_ || p_ >= end_; }
    // The delta time before the next event.
    Problem ReadDelta(uint32_t& delta) noexcept;
    Problem ReadEvent(Event& e) noexcept;
    uint8_t RunningStatus() const noexcept { return running_; }

private:
    const uint8_t* p_ = nullptr;
    const uint8_t* end_ = nullptr;
    uint8_t running_ = 0;
    bool ended_ = false;
};

// Reads every event of every listed track once: the first problem found,
// and the tick of the latest event (End of Track included).
Problem CheckTracks(std::span<const uint8_t> file, const Layout& layout, uint64_t* last_tick = nullptr);

}  // namespace smf

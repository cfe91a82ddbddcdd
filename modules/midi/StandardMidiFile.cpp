/*
 * Decodes a Standard MIDI File straight from the caller's bytes and reports damage as a Problem
 * value. ReadLayout comes first: it checks the header and records where each track's data lies, as
 * offsets. A TrackReader is then built over one such span, and ReadDelta and ReadEvent are called
 * in turn until AtEnd, as CheckTracks does for a whole file. Events point into the file's bytes
 * for their payload, so those bytes must outlive the events. When a read fails, the reader keeps
 * its position and its running status.
 */
#include "modules/midi/StandardMidiFile.h"

#include <algorithm>

namespace smf {

namespace {

constexpr int kSmpteRates[] = {24, 25, 29, 30};
constexpr double kDropFrameRate = 29.97;

// The caller makes sure that four bytes are there. Each byte is widened before its shift, so a
// first byte of 0x80 or more does not land in the sign bit of an int.
uint32_t Big32(const uint8_t* p) noexcept
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}

uint16_t Big16(const uint8_t* p) noexcept
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

}  // namespace

// For the word 0xE728 the high byte 0xE7 is -25 and the low byte 0x28 is 40, which gives 25 * 40 =
// 1000 ticks a second. Only a frame rate of 29 is replaced, by 29.97.
double Division::TicksPerSecond() const noexcept
{
    if (!IsSmpte()) return 0.0;
    const int fps = FramesPerSecond();
    return (fps == 29 ? kDropFrameRate : fps) * TicksPerFrame();
}

bool Division::IsValid() const noexcept
{
    if (!IsSmpte()) return word > 0;
    // A tick count of 0 per frame is refused too: it would make TicksPerSecond answer 0, the value
    // that stands for quarter-note time.
    return std::find(std::begin(kSmpteRates), std::end(kSmpteRates), FramesPerSecond()) != std::end(kSmpteRates) &&
           TicksPerFrame() > 0;
}

std::u16string_view ProblemText(Problem p) noexcept
{
    switch (p) {
    case Problem::kNone:
        return u"";
    case Problem::kNotSmf:
        return u"This is NOT a Standard MIDI File";
    case Problem::kCutHeader:
        return u"The MIDI file's header is damaged or cut short";
    case Problem::kBadDivision:
        return u"The MIDI file gives no valid time division (ticks per quarter note or SMPTE frames)";
    case Problem::kNoTracks:
        return u"The MIDI file holds no tracks";
    case Problem::kCutChunk:
        return u"The MIDI file is cut short: a chunk runs past its end";
    case Problem::kMissingTracks:
        return u"The MIDI file is cut short: it holds fewer tracks than its header announces";
    case Problem::kLongNumber:
        return u"The MIDI file is damaged: a time or length is longer than 4 bytes";
    case Problem::kCutEvent:
        return u"The MIDI file is damaged: an event runs past the end of its track";
    case Problem::kNoRunningStatus:
        return u"The MIDI file is damaged: a data byte has no status byte before it";
    case Problem::kStatusInData:
        return u"The MIDI file is damaged: a status byte stands where a data byte belongs";
    }
    return u"";
}

Problem ReadLayout(std::span<const uint8_t> file, Layout& out)
{
    // Cleared first, so an early return leaves just what was read before the problem, including
    // the tracks already listed.
    out = Layout{};
    if (file.size() < 4 || Big32(file.data()) != kHeaderId) return Problem::kNotSmf;
    if (file.size() < kChunkHeaderBytes) return Problem::kCutHeader;
    const uint32_t header_length = Big32(file.data() + 4);
    // The size check above keeps this subtraction from wrapping below zero. A header longer than 6
    // bytes is accepted and its extra bytes are skipped: with length 8 the first chunk is looked
    // for at offset 16.
    if (header_length < kMinHeaderLength || header_length > file.size() - kChunkHeaderBytes) return Problem::kCutHeader;
    const uint8_t* h = file.data() + kChunkHeaderBytes;
    out.format = Big16(h);
    out.track_count = Big16(h + 2);
    out.division.word = Big16(h + 4);
    if (!out.division.IsValid()) return Problem::kBadDivision;
    if (out.track_count == 0) return Problem::kNoTracks;
    size_t at = kChunkHeaderBytes + header_length;
    // Stops at the announced number of tracks, so bytes after the last of them are not examined.
    while (at < file.size() && out.tracks.size() < out.track_count) {
        if (file.size() - at < kChunkHeaderBytes) return Problem::kCutChunk;
        const uint32_t id = Big32(file.data() + at);
        const uint32_t length = Big32(file.data() + at + 4);
        at += kChunkHeaderBytes;
        // Compares with the bytes that remain instead of adding to the offset, since the sum could
        // overflow where size_t has 32 bits.
        if (length > file.size() - at) return Problem::kCutChunk;
        if (id == kTrackId)
            out.tracks.push_back({at, at + length});
        else
            ++out.unknown_chunks;
        at += length;
    }
    if (out.tracks.size() < out.track_count) return Problem::kMissingTracks;
    return Problem::kNone;
}

// The bytes 0x81 0x48 give 1, then 1 << 7 | 0x48 = 200, and the answer is 2. When the answer is 0,
// value holds the bits gathered so far and must not be used.
int ReadVlq(const uint8_t* p, const uint8_t* end, uint32_t& value) noexcept
{
    value = 0;
    for (int i = 0; i < kMaxVlqBytes; ++i) {
        if (p + i >= end) return 0;
        value = value << 7 | (p[i] & 0x7Fu);
        if ((p[i] & 0x80) == 0) return i + 1;
    }
    return 0;
}

int WriteVlq(uint32_t value, uint8_t* out) noexcept
{
    value &= kMaxVlq;
    // Starts at 1 because the value 0 still takes one byte. For 200, 200 >> 7 is 1 and 200 >> 14
    // is 0, so n becomes 2 and the bytes are 0x81 0x48.
    int n = 1;
    while (n < kMaxVlqBytes && (value >> (7 * n)) != 0) ++n;
    for (int i = 0; i < n; ++i) {
        const auto group = static_cast<uint8_t>((value >> (7 * (n - 1 - i))) & 0x7F);
        out[i] = i + 1 < n ? static_cast<uint8_t>(group | 0x80) : group;
    }
    return n;
}

Problem TrackReader::ReadDelta(uint32_t& delta) noexcept
{
    const int n = ReadVlq(p_, end_, delta);
    // ReadVlq answers 0 for both kinds of damage. With fewer than 4 bytes left the number was cut;
    // otherwise 4 bytes all had the top bit set.
    if (n == 0) return end_ - p_ < kMaxVlqBytes ? Problem::kCutEvent : Problem::kLongNumber;
    p_ += n;
    return Problem::kNone;
}

Problem TrackReader::ReadEvent(Event& e) noexcept
{
    e = Event{};
    if (p_ >= end_) return Problem::kCutEvent;
    const uint8_t first = *p_;
    if (first == kMeta || first == kSysex || first == kSysexEscape) {
        const uint8_t* q = p_ + 1;
        if (first == kMeta) {
            if (q >= end_) return Problem::kCutEvent;
            e.meta_type = *q++;
        }
        uint32_t size = 0;
        const int n = ReadVlq(q, end_, size);
        if (n == 0) return end_ - q < kMaxVlqBytes ? Problem::kCutEvent : Problem::kLongNumber;
        q += n;
        if (size > static_cast<size_t>(end_ - q)) return Problem::kCutEvent;
        e.kind = first == kMeta ? Event::kMetaData : first == kSysex ? Event::kSysexData : Event::kEscapeData;
        e.status = first;
        e.payload = q;
        e.payload_size = size;
        p_ = q + size;
        running_ = 0;
        if (e.IsEndOfTrack()) ended_ = true;
        return Problem::kNone;
    }
    const uint8_t* q = p_;
    uint8_t status = running_;
    // A data byte here means running status: q stays on it, so it is read again below as the first
    // data byte. A running status of 0 means none, as real status bytes have the top bit set.
    if (first & 0x80) {
        status = first;
        ++q;
    } else if (status == 0) {
        return Problem::kNoRunningStatus;
    }
    const int count = DataBytesOf(status);
    if (end_ - q < count) return Problem::kCutEvent;
    for (int i = 0; i < count; ++i) {
        if (q[i] & 0x80) return Problem::kStatusInData;
        e.data[i] = q[i];
    }
    e.kind = status >= 0xF0 ? Event::kSystem : Event::kChannel;
    e.status = status;
    e.data_count = count;
    running_ = status;
    p_ = q + count;
    return Problem::kNone;
}

// The layout must come from ReadLayout on the same bytes, because the spans are not checked again
// here. When a problem is returned, last_tick is left unwritten.
Problem CheckTracks(std::span<const uint8_t> file, const Layout& layout, uint64_t* last_tick)
{
    uint64_t latest = 0;
    for (const TrackSpan& span : layout.tracks) {
        TrackReader reader(file.data() + span.begin, file.data() + span.end);
        // Each track counts from 0 on its own. The sum needs 64 bits: a delta can reach 2^28 - 1,
        // so 17 of them can pass the 32-bit range.
        uint64_t tick = 0;
        while (!reader.AtEnd()) {
            uint32_t delta = 0;
            if (Problem p = reader.ReadDelta(delta); p != Problem::kNone) return p;
            tick += delta;
            Event e;
            if (Problem p = reader.ReadEvent(e); p != Problem::kNone) return p;
            latest = std::max(latest, tick);
        }
    }
    if (last_tick) *last_tick = latest;
    return Problem::kNone;
}

}  // namespace smf

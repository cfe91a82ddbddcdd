/*
 * Turns the bytes of a Standard MIDI File into messages timed in seconds. Cursor walks the header
 * and the chunks, and ReadTrack decodes each MTrk chunk into events at absolute ticks while
 * collecting tempo changes in a map shared by the tracks. Once the whole file has been read, the
 * events are sorted and one pass over them and the tempo map converts ticks to seconds. The
 * caller's list is touched only in that last pass, so a file that fails adds nothing to it.
 */
#include "MidiFile.h"

#include "modules/midi/StandardMidiFile.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <string_view>

namespace {

// Holds until the first tempo event; it equals 120 quarter notes per minute.
constexpr uint32_t kDefaultTempo = 500000;  // microseconds per quarter note
constexpr uint8_t kMetaTempo = smf::kMetaTempo;

struct TickEvent {
    uint64_t tick;
    size_t order;  // file order, to keep equal ticks stable
    std::vector<uint8_t> bytes;
};

// File bytes in a message: printable ASCII as it is, any other byte as \xHH,
// so that a damaged file never writes raw bytes to a terminal.
std::string Printable(std::string_view bytes)
{
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // The backslash is escaped as well, so a \x in the output can only come from this
        // function.
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            out += static_cast<char>(b);
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += "\\x";
            // High half first: byte 0x0A becomes \x0A.
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        }
    }
    return out;
}

// A bounds-checked reader over bytes it does not own, so the buffer must outlive it. pos_ never
// passes size_, which keeps Left from wrapping round. Byte and Skip do not move when they fail,
// but the wider reads may already have consumed some bytes.
class Cursor {
public:
    Cursor(const uint8_t* d, size_t n) : data_(d), size_(n) {}
    bool AtEnd() const { return pos_ >= size_; }
    size_t Left() const { return size_ - pos_; }
    bool Byte(uint8_t& b)
    {
        if (pos_ >= size_) return false;
        b = data_[pos_++];
        return true;
    }
    bool Skip(size_t n)
    {
        // Compared with what is left rather than as pos_ + n, which could overflow for a huge n.
        if (n > Left()) return false;
        pos_ += n;
        return true;
    }
    bool U16(uint16_t& v)
    {
        uint8_t a, b;
        if (!Byte(a) || !Byte(b)) return false;
        // Most significant byte first: 0x01 0xE0 gives 480.
        v = static_cast<uint16_t>((a << 8) | b);
        return true;
    }
    bool U32(uint32_t& v)
    {
        uint16_t a, b;
        if (!U16(a) || !U16(b)) return false;
        v = (static_cast<uint32_t>(a) << 16) | b;
        return true;
    }
    // Takes an array of exactly five characters: four from the file and the closing zero, so that
    // callers can compare it as a string.
    bool Tag(char (&tag)[5])
    {
        for (int i = 0; i < 4; ++i) {
            uint8_t b;
            if (!Byte(b)) return false;
            tag[i] = static_cast<char>(b);
        }
        tag[4] = '\0';
        return true;
    }
    size_t Pos() const { return pos_; }
    const uint8_t* Here() const { return data_ + pos_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

std::string Narrow(std::u16string_view text)
{
    return std::string(text.begin(), text.end());  // the reader's texts are ASCII
}

// Reads from the cursor's position to its end without moving the cursor. The order counter and
// tempo map belong to the caller and carry on from track to track, while out receives this track's
// events alone.
bool ReadTrack(Cursor& c, size_t trackIndex, std::vector<TickEvent>& out, std::map<uint64_t, uint32_t>& tempos,
               size_t& order, std::string& error)
{
    const std::string where = "track " + std::to_string(trackIndex + 1);
    smf::TrackReader reader(c.Here(), c.Here() + c.Left());
    uint64_t tick = 0;
    // A track may end without its end-of-track event.
    while (!reader.AtEnd()) {
        uint32_t delta;
        smf::Event e;
        smf::Problem p = reader.ReadDelta(delta);
        // The event is read only after a good delta; either failure ends in the same error text.
        if (p == smf::Problem::kNone) p = reader.ReadEvent(e);
        if (p != smf::Problem::kNone) {
            error = where + ": " + Narrow(smf::ProblemText(p));
            return false;
        }
        // Added for every kind of event, including those that store nothing, since later deltas
        // count from them too.
        tick += delta;
        switch (e.kind) {
        case smf::Event::kMetaData:
            if (e.meta_type == kMetaTempo && e.payload_size == 3) {
                // Three bytes, highest first: 07 A1 20 gives 500000.
                const uint32_t us = (static_cast<uint32_t>(e.payload[0]) << 16) | (e.payload[1] << 8) | e.payload[2];
                // A zero tempo is ignored and the earlier one stays in force. If several changes
                // fall on one tick, the last one read wins, even across tracks.
                if (us > 0) tempos[tick] = us;
            }
            break;
        case smf::Event::kSysexData:
        case smf::Event::kEscapeData: {
            std::vector<uint8_t> data;
            // The status byte is put back in front of a system-exclusive payload; escape data goes
            // out just as it stands.
            if (e.kind == smf::Event::kSysexData) data.push_back(smf::kSysex);
            data.insert(data.end(), e.payload, e.payload + e.payload_size);
            // An empty escape event is dropped, so no message without bytes reaches the sort.
            if (!data.empty()) out.push_back({tick, order++, std::move(data)});
            break;
        }
        case smf::Event::kSystem:
            error = where + ": unexpected status byte " + std::to_string(e.status);
            return false;
        case smf::Event::kChannel: {
            std::vector<uint8_t> msg{e.status};
            msg.insert(msg.end(), e.data, e.data + e.data_count);
            out.push_back({tick, order++, std::move(msg)});
            break;
        }
        }
    }
    return true;
}

}  // namespace

bool ReadStandardMidiFile(const std::vector<uint8_t>& file, std::vector<TimedMidi>& events, std::string& error)
{
    Cursor c(file.data(), file.size());
    char tag[5];
    uint32_t headerLength;
    if (!c.Tag(tag) || std::string(tag) != "MThd") {
        error = "not a Standard MIDI File (no MThd header)";
        return false;
    }
    uint16_t format, tracks, division;
    // A header longer than six bytes is accepted and its extra bytes are skipped; a shorter one is
    // refused before the subtraction could wrap.
    if (!c.U32(headerLength) || headerLength < 6 || !c.U16(format) || !c.U16(tracks) || !c.U16(division) ||
        !c.Skip(headerLength - 6)) {
        error = "cut or bad MThd header";
        return false;
    }
    if (format > 2) {
        error = "unknown SMF format " + std::to_string(format);
        return false;
    }
    const smf::Division timing{division};
    if (!timing.IsValid()) {
        error = timing.IsSmpte() ? "bad time-code division" : "division of 0 ticks per quarter note";
        return false;
    }
    const double ticksPerSecond = timing.TicksPerSecond();  // for time-code division
    const auto ticksPerQuarter = static_cast<uint32_t>(timing.TicksPerQuarter());

    std::vector<TickEvent> all;
    std::map<uint64_t, uint32_t> tempos;
    size_t order = 0;
    size_t found = 0;
    while (!c.AtEnd()) {
        uint32_t length;
        if (!c.Tag(tag) || !c.U32(length)) {
            error = "cut chunk header";
            return false;
        }
        // Checked before the track's cursor is made, so that cursor stays inside the file and the
        // later Skip(length) cannot fail.
        if (length > c.Left()) {
            error = "chunk '" + Printable(std::string_view(tag, 4)) + "' is cut (file truncated?)";
            return false;
        }
        if (std::string(tag) != "MTrk") {
            c.Skip(length);  // unknown chunks are skipped, as the format allows
            continue;
        }
        // Confined to its chunk, so a damaged track cannot read on into the next one.
        Cursor track(c.Here(), length);
        std::vector<TickEvent> own;
        if (!ReadTrack(track, found, own, tempos, order, error)) return false;
        if (format == 2 && !all.empty()) {
            // Format 2: independent patterns, played one after the other.
            const uint64_t offset = all.back().tick;
            for (TickEvent& e : own) e.tick += offset;
        }
        all.insert(all.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
        c.Skip(length);
        ++found;
    }
    // Extra tracks beyond the announced number are accepted and played.
    if (found < tracks) {
        error = "the file announces " + std::to_string(tracks) + " tracks but holds " + std::to_string(found);
        return false;
    }
    // At equal ticks the file order decides, so a controller change written before a note stays
    // before it, and earlier tracks come before later ones.
    std::stable_sort(all.begin(), all.end(), [](const TickEvent& a, const TickEvent& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });

    // Ticks to seconds through the tempo map.
    uint64_t lastTick = 0;
    double lastSeconds = 0.0;
    uint32_t tempo = kDefaultTempo;
    auto next = tempos.begin();
    for (TickEvent& e : all) {
        double seconds;
        // Zero ticks per quarter stands for time-code division, where tempo plays no part.
        if (ticksPerQuarter == 0) {
            seconds = static_cast<double>(e.tick) / ticksPerSecond;
        } else {
            // Both sequences rise in tick, so next never has to go back. With 480 ticks per
            // quarter, the default tempo and a change to 250000 at tick 480, an event at tick 960
            // gets 0.5 + 0.25 = 0.75 seconds.
            while (next != tempos.end() && next->first <= e.tick) {
                // The stretch up to the change is counted at the old tempo, so this must come
                // before tempo and lastTick are replaced.
                lastSeconds += static_cast<double>(next->first - lastTick) * tempo / 1e6 / ticksPerQuarter;
                lastTick = next->first;
                tempo = next->second;
                ++next;
            }
            seconds = lastSeconds + static_cast<double>(e.tick - lastTick) * tempo / 1e6 / ticksPerQuarter;
        }
        events.push_back({seconds, std::move(e.bytes)});
    }
    return true;
}

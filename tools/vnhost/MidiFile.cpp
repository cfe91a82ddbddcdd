#include "MidiFile.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <string_view>

namespace {

constexpr uint32_t kDefaultTempo = 500000;  // microseconds per quarter note
constexpr uint8_t kMetaTempo = 0x51;
constexpr uint8_t kMetaEndOfTrack = 0x2F;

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
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            out += static_cast<char>(b);
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        }
    }
    return out;
}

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
    bool Peek(uint8_t& b) const
    {
        if (pos_ >= size_) return false;
        b = data_[pos_];
        return true;
    }
    // A variable-length quantity of at most four bytes.
    bool Vlq(uint32_t& v)
    {
        v = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t b;
            if (!Byte(b)) return false;
            v = (v << 7) | (b & 0x7Fu);
            if ((b & 0x80) == 0) return true;
        }
        return false;
    }
    bool Bytes(size_t n, std::vector<uint8_t>& out)
    {
        if (n > Left()) return false;
        out.insert(out.end(), data_ + pos_, data_ + pos_ + n);
        pos_ += n;
        return true;
    }
    bool Skip(size_t n)
    {
        if (n > Left()) return false;
        pos_ += n;
        return true;
    }
    bool U16(uint16_t& v)
    {
        uint8_t a, b;
        if (!Byte(a) || !Byte(b)) return false;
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

int DataBytes(uint8_t status)
{
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
        return 1;
    default:
        return 2;
    }
}

bool ReadTrack(Cursor& c, size_t trackIndex, std::vector<TickEvent>& out, std::map<uint64_t, uint32_t>& tempos,
               size_t& order, std::string& error)
{
    const std::string where = "track " + std::to_string(trackIndex + 1);
    uint64_t tick = 0;
    uint8_t running = 0;
    while (!c.AtEnd()) {
        uint32_t delta;
        if (!c.Vlq(delta)) {
            error = where + ": bad or cut delta time";
            return false;
        }
        tick += delta;
        uint8_t b;
        if (!c.Peek(b)) {
            error = where + ": cut after a delta time";
            return false;
        }
        if (b == 0xFF) {
            c.Skip(1);
            uint8_t type;
            uint32_t len;
            std::vector<uint8_t> data;
            if (!c.Byte(type) || !c.Vlq(len) || !c.Bytes(len, data)) {
                error = where + ": cut meta event";
                return false;
            }
            running = 0;
            if (type == kMetaTempo && data.size() == 3) {
                const uint32_t us = (static_cast<uint32_t>(data[0]) << 16) | (data[1] << 8) | data[2];
                if (us > 0) tempos[tick] = us;
            }
            if (type == kMetaEndOfTrack) return true;
            continue;
        }
        if (b == 0xF0 || b == 0xF7) {
            c.Skip(1);
            uint32_t len;
            std::vector<uint8_t> data;
            if (b == 0xF0) data.push_back(0xF0);
            if (!c.Vlq(len) || !c.Bytes(len, data)) {
                error = where + ": cut system-exclusive event";
                return false;
            }
            running = 0;
            if (!data.empty()) out.push_back({tick, order++, std::move(data)});
            continue;
        }
        uint8_t status = running;
        if ((b & 0x80) != 0) {
            c.Skip(1);
            status = b;
            if (status >= 0xF0) {
                error = where + ": unexpected status byte " + std::to_string(status);
                return false;
            }
            running = status;
        } else if (running == 0) {
            error = where + ": data byte without a status";
            return false;
        }
        std::vector<uint8_t> msg{status};
        for (int i = 0; i < DataBytes(status); ++i) {
            uint8_t d;
            if (!c.Byte(d)) {
                error = where + ": cut channel message";
                return false;
            }
            if ((d & 0x80) != 0) {
                error = where + ": status byte inside a channel message";
                return false;
            }
            msg.push_back(d);
        }
        out.push_back({tick, order++, std::move(msg)});
    }
    return true;  // a track may end without its end-of-track event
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
    if (!c.U32(headerLength) || headerLength < 6 || !c.U16(format) || !c.U16(tracks) || !c.U16(division) ||
        !c.Skip(headerLength - 6)) {
        error = "cut or bad MThd header";
        return false;
    }
    if (format > 2) {
        error = "unknown SMF format " + std::to_string(format);
        return false;
    }
    double ticksPerSecond = 0.0;  // for time-code division
    uint32_t ticksPerQuarter = 0;
    if ((division & 0x8000) != 0) {
        const int fps = -static_cast<int8_t>(division >> 8);
        const int perFrame = division & 0xFF;
        if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || perFrame == 0) {
            error = "bad time-code division";
            return false;
        }
        ticksPerSecond = (fps == 29 ? 29.97 : fps) * perFrame;
    } else {
        ticksPerQuarter = division;
        if (ticksPerQuarter == 0) {
            error = "division of 0 ticks per quarter note";
            return false;
        }
    }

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
        if (length > c.Left()) {
            error = "chunk '" + Printable(std::string_view(tag, 4)) + "' is cut (file truncated?)";
            return false;
        }
        if (std::string(tag) != "MTrk") {
            c.Skip(length);  // unknown chunks are skipped, as the format allows
            continue;
        }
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
    if (found < tracks) {
        error = "the file announces " + std::to_string(tracks) + " tracks but holds " + std::to_string(found);
        return false;
    }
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
        if (ticksPerQuarter == 0) {
            seconds = static_cast<double>(e.tick) / ticksPerSecond;
        } else {
            while (next != tempos.end() && next->first <= e.tick) {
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

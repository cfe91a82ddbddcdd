/*
 * Records channel messages into a MIDI file of one track. Write creates the file at the first
 * message worth recording, under a header that gives the track length as 0. Finish adds the
 * end-of-track event, then goes back and writes the header again with the real length, so a take
 * is complete only after Finish; the destructor merely closes the file. After a failure Write
 * takes no more events.
 */
#include "modules/midi/MidiTakeWriter.h"

#include <algorithm>
#include <cerrno>

#include "modules/midi/StandardMidiFile.h"
#include "platform/win/Utf8.h"

namespace {

constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kNoteOn = 0x90;
// An empty marker event carries time beyond what one delta can hold.
constexpr uint8_t kMetaMarker = 0x06;

void PutBig32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// Builds the file header and the track header as one block, so Finish can overwrite in place what
// Create wrote, changing only the track length.
void Headers(uint8_t (&out)[MidiTakeWriter::kHeaderBytes], uint32_t track_bytes)
{
    PutBig32(out, smf::kHeaderId);
    PutBig32(out + 4, MidiTakeWriter::kHeaderLength);
    out[8] = 0;  // format 0
    out[9] = 0;
    out[10] = 0;  // one track
    out[11] = 1;
    out[12] = static_cast<uint8_t>(MidiTakeWriter::kDivision >> 8);
    out[13] = static_cast<uint8_t>(MidiTakeWriter::kDivision & 0xFF);
    out[14] = 0;
    out[15] = 0;
    PutBig32(out + 16, smf::kTrackId);
    PutBig32(out + 20, track_bytes);
}

}  // namespace

MidiTakeWriter::~MidiTakeWriter()
{
    if (file_) std::fclose(file_);
}

// With "song.mid" as the first name, take 1 is "song.mid" and take 2 is "song 2.mid".
std::filesystem::path MidiTakeWriter::TakeName(const std::filesystem::path& first, int n)
{
    if (n <= 1) return first;
    std::filesystem::path name = first.parent_path() / first.stem();
    name += " ";
    name += std::to_string(n);
    name += first.extension();
    return name;
}

void MidiTakeWriter::Fail(std::u16string fault)
{
    // The first fault is kept, as later ones may only follow from it.
    if (!failed_) fault_ = std::move(fault);
    failed_ = true;
}

bool MidiTakeWriter::Create()
{
    for (int n = 1; n <= kMaxTakes; ++n) {
        const std::filesystem::path candidate = TakeName(path_, n);
        // "x": never over an earlier take, even one another instance is
        // just creating.
        std::FILE* f = std::fopen(candidate.c_str(), "wbx");
        if (f) {
            file_ = f;
            take_ = candidate;
            uint8_t header[kHeaderBytes];
            Headers(header, 0);
            if (!Put(header, sizeof header)) {
                Fail(u"Error writing file");
                return false;
            }
            return true;
        }
        // Only a name already in use is worth another number; other errors end the search. The
        // failure below also covers the case where all kMaxTakes names are taken.
        if (errno != EEXIST) break;
    }
    Fail(u"File open error : " + vn::win::Utf8ToUtf16(path_.string()));
    return false;
}

bool MidiTakeWriter::Put(const uint8_t* bytes, size_t n)
{
    return std::fwrite(bytes, 1, n, file_) == n;
}

bool MidiTakeWriter::Write(uint64_t ms, const uint8_t* bytes, int count)
{
    if (failed_) return false;
    // Skipping counts as success and comes before Create, so such messages alone make no file.
    // last_ms_ stays put, and their time goes into the next recorded delta.
    if (count < 2 || !bytes || bytes[0] < 0x80 || bytes[0] >= 0xF0) return true;  // not recorded
    if (!file_ && !Create()) return false;
    uint8_t status = bytes[0] & 0xF0;
    uint8_t d1 = bytes[1] & 0x7F;
    uint8_t d2 = count > 2 ? bytes[2] & 0x7F : 0;
    if (status == kNoteOn && d2 == 0) status = kNoteOff;
    // Time never runs backwards in the file: after an event at 100, events at 90 and 120 get
    // deltas 0 and 20.
    uint64_t delta = ms > last_ms_ ? ms - last_ms_ : 0;
    last_ms_ = std::max(ms, last_ms_);
    uint8_t event[smf::kMaxVlqBytes + 4];
    // A delta of kMaxVlq + 5 becomes one marker at kMaxVlq, then the message with delta 5.
    while (delta > smf::kMaxVlq) {
        const int n = smf::WriteVlq(smf::kMaxVlq, event);
        event[n] = smf::kMeta;
        event[n + 1] = kMetaMarker;
        event[n + 2] = 0;
        if (!Put(event, static_cast<size_t>(n + 3))) {
            Fail(u"Error writing file");
            return false;
        }
        track_bytes_ += static_cast<uint32_t>(n + 3);
        delta -= smf::kMaxVlq;
    }
    int n = smf::WriteVlq(static_cast<uint32_t>(delta), event);
    event[n++] = status;
    event[n++] = d1;
    // Program change and channel pressure have a single data byte; a second would be read as the
    // start of the next delta.
    if (smf::DataBytesOf(status) > 1) event[n++] = d2;
    if (!Put(event, static_cast<size_t>(n))) {
        Fail(u"Error writing file");
        return false;
    }
    track_bytes_ += static_cast<uint32_t>(n);
    return true;
}

bool MidiTakeWriter::Finish()
{
    // With no file made, finishing succeeds unless creating one had failed.
    if (!file_) return !failed_;
    static constexpr uint8_t kEndOfTrack[] = {0x00, smf::kMeta, smf::kMetaEndOfTrack, 0x00};
    bool ok = !failed_;
    if (ok) {
        ok = Put(kEndOfTrack, sizeof kEndOfTrack);
        if (ok) track_bytes_ += sizeof kEndOfTrack;
        uint8_t header[kHeaderBytes];
        Headers(header, track_bytes_);
        ok = ok && std::fseek(file_, 0, SEEK_SET) == 0 && Put(header, sizeof header);
        ok = std::fflush(file_) == 0 && ok;
    }
    // The file is closed even after an earlier failure, which is why the call stands before ok.
    ok = std::fclose(file_) == 0 && ok;
    // Keeps the destructor from closing the file a second time.
    file_ = nullptr;
    if (!ok) Fail(u"Error writing file");
    return ok;
}

#pragma once
// The file of one "MIDI Recorder" take: a format-0 Standard MIDI File with
// one track, SMPTE timing of 1 ms a tick (division 0xE728: 25 frames of 40
// ticks), every event with its own status byte, the channel bits cleared,
// and an End of Track event at the end. Created at the first message, under
// the recorder's file name or, when that file exists (an earlier take), the
// first free numbered name ("varnol 2.mid", "varnol 3.mid", ...).
// One thread at a time (the recorder's writer thread, then the GUI thread
// when the engine stops).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

class MidiTakeWriter {
public:
    static constexpr uint16_t kDivision = 0xE728;  // -25 frames a second, 40 ticks a frame
    static constexpr uint32_t kHeaderLength = 8;   // covers two zero bytes after the division
    static constexpr size_t kHeaderBytes = 24;     // both chunk headers
    static constexpr int kMaxTakes = 9999;

    // `path`: the resolved name of the first take.
    explicit MidiTakeWriter(std::filesystem::path path) : path_(std::move(path)) {}
    ~MidiTakeWriter();
    MidiTakeWriter(const MidiTakeWriter&) = delete;
    MidiTakeWriter& operator=(const MidiTakeWriter&) = delete;

    // One short message at `ms` milliseconds since the engine started
    // (never earlier than the last). Messages that do not begin with a
    // channel status byte are not written. False once writing failed.
    bool Write(uint64_t ms, const uint8_t* bytes, int count);
    // Ends the track, writes the chunk lengths and closes the file; nothing
    // when no message was written. False when anything failed.
    bool Finish();

    bool Failed() const noexcept { return failed_; }
    // The file of this take (empty until the first message).
    const std::filesystem::path& TakePath() const noexcept { return take_; }
    // What went wrong, for the user: "File open error : " and the path, or
    // "Error writing file".
    const std::u16string& Fault() const noexcept { return fault_; }

    // The name of take n (1: the file's own name).
    static std::filesystem::path TakeName(const std::filesystem::path& first, int n);

private:
    bool Create();
    bool Put(const uint8_t* bytes, size_t n);
    void Fail(std::u16string fault);

    std::filesystem::path path_;
    std::filesystem::path take_;
    std::FILE* file_ = nullptr;
    uint32_t track_bytes_ = 0;
    uint64_t last_ms_ = 0;
    bool failed_ = false;
    std::u16string fault_;
};

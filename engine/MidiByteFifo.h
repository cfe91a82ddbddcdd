#pragma once
#include <cstdint>
#include <vector>

// A ring of time-stamped MIDI messages, written and read on one thread (the
// plug-in's audio output module and the plug-in object). A record is int32
// time, int32 length and the bytes, padded to start the next record at a
// multiple of 4: 8 + 4 * (length / 4) + 4 bytes.
class MidiByteFifo {
public:
    // One record as Read hands it out: the data lies in up to two spans (the
    // second when the record wraps at the end of the ring).
    struct Record {
        uint32_t time = 0;
        int length = 0;
        const uint8_t* data1 = nullptr;
        int size1 = 0;
        const uint8_t* data2 = nullptr;
        int size2 = 0;
    };

    // Allocates the ring (size rounded up to a multiple of 4); empties it.
    // Not on the audio thread.
    void Init(int size);

    // Ring bytes one record of this length takes.
    static constexpr int RecordBytes(int length) noexcept { return 8 + 4 * (length / 4) + 4; }

    // Writes one record; a record that does not fit whole is refused (false)
    // and nothing is written. A negative length or missing bytes is refused.
    bool Write(uint32_t time, const uint8_t* bytes, int length) noexcept;

    // Time of the oldest record; 0 when empty.
    uint32_t PeekTime() const noexcept;

    // Reads the oldest record's header and points the record at its data.
    // Answers the padded data size, to be passed to Skip once the data has
    // been used; 0 (and an empty record) when the FIFO is empty.
    int Read(Record& record) noexcept;

    void Skip(int n) noexcept;

    bool IsEmpty() const noexcept { return read_ == write_; }
    int FreeSpace() const noexcept;
    int Size() const noexcept { return size_; }

private:
    uint32_t Word(int at) const noexcept;
    void PutWord(int at, uint32_t value) noexcept;

    std::vector<uint8_t> buffer_;
    int read_ = 0;
    int write_ = 0;
    int size_ = 0;
};

/*
 * Keeps records in a byte ring: Write appends header and data, Read consumes the header and lends
 * out the data in place, and Skip releases that data. Each Read that returns a record must be
 * followed by Skip with its result before the next Read or PeekTime, which would otherwise take
 * data bytes for a header.
 */
#include "engine/MidiByteFifo.h"

#include <cstring>

void MidiByteFifo::Init(int size)
{
    size = size < 0 ? 0 : (size + 3) / 4 * 4;
    buffer_.assign(static_cast<size_t>(size), 0);
    size_ = size;
    read_ = write_ = 0;
}

int MidiByteFifo::FreeSpace() const noexcept
{
    if (size_ == 0) return 0;
    // One byte stays unused so that a full ring never looks empty. With size 16, read 0 and write
    // 12, the remainder -13 becomes 3.
    int space = (read_ - write_ - 1) % size_;
    return space < 0 ? space + size_ : space;
}

uint32_t MidiByteFifo::Word(int at) const noexcept
{
    // Record starts and the ring size are multiples of 4, so a word never crosses the end.
    uint32_t v;
    std::memcpy(&v, buffer_.data() + at, 4);
    return v;
}

void MidiByteFifo::PutWord(int at, uint32_t value) noexcept
{
    std::memcpy(buffer_.data() + at, &value, 4);
}

bool MidiByteFifo::Write(uint32_t time, const uint8_t* bytes, int length) noexcept
{
    if (length < 0 || (length > 0 && !bytes) || size_ == 0) return false;
    // The whole padded record must fit, or it would overwrite unread data.
    if (length > size_ || FreeSpace() < RecordBytes(length)) return false;
    PutWord(write_, time);
    write_ = (write_ + 4) % size_;
    PutWord(write_, static_cast<uint32_t>(length));
    write_ = (write_ + 4) % size_;
    int at = write_;
    for (int i = 0; i < length; ++i) {
        buffer_[static_cast<size_t>(at)] = bytes[i];
        at = at + 1 == size_ ? 0 : at + 1;
    }
    // Steps over the padding as well: length 3 advances by 4, length 4 by 8.
    write_ = (write_ + RecordBytes(length) - 8) % size_;
    return true;
}

uint32_t MidiByteFifo::PeekTime() const noexcept
{
    return IsEmpty() ? 0 : Word(read_);
}

int MidiByteFifo::Read(Record& record) noexcept
{
    record = Record{};
    if (IsEmpty()) return 0;
    record.time = Word(read_);
    read_ = (read_ + 4) % size_;
    int32_t length = static_cast<int32_t>(Word(read_));
    read_ = (read_ + 4) % size_;
    if (length < 0 || length > size_) length = 0;  // cannot happen with records written by Write
    record.length = length;
    const int first = length < size_ - read_ ? length : size_ - read_;
    record.data1 = buffer_.data() + read_;
    record.size1 = first;
    if (length > first) {
        record.data2 = buffer_.data();
        record.size2 = length - first;
    }
    return RecordBytes(length) - 8;
}

void MidiByteFifo::Skip(int n) noexcept
{
    if (size_ == 0 || n <= 0) return;
    read_ = (read_ + n) % size_;
}

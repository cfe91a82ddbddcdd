/*
 * Manages a byte buffer and its length: copies go through Assign, while moves take over the other
 * object's buffer. Equals compares sizes before content, so two empty blobs match whatever their
 * pointers.
 */
#include "engine/PinTypes.h"

#include <cstring>

MpBlob::MpBlob(int32_t count, const void* bytes)
{
    Assign(count, bytes);
}

MpBlob::MpBlob(const MpBlob& other)
{
    Assign(other.size_, other.data_.get());
}

MpBlob::MpBlob(MpBlob&& other) noexcept : size_(other.size_), data_(std::move(other.data_))
{
    other.size_ = 0;
}

MpBlob& MpBlob::operator=(const MpBlob& other)
{
    if (this != &other) Assign(other.size_, other.data_.get());
    return *this;
}

MpBlob& MpBlob::operator=(MpBlob&& other) noexcept
{
    if (this != &other) {
        size_ = other.size_;
        data_ = std::move(other.data_);
        // The source no longer owns a buffer, so its size must drop to 0 with it.
        other.size_ = 0;
    }
    return *this;
}

void MpBlob::Assign(int32_t count, const void* bytes)
{
    if (count < 0) count = 0;
    // An equal size reuses the buffer, and memmove then tolerates overlapping bytes. With a
    // different size the old buffer is released before the copy, so bytes must not point into it.
    if (count != size_) {
        data_.reset();
        size_ = count;
        if (count > 0) data_.reset(new uint8_t[static_cast<size_t>(count)]);
    }
    if (count > 0) {
        if (bytes)
            std::memmove(data_.get(), bytes, static_cast<size_t>(count));
        else
            std::memset(data_.get(), 0, static_cast<size_t>(count));
    }
}

bool MpBlob::Equals(const void* bytes, int32_t count) const noexcept
{
    if (count < 0) count = 0;
    if (count != size_) return false;
    if (count == 0) return true;
    if (!bytes || !data_) return false;
    return std::memcmp(data_.get(), bytes, static_cast<size_t>(count)) == 0;
}

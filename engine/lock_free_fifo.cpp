/*
 * Copies bytes through a ring in at most two pieces, one up to the buffer's end and one from its
 * start. Pushed bytes stay invisible to the reader until Commit copies the private write index to
 * the published one; reading then advances the read index, which gives FreeSpace its room back.
 * Writers that respect FreeSpace leave one byte unused, so equal indices mean empty and not full.
 */
#include "engine/lock_free_fifo.h"

#include <algorithm>
#include <cstring>

lock_free_fifo::lock_free_fifo(int size)
    : size_(std::max(size, 2)), buffer_(new uint8_t[static_cast<size_t>(std::max(size, 2))])
{}

int lock_free_fifo::Advance(int index, int count) const noexcept
{
    // One subtraction is enough, because callers keep count at or below size_.
    index += count;
    return index >= size_ ? index - size_ : index;
}

int lock_free_fifo::FreeSpace() const noexcept
{
    // With size 10, read 3 and write 7 the difference -4 wraps to 6, and the unused byte leaves 5.
    // Equal indices give 9.
    int space = read_index_.load(std::memory_order_acquire) - write_index_.load(std::memory_order_relaxed);
    if (space <= 0) space += size_;
    return space - 1;
}

void lock_free_fifo::Push(int count, const void* bytes)
{
    if (count <= 0) return;
    count = std::min(count, size_);
    const auto* src = static_cast<const uint8_t*>(bytes);
    const int write = write_index_.load(std::memory_order_relaxed);
    const int first = std::min(count, size_ - write);
    std::memcpy(buffer_.get() + write, src, static_cast<size_t>(first));
    if (count > first) std::memcpy(buffer_.get(), src + first, static_cast<size_t>(count - first));
    // Relaxed is enough here: the release store in Commit is what makes the copied bytes visible.
    write_index_.store(Advance(write, count), std::memory_order_relaxed);
}

void lock_free_fifo::Pop(int count, void* out)
{
    if (count <= 0) return;
    count = std::min(count, size_);
    auto* dst = static_cast<uint8_t*>(out);
    const int read = read_index_.load(std::memory_order_relaxed);
    const int first = std::min(count, size_ - read);
    std::memcpy(dst, buffer_.get() + read, static_cast<size_t>(first));
    if (count > first) std::memcpy(dst + first, buffer_.get(), static_cast<size_t>(count - first));
    // Stored only after the copy, since the writer may overwrite this space once it sees the new
    // index.
    read_index_.store(Advance(read, count), std::memory_order_release);
}

void lock_free_fifo::Skip(int count) noexcept
{
    if (count <= 0) return;
    count = std::min(count, ReadableBytes());
    const int read = read_index_.load(std::memory_order_relaxed);
    read_index_.store(Advance(read, count), std::memory_order_release);
}

void lock_free_fifo::Commit()
{
    published_write_.store(write_index_.load(std::memory_order_relaxed), std::memory_order_release);
}

bool lock_free_fifo::IsEmpty() const
{
    return published_write_.load(std::memory_order_acquire) == read_index_.load(std::memory_order_relaxed);
}

int lock_free_fifo::ReadableBytes() const
{
    int n = published_write_.load(std::memory_order_acquire) - read_index_.load(std::memory_order_relaxed);
    return n < 0 ? n + size_ : n;
}

void lock_free_fifo::Reset()
{
    write_index_.store(0, std::memory_order_relaxed);
    published_write_.store(0, std::memory_order_relaxed);
    read_index_.store(0, std::memory_order_relaxed);
}

int lock_free_fifo::MoveTo(InterThreadQueBase& target, int wanted)
{
    const int published = published_write_.load(std::memory_order_acquire);
    const int read = read_index_.load(std::memory_order_relaxed);
    // A run that wraps is cut at the buffer's end, so moving all of it takes a second call.
    const int contiguous = published >= read ? published - read : size_ - read;
    const int n = std::min(wanted - target.ReadableBytes(), contiguous);
    if (n <= 0) return 0;
    target.Push(n, buffer_.get() + read);
    read_index_.store(Advance(read, n), std::memory_order_release);
    return n;
}

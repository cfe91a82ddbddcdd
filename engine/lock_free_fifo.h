#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/InterThreadQueBase.h"

// A byte ring for exactly one writer thread and one reader thread, without
// locks. The writer appends at a private index and publishes it with Commit;
// the reader reads up to the published index. The two published indices are
// the only words the threads share: each side stores its own with release
// order and loads the other's with acquire order, so data bytes are written
// before they are published and read before their space is handed back.
//
// Writer thread: Push, Commit, FreeSpace. Reader thread: Pop, Skip, MoveTo,
// ReadableBytes, IsEmpty. FreeSpace may also be read from any other thread,
// for display only: it is then a snapshot. Reset: only while both sides are
// quiet.
class lock_free_fifo : public InterThreadQueBase {
public:
    explicit lock_free_fifo(int size);

    int Size() const noexcept { return size_; }
    int Capacity() const noexcept { return size_ - 1; }
    int FreeSpace() const noexcept;

    // Does not check the free space; the caller does.
    void Push(int count, const void* bytes) override;
    // Does not check the readable count; the caller does.
    void Pop(int count, void* out) override;
    // Discards count readable bytes.
    void Skip(int count) noexcept;
    void Commit() override;
    bool IsEmpty() const override;
    int ReadableBytes() const override;
    void Reset() override;

    // Moves one contiguous piece (up to the published index or the end of the
    // buffer) into target, at most wanted - target.ReadableBytes() bytes.
    // Returns the number moved.
    int MoveTo(InterThreadQueBase& target, int wanted);

private:
    int Advance(int index, int count) const noexcept;

    const int size_;
    std::unique_ptr<uint8_t[]> buffer_;
    alignas(64) std::atomic<int> read_index_{0};       // written by the reader
    alignas(64) std::atomic<int> published_write_{0};  // written by the writer
    // Written by the writer only (relaxed); atomic because FreeSpace may be
    // read from another thread.
    alignas(64) std::atomic<int> write_index_{0};
};

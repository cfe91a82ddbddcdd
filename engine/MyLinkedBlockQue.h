#pragma once
#include <cstdint>

#include "engine/InterThreadQueBase.h"

class lock_free_fifo;

// An unbounded byte queue of 1024-byte blocks linked in a ring, used by one
// thread only (the writer's overflow queue, the reader's side queue). Blocks
// are allocated only when the ring of blocks is full and are then reused; the
// ring never shrinks while the queue lives. A Push that cannot get memory
// throws and leaves the queue unchanged.
class MyLinkedBlockQue : public InterThreadQueBase {
public:
    static constexpr int kBlockBytes = 1024;

    MyLinkedBlockQue();
    ~MyLinkedBlockQue() override;

    void Push(int count, const void* bytes) override;
    // Pops at most the readable bytes; the rest of out is left alone.
    void Pop(int count, void* out) override;
    void Commit() override {}
    bool IsEmpty() const override { return readable_ == 0; }
    int ReadableBytes() const override { return readable_; }
    void Reset() override;

    // Moves bytes into the ring until its free space (taken once at the start)
    // is used up or this queue is empty; the ring's writer thread only.
    // Returns the number moved. The ring is not committed.
    int MoveToFifo(lock_free_fifo& fifo);

    // Discards up to count readable bytes.
    void Skip(int count) noexcept;

private:
    struct Block {
        Block* next;
        uint8_t data[kBlockBytes];
    };

    Block* read_block_;
    Block* write_block_;
    int read_offset_ = 0;
    int write_offset_ = 0;
    int readable_ = 0;
    int block_count_ = 0;
};

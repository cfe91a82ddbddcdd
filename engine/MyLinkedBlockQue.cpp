/*
 * Queues bytes in a circular list of fixed-size blocks that grows when a Push needs more room and
 * gives its blocks back only in the destructor. Push fills at the write position, Pop and
 * MoveToFifo drain at the read position, and drained blocks are reused as the ring comes round.
 */
#include "engine/MyLinkedBlockQue.h"

#include <algorithm>
#include <cstring>

#include "engine/lock_free_fifo.h"

MyLinkedBlockQue::MyLinkedBlockQue()
{
    Block* first = new Block;
    Block* second = new Block;
    first->next = second;
    second->next = first;
    block_count_ = 2;
    read_block_ = write_block_ = first;
}

MyLinkedBlockQue::~MyLinkedBlockQue()
{
    Block* start = read_block_;
    Block* b = start->next;
    while (b != start) {
        // The link is read before its block is deleted; start goes last because the loop ends on
        // reaching it.
        Block* following = b->next;
        delete b;
        b = following;
    }
    delete start;
}

void MyLinkedBlockQue::Push(int count, const void* bytes)
{
    if (count <= 0) return;
    // Blocks are added before any byte is copied, so a failed allocation
    // leaves the queue as it was.
    const int spanned = (read_offset_ + readable_ + (kBlockBytes - write_offset_)) / kBlockBytes;
    // Room is the rest of the write block plus the blocks outside the read-to-write span. If
    // blocks held 1000 bytes, read offset 900, 300 readable bytes and write offset 200 would span
    // (900 + 300 + 800) / 1000 = 2 blocks.
    const long long available =
        (kBlockBytes - write_offset_) + static_cast<long long>(block_count_ - spanned) * kBlockBytes;
    if (count > available) {
        const long long missing = count - available;
        const int add = static_cast<int>((missing + kBlockBytes - 1) / kBlockBytes);
        Block* chain = nullptr;
        Block* chain_tail = nullptr;
        try {
            for (int i = 0; i < add; ++i) {
                Block* b = new Block;
                b->next = chain;
                chain = b;
                // Blocks are prepended, so the first one made ends up as the tail.
                if (!chain_tail) chain_tail = b;
            }
        } catch (...) {
            while (chain) {
                Block* following = chain->next;
                delete chain;
                chain = following;
            }
            throw;
        }
        // Splicing directly after the write block keeps the new space ahead of the writer and
        // leaves the unread blocks in order.
        chain_tail->next = write_block_->next;
        write_block_->next = chain;
        block_count_ += add;
    }

    const auto* src = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        // The move to the next block waits until there is a byte to store; the room check above
        // ensures that block holds no unread data.
        if (write_offset_ == kBlockBytes) {
            write_offset_ = 0;
            write_block_ = write_block_->next;
        }
        const int n = std::min(count, kBlockBytes - write_offset_);
        std::memcpy(write_block_->data + write_offset_, src, static_cast<size_t>(n));
        write_offset_ += n;
        src += n;
        count -= n;
        readable_ += n;
    }
}

void MyLinkedBlockQue::Pop(int count, void* out)
{
    auto* dst = static_cast<uint8_t*>(out);
    count = std::min(count, readable_);
    while (count > 0) {
        if (read_offset_ == kBlockBytes) {
            read_offset_ = 0;
            read_block_ = read_block_->next;
        }
        // The writer never laps into the read block, so sharing a block means the unread bytes end
        // at write_offset_; otherwise they run to the block's end.
        const int in_block = (read_block_ == write_block_ ? write_offset_ : kBlockBytes) - read_offset_;
        const int n = std::min(count, in_block);
        if (dst) {
            std::memcpy(dst, read_block_->data + read_offset_, static_cast<size_t>(n));
            dst += n;
        }
        read_offset_ += n;
        count -= n;
        readable_ -= n;
    }
}

void MyLinkedBlockQue::Skip(int count) noexcept
{
    Pop(count, nullptr);
}

void MyLinkedBlockQue::Reset()
{
    // Both sides restart in the same block, and the blocks stay allocated for reuse.
    read_block_ = write_block_;
    read_offset_ = write_offset_ = 0;
    readable_ = 0;
}

int MyLinkedBlockQue::MoveToFifo(lock_free_fifo& fifo)
{
    // Free space is sampled once and counted down locally, so room that appears during the loop
    // waits for the next call.
    int space = fifo.FreeSpace();
    int moved = 0;
    while (space > 0 && readable_ > 0) {
        if (read_offset_ == kBlockBytes) {
            read_offset_ = 0;
            read_block_ = read_block_->next;
        }
        const int in_block = (read_block_ == write_block_ ? write_offset_ : kBlockBytes) - read_offset_;
        const int n = std::min(space, in_block);
        fifo.Push(n, read_block_->data + read_offset_);
        read_offset_ += n;
        readable_ -= n;
        space -= n;
        moved += n;
    }
    return moved;
}

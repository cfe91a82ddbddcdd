/*
 * Carves one block of memory for events and one for each data size class into cells at
 * construction, then hands them out from free lists used as stacks: the cell given back last is
 * taken next. Cells are raw memory, so constructing and destroying the event in one is the
 * caller's work.
 */
#include "engine/EventPool.h"

#include <algorithm>

#include "engine/VarnolaEvent.h"

namespace {
constexpr std::size_t kCellSize =
    (sizeof(VarnolaEvent) + alignof(VarnolaEvent) - 1) / alignof(VarnolaEvent) * alignof(VarnolaEvent);
}  // namespace

// The cells lie in a plain new[] byte array, which promises no stricter alignment than this.
static_assert(alignof(VarnolaEvent) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

EventPool::EventPool() : event_storage_(std::make_unique<std::byte[]>(kCellSize * kEventCapacity))
{
    free_events_.reserve(kEventCapacity);
    // Pushed from last to first, so that the first take gets the lowest address.
    for (int i = kEventCapacity - 1; i >= 0; --i) free_events_.push_back(event_storage_.get() + kCellSize * i);
    for (size_t c = 0; c < data_.size(); ++c) {
        DataClass& d = data_[c];
        d.size = kDataSizes[c];
        const int count = kDataCounts[c];
        d.storage = std::make_unique<uint8_t[]>(static_cast<size_t>(d.size) * static_cast<size_t>(count));
        d.free.reserve(static_cast<size_t>(count));
        for (int i = count - 1; i >= 0; --i) d.free.push_back(d.storage.get() + static_cast<size_t>(d.size) * i);
    }
}

EventPool::~EventPool() = default;

void* EventPool::TakeEventCell() noexcept
{
    if (free_events_.empty()) {
        Refuse();
        return nullptr;
    }
    void* cell = free_events_.back();
    free_events_.pop_back();
    return cell;
}

void EventPool::GiveEventCell(void* cell) noexcept
{
    // Capacity was reserved for every cell: this never allocates.
    if (cell && free_events_.size() < free_events_.capacity()) free_events_.push_back(cell);
}

uint8_t* EventPool::TakeData(int n) noexcept
{
    for (DataClass& d : data_) {
        // Classes run from small to large: a request for 100 bytes passes over 32 and takes a 128
        // block, or a 512 one when no 128 is free.
        if (n > d.size) continue;
        if (d.free.empty()) continue;  // a larger class may still serve
        uint8_t* block = d.free.back();
        d.free.pop_back();
        return block;
    }
    Refuse();
    return nullptr;
}

int EventPool::ClassOf(const uint8_t* block) const noexcept
{
    for (size_t c = 0; c < data_.size(); ++c) {
        const DataClass& d = data_[c];
        const uint8_t* begin = d.storage.get();
        const uint8_t* end = begin + static_cast<size_t>(d.size) * static_cast<size_t>(kDataCounts[c]);
        // The remainder test accepts block starts only: a pointer 16 bytes into a 32-byte block
        // belongs to no class.
        if (block >= begin && block < end && (block - begin) % d.size == 0) return static_cast<int>(c);
    }
    return -1;
}

bool EventPool::OwnsData(const uint8_t* block) const noexcept
{
    return block && ClassOf(block) >= 0;
}

void EventPool::GiveData(uint8_t* block) noexcept
{
    const int c = block ? ClassOf(block) : -1;
    if (c < 0) return;
    DataClass& d = data_[static_cast<size_t>(c)];
    if (d.free.size() < d.free.capacity()) d.free.push_back(block);
}

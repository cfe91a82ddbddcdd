#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct VarnolaEvent;

// The engine's timed events and the data blocks of events that carry more
// than four bytes, made while the engine is stopped. The audio thread takes
// and gives back cells without reaching the heap; when a kind of cell runs
// out the request is refused (null) and counted, never grown there.
//
// Threads: one audio master owns it. Take and Give run on that master's audio
// thread while it runs and on the GUI thread while it is built; never on both
// at once. RefusedCount: any thread.
class EventPool {
public:
    // Events held; data blocks of each size class.
    static constexpr int kEventCapacity = 16384;
    static constexpr std::array<int, 5> kDataSizes = {32, 128, 512, 2048, 8192};
    static constexpr std::array<int, 5> kDataCounts = {2048, 512, 128, 32, 8};

    EventPool();
    ~EventPool();
    EventPool(const EventPool&) = delete;
    EventPool& operator=(const EventPool&) = delete;

    // A cell for one event; null when every cell is in use.
    void* TakeEventCell() noexcept;
    void GiveEventCell(void* cell) noexcept;

    // A block of at least n bytes; null when none is free (or n is larger
    // than the largest class).
    uint8_t* TakeData(int n) noexcept;
    // Gives back a block that TakeData gave; other pointers are ignored.
    void GiveData(uint8_t* block) noexcept;
    bool OwnsData(const uint8_t* block) const noexcept;

    // Requests refused since the pool was made.
    uint32_t RefusedCount() const noexcept { return refused_.load(std::memory_order_relaxed); }
    int FreeEventCells() const noexcept { return static_cast<int>(free_events_.size()); }

private:
    struct DataClass {
        int size = 0;
        std::unique_ptr<uint8_t[]> storage;
        std::vector<uint8_t*> free;  // reserved to the class's count: never grows
    };

    void Refuse() noexcept { refused_.fetch_add(1, std::memory_order_relaxed); }
    int ClassOf(const uint8_t* block) const noexcept;

    std::unique_ptr<std::byte[]> event_storage_;
    std::vector<void*> free_events_;  // reserved to the capacity: never grows
    std::array<DataClass, kDataSizes.size()> data_;
    std::atomic<uint32_t> refused_{0};
};

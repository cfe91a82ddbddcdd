#include "engine/VarnolaEvent.h"

#include <cstring>
#include <new>

namespace {

// Per-thread free list of event cells. Events are made and consumed on the
// audio thread (and on the GUI thread while the engine is built, never at the
// same time), so a cell freed on one thread simply joins that thread's list.
// The list lives in trivially destructible thread_locals; a reaper object frees
// it at thread exit and marks the pool closed, after which cells go straight
// back to the heap.
struct FreeCell {
    FreeCell* next;
};

constexpr int kMaxFreeCells = 8192;

thread_local FreeCell* t_free_cells = nullptr;
thread_local int t_free_count = 0;
thread_local bool t_pool_closed = false;

struct PoolReaper {
    ~PoolReaper()
    {
        t_pool_closed = true;
        while (t_free_cells) {
            FreeCell* cell = t_free_cells;
            t_free_cells = cell->next;
            ::operator delete(cell);
        }
        t_free_count = 0;
    }
};

thread_local PoolReaper t_reaper;

// Recycling would hide use-after-free from the address sanitizer.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUsePool = false;
#else
constexpr bool kUsePool = true;
#endif

} // namespace

void* VarnolaEvent::operator new(std::size_t size)
{
    if (kUsePool && size == sizeof(VarnolaEvent) && t_free_cells) {
        FreeCell* cell = t_free_cells;
        t_free_cells = cell->next;
        --t_free_count;
        return cell;
    }
    return ::operator new(size);
}

void VarnolaEvent::operator delete(void* p, std::size_t size) noexcept
{
    if (!p)
        return;
    if (kUsePool && size == sizeof(VarnolaEvent) && !t_pool_closed && t_free_count < kMaxFreeCells) {
        (void)&t_reaper;  // makes sure this thread's list is freed at its exit
        auto* cell = static_cast<FreeCell*>(p);
        cell->next = t_free_cells;
        t_free_cells = cell;
        ++t_free_count;
        return;
    }
    ::operator delete(p);
}

void VarnolaEvent::CopyFrom(const VarnolaEvent& other)
{
    if (this == &other)
        return;
    uint8_t* copy = nullptr;
    if (other.extra && other.parm2 > 0) {
        copy = new uint8_t[static_cast<std::size_t>(other.parm2)];
        std::memcpy(copy, other.extra, static_cast<std::size_t>(other.parm2));
    }
    delete[] extra;
    time_stamp = other.time_stamp;
    event_type = other.event_type;
    parm1 = other.parm1;
    parm2 = other.parm2;
    parm3 = other.parm3;
    parm4 = other.parm4;
    extra = copy;
    next = nullptr;
}

uint8_t* VarnolaEvent::AllocateExtra(int n)
{
    delete[] extra;
    extra = n > 0 ? new uint8_t[static_cast<std::size_t>(n)] : nullptr;
    return extra;
}

const uint8_t* VarnolaEvent::Data() const noexcept
{
    if (extra)
        return extra;
    if (parm2 > 0 && parm2 <= kEventInlineBytes)
        return reinterpret_cast<const uint8_t*>(&parm3);
    return nullptr;
}

void VarnolaEvent::SetInlineData(const void* bytes, int count) noexcept
{
    if (count < 0)
        count = 0;
    if (count > kEventInlineBytes)
        count = kEventInlineBytes;
    parm3 = 0;
    if (count > 0)
        std::memcpy(&parm3, bytes, static_cast<std::size_t>(count));
    parm2 = count;
}

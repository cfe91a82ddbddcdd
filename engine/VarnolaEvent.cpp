/*
 * Creates, copies and releases engine events whose cell and data come from a pool or from the
 * heap. The pool pointer set by Make decides the way back in Release and FreeExtra. Data of up to
 * 4 bytes can sit in parm3, larger data in extra, and Data finds either.
 */
#include "engine/VarnolaEvent.h"

#include <cstring>
#include <new>

#include "engine/EventPool.h"

VarnolaEvent* VarnolaEvent::Make(EventPool* pool, uint32_t time, int32_t type, int32_t p1, int32_t p2,
                                 intptr_t p3) noexcept
{
    if (!pool) return new (std::nothrow) VarnolaEvent(time, type, p1, p2, p3);
    void* cell = pool->TakeEventCell();
    if (!cell) return nullptr;
    auto* e = new (cell) VarnolaEvent(time, type, p1, p2, p3);
    e->pool = pool;
    return e;
}

void VarnolaEvent::Release(VarnolaEvent* event) noexcept
{
    if (!event) return;
    EventPool* pool = event->pool;
    if (!pool) {
        delete event;
        return;
    }
    // The destructor still needs the pool to return the extra block, so the cell goes back only
    // afterwards.
    event->~VarnolaEvent();
    pool->GiveEventCell(event);
}

void VarnolaEvent::FreeExtra() noexcept
{
    if (!extra) return;
    // Even a pooled event may carry a heap block, so the block's own origin is checked.
    if (pool && pool->OwnsData(extra))
        pool->GiveData(extra);
    else
        delete[] extra;
    extra = nullptr;
}

bool VarnolaEvent::CopyFrom(const VarnolaEvent& other) noexcept
{
    // Copying onto itself would free the block before reading it.
    if (this == &other) return true;
    FreeExtra();
    time_stamp = other.time_stamp;
    event_type = other.event_type;
    parm1 = other.parm1;
    parm2 = other.parm2;
    parm3 = other.parm3;
    parm4 = other.parm4;
    next = nullptr;
    if (!other.extra || other.parm2 <= 0) return true;
    uint8_t* copy = AllocateExtra(other.parm2);
    if (!copy) {
        // A zero count makes Data answer null instead of taking parm3 for inline bytes.
        parm2 = 0;
        return false;
    }
    std::memcpy(copy, other.extra, static_cast<std::size_t>(other.parm2));
    return true;
}

uint8_t* VarnolaEvent::AllocateExtra(int n) noexcept
{
    FreeExtra();
    if (n <= 0) return nullptr;
    extra = pool ? pool->TakeData(n) : new (std::nothrow) uint8_t[static_cast<std::size_t>(n)];
    return extra;
}

const uint8_t* VarnolaEvent::Data() const noexcept
{
    if (extra) return extra;
    if (parm2 > 0 && parm2 <= kEventInlineBytes) return reinterpret_cast<const uint8_t*>(&parm3);
    return nullptr;
}

void VarnolaEvent::SetInlineData(const void* bytes, int count) noexcept
{
    if (count < 0) count = 0;
    if (count > kEventInlineBytes) count = kEventInlineBytes;
    parm3 = 0;
    if (count > 0) std::memcpy(&parm3, bytes, static_cast<std::size_t>(count));
    parm2 = count;
}

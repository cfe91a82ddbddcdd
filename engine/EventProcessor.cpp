/*
 * Holds an object's pending events in a doubly linked list from head_, the earliest, to tail_, the
 * latest. AddEvent files an event in its place and wakes the object; RemoveHead and Take hand one
 * back, and the caller then owns it. head_, tail_ and count_ change only in LinkAfter and Unlink,
 * which keeps them in step.
 */
#include "engine/EventProcessor.h"

#include "engine/AudioMasterBase.h"
#include "engine/SampleClock.h"

EventProcessor::~EventProcessor()
{
    ClearEvents();
}

void EventProcessor::Wake() noexcept
{
    // Without a master there is no run list to join; idle stays set, so a later call can still
    // wake the object.
    if (!idle || !audio_master) return;
    audio_master->InsertInRunList(this);
    idle = 0;
}

void EventProcessor::WakeFor(uint32_t time) noexcept
{
    if (!idle || !audio_master) return;
    audio_master->InsertInRunListFrom(this, time);
    idle = 0;
}

VarnolaEvent* EventProcessor::NewEvent(uint32_t time, int32_t type, int32_t p1, int32_t p2, intptr_t p3) noexcept
{
    return VarnolaEvent::Make(audio_master ? audio_master->GetEventPool() : nullptr, time, type, p1, p2, p3);
}

void EventProcessor::AddEvent(VarnolaEvent* event) noexcept
{
    if (!event) return;
    // A suspended object is left asleep and the event simply waits in its list.
    if (idle && (flags & UGF_SUSPENDED) == 0) WakeFor(event->time_stamp);

    event->list.prev = event->list.next = nullptr;
    const uint32_t t = event->time_stamp;

    // Nearly every event is due at or after all queued ones: one comparison.
    VarnolaEvent* at = tail_;
    while (at && ClockBefore(t, at->time_stamp)) at = at->list.prev;
    // Nothing queued is due at or before t, so the event becomes the new head.
    if (!at) {
        LinkAfter(event, nullptr);
        return;
    }
    if (!event->IsPinEvent()) {
        LinkAfter(event, at);
        return;
    }

    // Pin events go before every other event of their instant, sorted by pin.
    const int32_t pin = event->parm1;
    // Walks back through the events at t only. With pin 0, pin 2 and a non-pin event queued there,
    // a new pin 1 passes the last two and lands after pin 0; a new pin 2 destroys the old one and
    // takes its place.
    while (at && !ClockBefore(at->time_stamp, t)) {
        if (at->IsPinEvent() && at->parm1 <= pin) {
            if (at->parm1 == pin) {
                VarnolaEvent* before = at->list.prev;
                Unlink(at);
                Destroy(at);
                at = before;
            }
            break;
        }
        at = at->list.prev;
    }
    LinkAfter(event, at);
}

bool EventProcessor::NoEventWithin(int samples) const noexcept
{
    // A head event 64 samples away leaves a run of 64 whole, since the run ends just before it; at
    // 63 it would split the run.
    return !head_ || ClockDistance(head_->time_stamp, sample_clock) >= samples;
}

void EventProcessor::SetClock(uint32_t time) noexcept
{
    // Time order lets the walk stop at the first event that is not late. Links are untouched, so
    // redated events keep their sequence.
    for (VarnolaEvent* e = head_; e && ClockBefore(e->time_stamp, time); e = e->list.next) e->time_stamp = time;
    sample_clock = time;
}

uint32_t EventProcessor::StaleLimit() const noexcept
{
    return audio_master ? audio_master->SubBlockStart() : sample_clock;
}

template <class Match>
void EventProcessor::DropStale(Match matches) noexcept
{
    const uint32_t limit = StaleLimit();
    // Searching from the tail makes the first hit the newest due match. With matches at 10, 20 and
    // 90 and a limit of 64, 90 is passed over and kept, 20 is kept as the newest due, and 10 is
    // destroyed.
    VarnolaEvent* e = tail_;
    while (e && !(matches(e) && ClockAtOrBefore(e->time_stamp, limit))) e = e->list.prev;
    if (!e) return;
    // Whatever lies before the kept event is due no later than it, so the limit need not be tested
    // again.
    for (e = e->list.prev; e;) {
        VarnolaEvent* before = e->list.prev;
        if (matches(e)) {
            Unlink(e);
            Destroy(e);
        }
        e = before;
    }
}

void EventProcessor::DropStaleEvents(int type) noexcept
{
    DropStale([type](const VarnolaEvent* e) { return e->event_type == type; });
}

void EventProcessor::DropStalePinEvents(int pin_index) noexcept
{
    DropStale([pin_index](const VarnolaEvent* e) { return e->IsPinEvent() && e->parm1 == pin_index; });
}

void EventProcessor::DropEvents(int type, intptr_t parm3) noexcept
{
    for (VarnolaEvent* e = head_; e;) {
        // Read first, because Unlink clears the event's links and Destroy releases it.
        VarnolaEvent* following = e->list.next;
        if (e->event_type == type && e->parm3 == parm3) {
            Unlink(e);
            Destroy(e);
        }
        e = following;
    }
}

void EventProcessor::ClearEvents() noexcept
{
    while (VarnolaEvent* e = RemoveHead()) Destroy(e);
}

VarnolaEvent* EventProcessor::RemoveHead() noexcept
{
    VarnolaEvent* e = head_;
    if (e) Unlink(e);
    return e;
}

VarnolaEvent* EventProcessor::Take(VarnolaEvent* event) noexcept
{
    if (event) Unlink(event);
    return event;
}

void EventProcessor::LinkAfter(VarnolaEvent* event, VarnolaEvent* after) noexcept
{
    VarnolaEvent* following = after ? after->list.next : head_;
    event->list.prev = after;
    event->list.next = following;
    if (after)
        after->list.next = event;
    else
        head_ = event;
    if (following)
        following->list.prev = event;
    else
        tail_ = event;
    ++count_;
}

// The event must be queued in this list: nothing here checks it, and a foreign one would put
// count_ out of step.
void EventProcessor::Unlink(VarnolaEvent* event) noexcept
{
    VarnolaEvent* before = event->list.prev;
    VarnolaEvent* following = event->list.next;
    if (before)
        before->list.next = following;
    else
        head_ = following;
    if (following)
        following->list.prev = before;
    else
        tail_ = before;
    event->list.prev = event->list.next = nullptr;
    --count_;
}

void EventProcessor::Destroy(VarnolaEvent* event) noexcept
{
    VarnolaEvent::Release(event);
}

#pragma once
#include <cstdint>

#include "engine/VarnolaEvent.h"
#include "engine/dsp_msg_target.h"

class AudioMasterBase;

// Flag bit of the module flag word used by the event list itself.
inline constexpr uint32_t UGF_SUSPENDED = 0x80;

// A schedulable object of the engine: keeps its pending timed events ordered by
// sample time and takes part in the audio master's run list.
//
// Threads: everything runs on the audio thread, or on the GUI thread while the
// engine is built and not running; never on both at once.
class EventProcessor : public dsp_msg_target {
public:
    // Runs several objects of one kind over the same samples at once, as
    // each one's own process routine would one after the other: `members`
    // are `count` objects whose group routine this is, each due to process
    // `samples` samples from its clock at sub-block buffer offset `offset`,
    // with no event due among them. It leaves the clocks to its caller.
    // Audio thread.
    using GroupProcessFunc = void (*)(EventProcessor* const* members, int count, int offset, int samples) noexcept;

    explicit EventProcessor(AudioMasterBase* master = nullptr) noexcept : audio_master(master) {}
    ~EventProcessor() override;

    // A new event from the audio master's pool (the heap without a master);
    // null when the pool is full, which AddEvent ignores.
    VarnolaEvent* NewEvent(uint32_t time, int32_t type, int32_t p1 = 0, int32_t p2 = 0, intptr_t p3 = 0) noexcept;

    // Joins the run list when idle; otherwise nothing.
    virtual void Wake() noexcept;
    // Wakes an idle object for an event at `time`: it slept with constant
    // outputs, so it need not run the part of the current pass before it.
    void WakeFor(uint32_t time) noexcept;
    // Runs the object for count samples at the given sub-block buffer offset.
    virtual void Process(int /*buffer_offset*/, int /*sample_count*/) noexcept {}
    virtual void HandleUiNotify(int /*code*/, int /*value*/) noexcept {}
    virtual void HandleEvent(VarnolaEvent* /*event*/) noexcept {}

    // Takes ownership of the event (and its extra block) and inserts it in time
    // order: at one time stamp, pin events (types 100..102) come first in
    // ascending pin order with at most one per pin (the latest replaces an
    // older one); other events keep their posting order. Wakes an idle object
    // that is not suspended first. A null event is ignored.
    void AddEvent(VarnolaEvent* event) noexcept;

    // Redates every queued event earlier than time to time, then sets the clock.
    void SetClock(uint32_t time) noexcept;

    // Of the events of this type due at or before the current sub-block start,
    // keeps the newest and destroys the older ones.
    void DropStaleEvents(int type) noexcept;

    // The same for the pin events (types 100..102) of one pin.
    void DropStalePinEvents(int pin_index) noexcept;

    // Destroys every queued event of this type whose parm3 is `parm3` (a
    // scheduled call that is no longer wanted).
    void DropEvents(int type, intptr_t parm3) noexcept;

    // Destroys every queued event.
    void ClearEvents() noexcept;

    VarnolaEvent* HeadEvent() const noexcept { return head_; }
    VarnolaEvent* TailEvent() const noexcept { return tail_; }
    // Unlinks the head event and gives it to the caller (null when empty).
    VarnolaEvent* RemoveHead() noexcept;
    // Unlinks a queued event of this list and gives it to the caller (for a
    // module that takes some events out before they are due).
    VarnolaEvent* Take(VarnolaEvent* event) noexcept;
    bool HasEvents() const noexcept { return head_ != nullptr; }
    int EventCount() const noexcept { return count_; }
    // Whether no event is due in the next `samples` samples, so that they
    // are one run of the process routine.
    bool NoEventWithin(int samples) const noexcept;

    uint32_t flags = 0;                  // module flag word
    uint8_t idle = 0;                    // 1 while out of the run list because it sleeps
    EventProcessor* run_prev = nullptr;  // run list links, owned by the audio master
    EventProcessor* run_next = nullptr;
    uint32_t sample_clock = 0;      // absolute time processed up to
    AudioMasterBase* audio_master;  // not owned; null until the module is built
    int32_t sort_order = -1;
    // The routine that processes this object together with others of its
    // kind for its present process routine; null when it runs alone. Objects
    // of one sort order never feed each other, so the audio master may run
    // those that share it side by side.
    GroupProcessFunc group_process = nullptr;

private:
    void LinkAfter(VarnolaEvent* event, VarnolaEvent* after) noexcept;  // after null: at the head
    void Unlink(VarnolaEvent* event) noexcept;
    void Destroy(VarnolaEvent* event) noexcept;
    uint32_t StaleLimit() const noexcept;
    // Keeps the newest matching event due by the stale limit; destroys the
    // older matching ones.
    template <class Match>
    void DropStale(Match matches) noexcept;

    VarnolaEvent* head_ = nullptr;
    VarnolaEvent* tail_ = nullptr;
    int count_ = 0;
};

#pragma once
#include <cstddef>
#include <cstdint>

// Event types of the engine's timed events. Numbers not listed are free for
// module plug-ins, whose events are stored and delivered like any other.
enum VarnolaEventType : int32_t {
    UET_SUSPEND = 1,                  // parm3 = Voice*
    UET_IO_FUNC = 4,                  // reserved, never posted
    UET_UI_NOTIFY = 5,                // parm1 = code, parm2 = value
    UET_PROG_CHANGE = 6,              // parm1 = program number
    UET_NOTE_ON = 7,                  // parm1 = pitch (1/16384 semitone), parm2 = key, parm3 = velocity
    UET_NOTE_OFF = 8,                 // parm2 = key
    UET_PITCH_BEND = 10,              // parm1 = 14-bit bend - 8192
    UET_AFTERTOUCH = 11,              // parm1 = pressure, parm2 = key for key pressure
    UET_DRUM_TRIGGER = 14,            // parm1 = drum index, parm2 = level
    UET_VST_CONTROLLER = 15,          // parm1 = controller, parm2 = value
    UET_DEFERRED_ACTION = 19,         // private to the receiving class
    UET_RUN_FUNCTION = 21,            // parm3 = function taking the module
    UET_SERVICE_QUEUES = 22,          // private to the plug-in's audio output module
    UET_DEACTIVATE_VOICE = 23,        // parm3 = Voice*
    UET_NOTE_RETUNE = 24,             // parm1 = new pitch, parm2 = key
    UET_EVENT_SETPIN = 100,           // parm1 = pin, parm2 = byte count, data inline or in extra
    UET_EVENT_STREAMING_START = 101,  // parm1 = pin
    UET_EVENT_STREAMING_STOP = 102,   // parm1 = pin
    UET_EVENT_MIDI = 103,             // parm1 = pin, parm2 = byte count, data inline or in extra
    UET_OPEN_MARKER = 104,            // time 0; only makes the processing loop pass time 0
};

struct VarnolaEvent;
class EventPool;

// Bytes of pin or MIDI data that travel inline in parm3.
inline constexpr int kEventInlineBytes = 4;

// Links of an event inside an EventProcessor's list. Not part of the record
// seen by module plug-ins; a copy of an event is never linked.
struct EventListLink {
    VarnolaEvent* prev = nullptr;
    VarnolaEvent* next = nullptr;
    EventListLink() = default;
    EventListLink(const EventListLink&) noexcept {}
    EventListLink& operator=(const EventListLink&) noexcept { return *this; }
};

// One timed engine event. The leading fields are the record handed to module
// plug-ins (LP64 layout: pointer-carrying fields are pointer-sized).
//
// Ownership: the poster makes the event with Make (and its extra block with
// AllocateExtra) and gives it to EventProcessor::AddEvent, which owns both from
// then on; Release gives both back. An event made from a pool takes its data
// from the same pool, so the audio thread never reaches the heap; one made
// without a pool (tests, the GUI side) lives on the heap, and one made with
// plain new is released like it.
struct VarnolaEvent {
    uint32_t time_stamp = 0;  // absolute sample clock at which the event is due
    int32_t event_type = 0;
    int32_t parm1 = 0;
    int32_t parm2 = 0;
    intptr_t parm3 = 0;            // integer, up to 4 inline data bytes, or a pointer
    int32_t parm4 = 0;             // always 0
    uint8_t* extra = nullptr;      // owned data block of more than 4 bytes, else null
    VarnolaEvent* next = nullptr;  // always null inside the engine's lists

    EventListLink list;         // used only by EventProcessor
    EventPool* pool = nullptr;  // where the cell and its data come from; null: the heap

    VarnolaEvent() = default;
    VarnolaEvent(uint32_t time, int32_t type, int32_t p1 = 0, int32_t p2 = 0, intptr_t p3 = 0) noexcept
        : time_stamp(time), event_type(type), parm1(p1), parm2(p2), parm3(p3)
    {}
    ~VarnolaEvent() { FreeExtra(); }

    // A new event from the pool, or from the heap when pool is null; null
    // when the pool is full.
    static VarnolaEvent* Make(EventPool* pool, uint32_t time, int32_t type, int32_t p1 = 0, int32_t p2 = 0,
                              intptr_t p3 = 0) noexcept;
    // Destroys the event and gives its cell and data back (null: nothing).
    static void Release(VarnolaEvent* event) noexcept;

    // Copying shares no block; use CopyFrom.
    VarnolaEvent(const VarnolaEvent&) = delete;
    VarnolaEvent& operator=(const VarnolaEvent&) = delete;

    // Copies every field; next becomes null; an extra block of parm2 bytes is
    // duplicated into this event's own storage (the old block of this event is
    // freed first). False, with no data, when no block is free.
    bool CopyFrom(const VarnolaEvent& other) noexcept;

    // Replaces the extra block by a new one of n bytes (n > 0) and returns it;
    // null when none is free.
    uint8_t* AllocateExtra(int n) noexcept;

    bool IsPinEvent() const noexcept { return IsPinEventType(event_type); }
    static constexpr bool IsPinEventType(int32_t type) noexcept
    {
        return type >= UET_EVENT_SETPIN && type <= UET_EVENT_STREAMING_STOP;
    }

    // The data bytes of a pin or MIDI event: inline in parm3 when parm2 <= 4,
    // else the extra block. Null when the event carries no data.
    const uint8_t* Data() const noexcept;

    // Stores up to 4 bytes inline in parm3 (zero-filled) and sets parm2.
    void SetInlineData(const void* bytes, int count) noexcept;

private:
    void FreeExtra() noexcept;
};

// The record module plug-ins see, in its LP64 form (32 bytes in the 32-bit
// original): time 0, type 4, parm1 8, parm2 12, parm3 16, parm4 24, extra 32,
// next 40.
static_assert(offsetof(VarnolaEvent, time_stamp) == 0);
static_assert(offsetof(VarnolaEvent, event_type) == 4);
static_assert(offsetof(VarnolaEvent, parm1) == 8);
static_assert(offsetof(VarnolaEvent, parm2) == 12);
static_assert(offsetof(VarnolaEvent, parm3) == 16);
static_assert(offsetof(VarnolaEvent, parm4) == 24);
static_assert(offsetof(VarnolaEvent, extra) == 32);
static_assert(offsetof(VarnolaEvent, next) == 40);
inline constexpr std::size_t kVarnolaEventRecordSize = 48;

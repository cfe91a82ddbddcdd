#pragma once
// One bar of a pattern sequencer: MIDI events timed in MIDI clocks (24 a
// quarter note), as the sequencer documents render a pattern for the audio
// side. Its storage is reserved when it is made, so filling it on the audio
// thread never allocates; events beyond the capacity are dropped.
#include <cstdint>
#include <vector>

struct MidiEvent {
    int32_t delta = 0;     // clocks after the previous event of the bar
    int32_t unused = 0;    // 0; kept for the record's layout
    uint32_t message = 0;  // status | data 1 << 8 | data 2 << 16; 0 = a rest
};

class MidiBar {
public:
    // Enough for a drum pattern: 32 steps of 16 drums, each on and off.
    static constexpr size_t kCapacity = 1024 + 64;
    static constexpr int32_t kNoPattern = -99;

    MidiBar() { events_.reserve(kCapacity); }

    void Clear() noexcept
    {
        events_.clear();
        length_ = 0;
        pattern_ = kNoPattern;
    }
    // False (and nothing added) when the bar is full.
    bool Add(int32_t delta, uint32_t message) noexcept
    {
        if (events_.size() >= kCapacity) return false;
        events_.push_back({delta, 0, message});
        return true;
    }
    const std::vector<MidiEvent>& Events() const noexcept { return events_; }
    int32_t Length() const noexcept { return length_; }
    void SetLength(int32_t clocks) noexcept { length_ = clocks; }
    int32_t Pattern() const noexcept { return pattern_; }
    void SetPattern(int32_t pattern) noexcept { pattern_ = pattern; }

private:
    std::vector<MidiEvent> events_;
    int32_t length_ = 0;
    int32_t pattern_ = kNoPattern;
};

// Where a bar is being played: the next event and the clocks counted
// towards its delta.
struct MidiBarIterator {
    const MidiBar* bar = nullptr;
    size_t next = 0;
    int32_t count = 0;

    bool HasEvent() const noexcept { return bar && next < bar->Events().size(); }
    const MidiEvent& Event() const noexcept { return bar->Events()[next]; }
    void Start(const MidiBar* b) noexcept
    {
        bar = b;
        next = 0;
        count = 0;
    }
};

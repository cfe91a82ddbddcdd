#pragma once
// A VstEvents block for one effProcessEvents call: the plug-in's MIDI to its
// host, or a host's MIDI to a plug-in it runs. Storage is fixed while the
// audio thread uses it (construction or Reserve), so that thread never
// allocates; a full buffer refuses further events. Events stay valid until
// the next Clear.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/vst2/VstEvents.h"

class VstEventsBuffer {
public:
    explicit VstEventsBuffer(size_t capacity);
    VstEventsBuffer(const VstEventsBuffer&) = delete;
    VstEventsBuffer& operator=(const VstEventsBuffer&) = delete;

    // Room for `capacity` events (at least 1); empties the buffer. Not on
    // the audio thread.
    void Reserve(size_t capacity);

    void Clear() noexcept;
    // bytes: at most 4 are used; a position the message does not fill holds
    // 0xFF in data 1 and data 2 and 0 in the fourth byte.
    bool AddShort(int32_t deltaFrames, const uint8_t* bytes, int size) noexcept;
    // The dump is not copied: it must stay valid until the next Clear.
    bool AddSysex(int32_t deltaFrames, const uint8_t* dump, int size) noexcept;

    size_t Count() const noexcept { return count_; }
    size_t Capacity() const noexcept { return capacity_; }
    VstEvents* Events() noexcept { return reinterpret_cast<VstEvents*>(block_.get()); }

private:
    // 32-byte slots; a sysex record of the LP64 layout needs 48.
    union Slot {
        VstMidiEvent midi;
        VstMidiSysexEvent sysex;
    };
    VstEvent** Pointers() noexcept;

    size_t capacity_ = 0;
    size_t count_ = 0;
    std::unique_ptr<std::max_align_t[]> block_;
    std::vector<Slot> slots_;
};

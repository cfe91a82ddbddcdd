#pragma once
// Host side: a VstEvents block with its own event storage, for one
// effProcessEvents call. Capacity is fixed at construction; adding to a
// full list answers false. The block and its events stay valid until the
// list is cleared or changed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/vst2/VstEvents.h"

class VstEventList {
public:
    explicit VstEventList(size_t capacity = 512);
    VstEventList(const VstEventList&) = delete;
    VstEventList& operator=(const VstEventList&) = delete;

    void Clear() noexcept;
    // A short message of up to three bytes; unused data bytes are 0.
    bool AddMidi(int32_t deltaFrames, const uint8_t* bytes, size_t size) noexcept;
    // A system-exclusive dump, copied (this allocates).
    bool AddSysex(int32_t deltaFrames, const uint8_t* bytes, size_t size);

    size_t Count() const noexcept { return count_; }
    size_t Capacity() const noexcept { return capacity_; }
    VstEvents* Events() noexcept { return reinterpret_cast<VstEvents*>(block_.get()); }

private:
    bool Append(VstEvent* event) noexcept;

    size_t capacity_;
    size_t count_ = 0;
    std::unique_ptr<std::max_align_t[]> block_;  // VstEvents head and capacity_ pointers
    std::vector<VstMidiEvent> midi_;             // reserved to capacity_: addresses are stable
    std::vector<VstMidiSysexEvent> sysex_;
    std::vector<std::vector<char>> dumps_;
};

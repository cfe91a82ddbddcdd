/*
 * Fills a VstEvents block from preallocated slots, where count_ indexes both the slot and its
 * pointer. Reserve sets up the storage and must run again for a larger capacity; AddShort and
 * AddSysex then write in place and publish the new count in numEvents. Clear only resets the
 * counts, so old slot contents stay until overwritten.
 */
#include "platform/vst2/VstEventsBuffer.h"

#include <algorithm>
#include <cstring>

VstEventsBuffer::VstEventsBuffer(size_t capacity)
{
    Reserve(capacity);
}

void VstEventsBuffer::Reserve(size_t capacity)
{
    capacity_ = std::max<size_t>(capacity, 1);
    slots_.assign(capacity_, Slot{});
    const size_t bytes = offsetof(VstEvents, events) + capacity_ * sizeof(VstEvent*);
    block_.reset(new std::max_align_t[(bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t)]);
    // Must come after the new block is in place: the block is allocated uninitialised, and Clear
    // writes its head.
    Clear();
}

VstEvent** VstEventsBuffer::Pointers() noexcept
{
    return Events()->events;
}

void VstEventsBuffer::Clear() noexcept
{
    count_ = 0;
    Events()->numEvents = 0;
    Events()->reserved = 0;
}

bool VstEventsBuffer::AddShort(int32_t deltaFrames, const uint8_t* bytes, int size) noexcept
{
    if (count_ >= capacity_) return false;
    VstMidiEvent& e = slots_[count_].midi;
    // The slot may still hold an earlier event of either kind, so its stale fields are wiped
    // first.
    std::memset(&e, 0, sizeof e);
    e.type = kVstMidiType;
    e.byteSize = 24;
    e.deltaFrames = deltaFrames;
    const uint8_t filler[4] = {0x00, 0xFF, 0xFF, 0x00};
    // With size 2, the bytes C0 05 become C0 05 FF 00; bytes is not read at or past size.
    for (int i = 0; i < 4; ++i) e.midiData[i] = static_cast<char>(i < size ? bytes[i] : filler[i]);
    Pointers()[count_++] = reinterpret_cast<VstEvent*>(&e);
    Events()->numEvents = static_cast<int32_t>(count_);
    return true;
}

bool VstEventsBuffer::AddSysex(int32_t deltaFrames, const uint8_t* dump, int size) noexcept
{
    if (count_ >= capacity_) return false;
    VstMidiSysexEvent& e = slots_[count_].sysex;
    std::memset(&e, 0, sizeof e);
    e.type = kVstSysExType;
    e.byteSize = 24;
    e.deltaFrames = deltaFrames;
    e.dumpBytes = size;
    e.sysexDump = const_cast<char*>(reinterpret_cast<const char*>(dump));
    Pointers()[count_++] = reinterpret_cast<VstEvent*>(&e);
    Events()->numEvents = static_cast<int32_t>(count_);
    return true;
}

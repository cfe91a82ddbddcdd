/*
 * Builds a VstEvents block whose records live in vectors owned by the list. The constructor sizes
 * the pointer block and reserves the vectors once; AddMidi and AddSysex check count_ against
 * capacity_, store a record and pass its address to Append, which enters it in the pointer array.
 * Events keep the order of adding, whatever their kind.
 */
#include "platform/vst2/VstEventList.h"

#include <cstring>

namespace {

// byteSize as hosts write it: the 32-bit event size less type and byteSize.
constexpr int32_t kEventByteSize = 24;

size_t BlockWords(size_t capacity)
{
    // The floor of two slots covers the declared events[2], so even capacity 0 gets a whole
    // VstEvents. 512 slots need 16 + 512 * 8 = 4112 bytes, then rounded up to whole max_align_t
    // units.
    const size_t bytes = offsetof(VstEvents, events) + sizeof(VstEvent*) * (capacity < 2 ? 2 : capacity);
    return (bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
}

}  // namespace

VstEventList::VstEventList(size_t capacity) : capacity_(capacity), block_(new std::max_align_t[BlockWords(capacity)]())
{
    midi_.reserve(capacity_);
    sysex_.reserve(capacity_);
    dumps_.reserve(capacity_);
    Clear();
}

void VstEventList::Clear() noexcept
{
    count_ = 0;
    midi_.clear();
    sysex_.clear();
    dumps_.clear();
    VstEvents* e = Events();
    e->numEvents = 0;
    e->reserved = 0;
}

bool VstEventList::Append(VstEvent* event) noexcept
{
    // No bounds check here: the callers have already compared count_ with capacity_.
    VstEvent** slots = Events()->events;
    slots[count_++] = event;
    Events()->numEvents = static_cast<int32_t>(count_);
    return true;
}

bool VstEventList::AddMidi(int32_t deltaFrames, const uint8_t* bytes, size_t size) noexcept
{
    if (count_ >= capacity_ || bytes == nullptr || size == 0) return false;
    VstMidiEvent m{};
    m.type = kVstMidiType;
    m.byteSize = kEventByteSize;
    m.deltaFrames = deltaFrames;
    for (size_t i = 0; i < size && i < 3; ++i) m.midiData[i] = static_cast<char>(bytes[i]);
    // Stays within the reserve because count_ bounds the size; a reallocation would leave earlier
    // slots dangling.
    midi_.push_back(m);
    return Append(reinterpret_cast<VstEvent*>(&midi_.back()));
}

bool VstEventList::AddSysex(int32_t deltaFrames, const uint8_t* bytes, size_t size)
{
    if (count_ >= capacity_ || bytes == nullptr || size == 0 || size > INT32_MAX) return false;
    dumps_.emplace_back(bytes, bytes + size);
    VstMidiSysexEvent s{};
    s.type = kVstSysExType;
    s.byteSize = kEventByteSize;
    s.deltaFrames = deltaFrames;
    s.dumpBytes = static_cast<int32_t>(size);
    s.sysexDump = dumps_.back().data();
    sysex_.push_back(s);
    return Append(reinterpret_cast<VstEvent*>(&sysex_.back()));
}

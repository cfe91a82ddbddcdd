#pragma once
// Events passed with effProcessEvents and audioMasterProcessEvents.

#include <cstddef>
#include <cstdint>

enum VstEventTypes : int32_t {
    kVstMidiType = 1,
    kVstAudioType,      // old
    kVstVideoType,      // old
    kVstParameterType,  // old
    kVstTriggerType,    // old
    kVstSysExType,
};

// Common head of every event; byteSize counts the bytes after the first two fields.
struct VstEvent {
    int32_t type;
    int32_t byteSize;
    int32_t deltaFrames;  // position in the block, in samples
    int32_t flags;
    char data[16];
};
static_assert(sizeof(VstEvent) == 32);

enum VstMidiEventFlags : int32_t {
    kVstMidiEventIsRealtime = 1 << 0,
};

struct VstMidiEvent {
    int32_t type;          // 32-bit offset 0: kVstMidiType
    int32_t byteSize;      // 4: 24
    int32_t deltaFrames;   // 8
    int32_t flags;         // 12: VstMidiEventFlags
    int32_t noteLength;    // 16: samples, 0 when unknown
    int32_t noteOffset;    // 20
    char midiData[4];      // 24: status, data 1, data 2, 0
    char detune;           // 28: cents, -64 to 63
    char noteOffVelocity;  // 29
    char reserved1;        // 30
    char reserved2;        // 31
};
static_assert(sizeof(VstMidiEvent) == 32);
static_assert(offsetof(VstMidiEvent, midiData) == 24);

struct VstMidiSysexEvent {
    int32_t type;         // 32-bit offset 0: kVstSysExType
    int32_t byteSize;     // 4: 24 (its 32-bit size less 8)
    int32_t deltaFrames;  // 8
    int32_t flags;        // 12: 0
    int32_t dumpBytes;    // 16: bytes at sysexDump
    intptr_t resvd1;      // 20
    char* sysexDump;      // 24: not owned by the receiver
    intptr_t resvd2;      // 28; 32 bytes in all
};
static_assert(offsetof(VstMidiSysexEvent, resvd1) == 24);
static_assert(offsetof(VstMidiSysexEvent, sysexDump) == 32);
static_assert(sizeof(VstMidiSysexEvent) == 48);

// A block of events; the events array really holds numEvents pointers
// (the record is allocated with room for them).
struct VstEvents {
    int32_t numEvents;    // 32-bit offset 0
    intptr_t reserved;    // 4: 0
    VstEvent* events[2];  // 8
};
static_assert(offsetof(VstEvents, events) == 16);
static_assert(sizeof(VstEvents) == 32);

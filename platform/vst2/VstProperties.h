/*
 * Declares fixed-layout records that cross the plug-in interface by pointer. They hold only
 * fixed-width numbers and char arrays, no pointers, so the offsets noted beside the fields hold
 * for 32-bit and 64-bit builds alike. The static_asserts stop the build when an edit shifts the
 * layout.
 */
#pragma once
// Pin, parameter and patch-chunk property records.

#include <cstddef>
#include <cstdint>

// Independent bits, combined with OR: an active pin that starts a stereo pair has flags 1 | 2 = 3.
enum VstPinPropertiesFlags : int32_t {
    kVstPinIsActive = 1 << 0,
    kVstPinIsStereo = 1 << 1,  // the pin is the first of a stereo pair
    kVstPinUseSpeaker = 1 << 2,
};

struct VstPinProperties {
    char label[64];           // 0
    int32_t flags;            // 64: VstPinPropertiesFlags
    int32_t arrangementType;  // 68: VstSpeakerArrangementType
    char shortLabel[8];       // 72
    // Padding that brings the record to its fixed size: 80 + 48 = 128. A new field must take its
    // bytes from here.
    char future[48];          // 80
};
static_assert(sizeof(VstPinProperties) == 128);

enum VstParameterFlags : int32_t {
    kVstParameterIsSwitch = 1 << 0,
    kVstParameterUsesIntegerMinMax = 1 << 1,
    kVstParameterUsesFloatStep = 1 << 2,
    kVstParameterUsesIntStep = 1 << 3,
    kVstParameterSupportsDisplayIndex = 1 << 4,
    kVstParameterSupportsDisplayCategory = 1 << 5,
    kVstParameterCanRamp = 1 << 6,
};

struct VstParameterProperties {
    float stepFloat;                  // 0
    float smallStepFloat;             // 4
    float largeStepFloat;             // 8
    char label[64];                   // 12
    int32_t flags;                    // 76: VstParameterFlags
    int32_t minInteger;               // 80
    int32_t maxInteger;               // 84
    int32_t stepInteger;              // 88
    int32_t largeStepInteger;         // 92
    char shortLabel[8];               // 96
    // Four 16-bit fields fill bytes 104 to 111, so categoryLabel starts at 112 without padding.
    int16_t displayIndex;             // 104
    int16_t category;                 // 106
    int16_t numParametersInCategory;  // 108
    int16_t reserved;                 // 110
    char categoryLabel[24];           // 112
    char future[16];                  // 136
};
static_assert(offsetof(VstParameterProperties, flags) == 76);
static_assert(sizeof(VstParameterProperties) == 152);

// Passed with effBeginLoadBank and effBeginLoadProgram.
struct VstPatchChunkInfo {
    int32_t version;         // 0: format version, 1
    int32_t pluginUniqueID;  // 4
    int32_t pluginVersion;   // 8
    int32_t numElements;     // 12: programs of a bank, parameters of a program
    // 16 bytes of numbers plus 48 reserved make the 64 asserted below.
    char future[48];         // 16
};
static_assert(sizeof(VstPatchChunkInfo) == 64);

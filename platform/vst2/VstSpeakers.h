/*
 * Defines the numbering and records for describing channel layouts, and a compile-time mapping
 * from a channel count to an arrangement type. A VstSpeakerArrangement carries a type, a channel
 * count and one VstSpeakerProperties per channel, so its real size depends on numChannels.
 * Enumerators and field offsets are part of the binary interface and must keep their values.
 */
#pragma once
// Speaker arrangements (effSetSpeakerArrangement, effGetSpeakerArrangement).

#include <cstddef>
#include <cstdint>

// Values after kSpeakerArrMono count up by one, so inserting or reordering a name renumbers those
// behind it; kSpeakerArr51 is 15.
enum VstSpeakerArrangementType : int32_t {
    kSpeakerArrUserDefined = -2,
    kSpeakerArrEmpty = -1,
    kSpeakerArrMono = 0,
    kSpeakerArrStereo,
    kSpeakerArrStereoSurround,
    kSpeakerArrStereoCenter,
    kSpeakerArrStereoSide,
    kSpeakerArrStereoCLfe,
    kSpeakerArr30Cine,
    kSpeakerArr30Music,
    kSpeakerArr31Cine,
    kSpeakerArr31Music,
    kSpeakerArr40Cine,
    kSpeakerArr40Music,
    kSpeakerArr41Cine,
    kSpeakerArr41Music,
    kSpeakerArr50,
    kSpeakerArr51,
    kSpeakerArr60Cine,
    kSpeakerArr60Music,
    kSpeakerArr61Cine,
    kSpeakerArr61Music,
    kSpeakerArr70Cine,
    kSpeakerArr70Music,
    kSpeakerArr71Cine,
    kSpeakerArr71Music,
    kSpeakerArr80Cine,
    kSpeakerArr80Music,
    kSpeakerArr81Cine,
    kSpeakerArr81Music,
    kSpeakerArr102,
    // Comes to 29: the number of types from 0 to 28, without the two negative ones.
    kNumSpeakerArr,
};

enum VstSpeakerType : int32_t {
    kSpeakerUndefined = 0x7fffffff,
    // The explicit 0 restarts the count; following on from 0x7fffffff would overflow int32_t.
    kSpeakerM = 0,
    kSpeakerL,
    kSpeakerR,
    kSpeakerC,
    kSpeakerLfe,
    kSpeakerLs,
    kSpeakerRs,
    kSpeakerLc,
    kSpeakerRc,
    kSpeakerS,
    kSpeakerSl,
    kSpeakerSr,
    kSpeakerTm,
    kSpeakerTfl,
    kSpeakerTfc,
    kSpeakerTfr,
    kSpeakerTrl,
    kSpeakerTrc,
    kSpeakerTrr,
    kSpeakerLfe2,
};

struct VstSpeakerProperties {
    float azimuth;    // 0: radians, -pi to pi
    float elevation;  // 4
    float radius;     // 8: metres
    float reserved;   // 12
    char name[64];    // 16
    int32_t type;     // 80: VstSpeakerType
    char future[28];  // 84
};
static_assert(sizeof(VstSpeakerProperties) == 112);

// The record is declared with eight speakers; an arrangement of more
// channels is allocated larger (AudioEffectX::allocateArrangement).
struct VstSpeakerArrangement {
    int32_t type;                      // 0: VstSpeakerArrangementType
    int32_t numChannels;               // 4
    // Eight entries give 8 + 8 * 112 = 904 bytes; ten channels need 8 + 10 * 112 = 1128, so sizeof
    // must not be used to copy a larger arrangement.
    VstSpeakerProperties speakers[8];  // 8
};
static_assert(offsetof(VstSpeakerArrangement, speakers) == 8);
static_assert(sizeof(VstSpeakerArrangement) == 904);

// Arrangement type that fits a channel count (user defined past ten).
constexpr int32_t SpeakerArrangementTypeForChannels(int32_t channels) noexcept
{
    // Several types share a channel count, such as the Cine and Music variants, and one is picked
    // for each. Six channels give kSpeakerArr51, where the digits add up as 5 + 1. Negative counts
    // also reach the default.
    switch (channels) {
    case 0:
        return kSpeakerArrEmpty;
    case 1:
        return kSpeakerArrMono;
    case 2:
        return kSpeakerArrStereo;
    case 3:
        return kSpeakerArr30Music;
    case 4:
        return kSpeakerArr31Music;
    case 5:
        return kSpeakerArr41Music;
    case 6:
        return kSpeakerArr51;
    case 7:
        return kSpeakerArr61Music;
    case 8:
        return kSpeakerArr71Cine;
    case 9:
        return kSpeakerArr81Music;
    case 10:
        return kSpeakerArr102;
    default:
        return kSpeakerArrUserDefined;
    }
}

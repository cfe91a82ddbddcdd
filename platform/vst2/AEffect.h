#pragma once
// The VST 2 effect record and its callback types, in the native LP64 layout.
// Offsets in the comments are those of the 32-bit layout, kept for reference
// when reading old documentation and dumps.

#include <cstddef>
#include <cstdint>

struct AEffect;

// Host callback: the plug-in's way to call its host. The effect may be null
// while the plug-in's entry point is still running.
using audioMasterCallback = intptr_t (*)(AEffect* effect, int32_t opcode, intptr_t index, intptr_t value, void* ptr,
                                         float opt);

using AEffectDispatcherProc = intptr_t (*)(AEffect* effect, int32_t opcode, intptr_t index, intptr_t value, void* ptr,
                                           float opt);
using AEffectProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs, int32_t sampleFrames);
using AEffectProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs, int32_t sampleFrames);
using AEffectSetParameterProc = void (*)(AEffect* effect, int32_t index, float parameter);
using AEffectGetParameterProc = float (*)(AEffect* effect, int32_t index);

// Four-character code, first character most significant.
constexpr int32_t VstFourCC(char a, char b, char c, char d) noexcept
{
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(a)) << 24) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(b)) << 16) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(c)) << 8) |
                                static_cast<uint32_t>(static_cast<unsigned char>(d)));
}

constexpr int32_t kEffectMagic = VstFourCC('V', 's', 't', 'P');  // 0x56737450

// Bits of AEffect::flags.
enum VstAEffectFlags : int32_t {
    effFlagsHasEditor = 1 << 0,
    effFlagsHasClip = 1 << 1,
    effFlagsHasVu = 1 << 2,
    effFlagsCanMono = 1 << 3,
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsExtIsAsync = 1 << 10,
    effFlagsExtHasBuffer = 1 << 11,
    effFlagsCanDoubleReplacing = 1 << 12,
};

struct AEffect {
    int32_t magic;                                    // 32-bit offset 0: kEffectMagic
    AEffectDispatcherProc dispatcher;                 // 4
    AEffectProcessProc process;                       // 8: accumulating
    AEffectSetParameterProc setParameter;             // 12
    AEffectGetParameterProc getParameter;             // 16
    int32_t numPrograms;                              // 20
    int32_t numParams;                                // 24
    int32_t numInputs;                                // 28
    int32_t numOutputs;                               // 32
    int32_t flags;                                    // 36: VstAEffectFlags
    intptr_t resvd1;                                  // 40: for the host's own use
    intptr_t resvd2;                                  // 44
    int32_t initialDelay;                             // 48: latency in samples
    int32_t realQualities;                            // 52
    int32_t offQualities;                             // 56
    float ioRatio;                                    // 60
    void* object;                                     // 64: the plug-in's own object
    void* user;                                       // 68
    int32_t uniqueID;                                 // 72: four-character code
    int32_t version;                                  // 76
    AEffectProcessProc processReplacing;              // 80
    AEffectProcessDoubleProc processDoubleReplacing;  // 84
    char future[56];                                  // 88; 144 bytes in all
};

static_assert(sizeof(void*) == 8, "the LP64 layout is pinned below");
static_assert(offsetof(AEffect, dispatcher) == 8);
static_assert(offsetof(AEffect, numPrograms) == 40);
static_assert(offsetof(AEffect, flags) == 56);
static_assert(offsetof(AEffect, resvd1) == 64);
static_assert(offsetof(AEffect, initialDelay) == 80);
static_assert(offsetof(AEffect, ioRatio) == 92);
static_assert(offsetof(AEffect, object) == 96);
static_assert(offsetof(AEffect, uniqueID) == 112);
static_assert(offsetof(AEffect, processReplacing) == 120);
static_assert(offsetof(AEffect, future) == 136);
static_assert(sizeof(AEffect) == 192);

// Text buffer sizes of the interface, terminator included.
enum VstStringLimits : int32_t {
    kVstMaxProgNameLen = 24,
    kVstMaxParamStrLen = 8,
    kVstMaxVendorStrLen = 64,
    kVstMaxProductStrLen = 64,
    kVstMaxEffectNameLen = 32,
    kVstMaxNameLen = 64,
    kVstMaxLabelLen = 64,
    kVstMaxShortLabelLen = 8,
    kVstMaxCategLabelLen = 24,
    kVstMaxFileNameLen = 100,
};

// Plug-in categories answered to effGetPlugCategory.
enum VstPlugCategory : int32_t {
    kPlugCategUnknown = 0,
    kPlugCategEffect,
    kPlugCategSynth,
    kPlugCategAnalysis,
    kPlugCategMastering,
    kPlugCategSpacializer,
    kPlugCategRoomFx,
    kPlugSurroundFx,
    kPlugCategRestoration,
    kPlugCategOfflineProcess,
    kPlugCategShell,
    kPlugCategGenerator,
    kPlugCategMaxCount,
};

// Editor rectangle answered to effEditGetRect.
struct ERect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};
static_assert(sizeof(ERect) == 8);

// Key of effEditKeyDown / effEditKeyUp.
struct VstKeyCode {
    int32_t character;
    unsigned char virt;
    unsigned char modifier;
};
static_assert(sizeof(VstKeyCode) == 8);

// Copies at most maxBytes bytes of the UTF-8 text src into dst and
// terminates it; dst must hold maxBytes + 1 bytes. A cut never splits a
// character. A null src gives an empty text.
inline char* CopyVstString(char* dst, const char* src, std::size_t maxBytes) noexcept
{
    if (dst == nullptr) return dst;
    std::size_t n = 0;
    if (src != nullptr) {
        while (n < maxBytes && src[n] != '\0') ++n;
        if (src[n] != '\0') {
            while (n > 0 && (static_cast<unsigned char>(src[n]) & 0xC0) == 0x80) --n;
        }
        for (std::size_t i = 0; i < n; ++i) dst[i] = src[i];
    }
    dst[n] = '\0';
    return dst;
}

#pragma once
// Transport and tempo state answered to audioMasterGetTime.

#include <cstddef>
#include <cstdint>

enum VstTimeInfoFlags : int32_t {
    kVstTransportChanged = 1 << 0,
    kVstTransportPlaying = 1 << 1,
    kVstTransportCycleActive = 1 << 2,
    kVstTransportRecording = 1 << 3,
    kVstAutomationWriting = 1 << 6,
    kVstAutomationReading = 1 << 7,
    kVstNanosValid = 1 << 8,
    kVstPpqPosValid = 1 << 9,
    kVstTempoValid = 1 << 10,
    kVstBarsValid = 1 << 11,
    kVstCyclePosValid = 1 << 12,
    kVstTimeSigValid = 1 << 13,
    kVstSmpteValid = 1 << 14,
    kVstClockValid = 1 << 15,
};

enum VstSmpteFrameRate : int32_t {
    kVstSmpte24fps = 0,
    kVstSmpte25fps,
    kVstSmpte2997fps,
    kVstSmpte30fps,
    kVstSmpte2997dfps,
    kVstSmpte30dfps,
    kVstSmpteFilm16mm,
    kVstSmpteFilm35mm,
    kVstSmpte239fps = 10,
    kVstSmpte249fps,
    kVstSmpte599fps,
    kVstSmpte60fps,
};

struct VstTimeInfo {
    double samplePos;            // 0: samples since the song start
    double sampleRate;           // 8
    double nanoSeconds;          // 16: system time
    double ppqPos;               // 24: quarter notes since the song start
    double tempo;                // 32: beats per minute
    double barStartPos;          // 40: quarter-note position of the current bar
    double cycleStartPos;        // 48
    double cycleEndPos;          // 56
    int32_t timeSigNumerator;    // 64
    int32_t timeSigDenominator;  // 68
    int32_t smpteOffset;         // 72
    int32_t smpteFrameRate;      // 76: VstSmpteFrameRate
    int32_t samplesToNextClock;  // 80: MIDI clock, in samples
    int32_t flags;               // 84: VstTimeInfoFlags
};
static_assert(offsetof(VstTimeInfo, timeSigNumerator) == 64);
static_assert(offsetof(VstTimeInfo, flags) == 84);
static_assert(sizeof(VstTimeInfo) == 88);

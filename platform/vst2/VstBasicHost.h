#pragma once
// Host side: a plain host callback for offline hosts and tests. It answers
// the version, sample rate, block size, transport (a playing song at a
// fixed tempo from sample 0), vendor and product, and the common canDo
// texts; it records automation and the MIDI the plug-in sends. Not meant
// for several threads: an offline host calls from one thread.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vst2/VstHostCallback.h"
#include "platform/vst2/VstTimeInfo.h"

class VstBasicHost : public VstHostCallback {
public:
    struct Automation {
        int32_t index;
        float value;
    };
    struct MidiOut {
        int64_t frame;  // song position of the event
        std::vector<uint8_t> bytes;
    };

    VstBasicHost();

    intptr_t OnPluginCall(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                          float opt) noexcept override;

    void SetSampleRate(double rate) noexcept { sampleRate_ = rate; }
    void SetBlockSize(int32_t size) noexcept { blockSize_ = size; }
    void SetTempo(double bpm) noexcept { tempo_ = bpm; }
    void SetDirectory(std::string folder) { directory_ = std::move(folder); }
    // Song position of the next block, in samples.
    void SetPosition(int64_t frame) noexcept { position_ = frame; }
    int64_t Position() const noexcept { return position_; }

    const std::vector<Automation>& AutomationLog() const noexcept { return automation_; }
    const std::vector<MidiOut>& MidiLog() const noexcept { return midi_; }
    // MIDI events that could not be recorded for want of memory.
    int64_t LostMidi() const noexcept { return lostMidi_; }
    // The plug-in asked for effIdle calls (audioMasterNeedIdle); a host
    // clears this when effIdle answers 0.
    bool WantsIdle() const noexcept { return wantsIdle_; }
    void StopIdle() noexcept { wantsIdle_ = false; }
    int32_t TimeRequests() const noexcept { return timeRequests_; }

private:
    VstTimeInfo* FillTime(int32_t wanted) noexcept;
    void RecordEvents(const void* events) noexcept;

    double sampleRate_ = 44100.0;
    int32_t blockSize_ = 512;
    double tempo_ = 120.0;
    int64_t position_ = 0;
    bool wantsIdle_ = false;
    int32_t timeRequests_ = 0;
    std::string directory_;
    VstTimeInfo time_{};
    std::vector<Automation> automation_;
    std::vector<MidiOut> midi_;
    int64_t lostMidi_ = 0;
};

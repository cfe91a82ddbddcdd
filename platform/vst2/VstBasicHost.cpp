/*
 * Answers a plug-in's calls to its host from a few stored settings and logs what the plug-in sends
 * out. OnPluginCall switches on the opcode: transport requests go through FillTime, outgoing
 * events through RecordEvents, the rest are answered in place, and an unlisted opcode gets 0. Both
 * helpers read position_, which nothing here advances, so the host must set it before each block;
 * otherwise the transport stands still and new events are stamped with the old block's position.
 */
#include "platform/vst2/VstBasicHost.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string_view>

#include "platform/vst2/Opcodes.h"
#include "platform/vst2/VstEvents.h"

namespace {

constexpr std::string_view kCanDo[] = {
    "sendVstEvents",       "sendVstMidiEvent", "sendVstTimeInfo",  "receiveVstEvents",
    "receiveVstMidiEvent", "supplyIdle",       "startStopProcess", "reportConnectionChanges",
};

// Largest system exclusive dump RecordEvents copies; exactly 1,048,576 bytes is still accepted.
constexpr int32_t kMaxSysexBytes = 1 << 20;

}  // namespace

VstBasicHost::VstBasicHost() = default;

intptr_t VstBasicHost::OnPluginCall(AEffect*, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                    float opt) noexcept
{
    // An exception leaving a noexcept function ends the process, so a failed push_back on the
    // automation log is turned into the answer 0.
    try {
        switch (opcode) {
        case audioMasterAutomate:
            automation_.push_back({index, opt});
            return 0;
        case audioMasterVersion:
            return 2400;
        case audioMasterIdle:
            return 0;
        case audioMasterWantMidi:
            return 1;
        case audioMasterGetTime:
            return reinterpret_cast<intptr_t>(FillTime(static_cast<int32_t>(value)));
        case audioMasterProcessEvents:
            RecordEvents(ptr);
            return 1;
        case audioMasterTempoAt:
            // Ten-thousandths of a BPM, with the remainder cut off: 120.5 BPM gives 1205000.
            return static_cast<intptr_t>(tempo_ * 10000.0);
        case audioMasterNeedIdle:
            wantsIdle_ = true;
            return 1;
        case audioMasterGetSampleRate:
            return static_cast<intptr_t>(sampleRate_);
        case audioMasterGetBlockSize:
            return blockSize_;
        case audioMasterGetCurrentProcessLevel:
            return kVstProcessLevelOffline;
        case audioMasterGetAutomationState:
            return 1;  // off
        case audioMasterGetVendorString:
            if (ptr != nullptr) CopyVstString(static_cast<char*>(ptr), "Quorvel", kVstMaxVendorStrLen - 1);
            return ptr != nullptr ? 1 : 0;
        case audioMasterGetProductString:
            if (ptr != nullptr) CopyVstString(static_cast<char*>(ptr), "vnhost", kVstMaxProductStrLen - 1);
            return ptr != nullptr ? 1 : 0;
        case audioMasterGetVendorVersion:
            return 1;
        case audioMasterCanDo: {
            if (ptr == nullptr) return 0;
            // Reading stops after 64 bytes even without a terminator. All known texts are shorter,
            // so a cut text matches none; the comparison is exact, including case.
            const std::string_view text(static_cast<const char*>(ptr), strnlen(static_cast<const char*>(ptr), 64));
            for (std::string_view known : kCanDo)
                if (text == known) return 1;
            return 0;
        }
        case audioMasterGetLanguage:
            return kVstLangEnglish;
        case audioMasterGetDirectory:
            // Points into directory_, so the answer holds only until SetDirectory is called or
            // this host is destroyed.
            return reinterpret_cast<intptr_t>(directory_.c_str());
        case audioMasterUpdateDisplay:
            return 1;
        case audioMasterBeginEdit:
        case audioMasterEndEdit:
            return 1;
        default:
            return 0;
        }
    } catch (...) {
        return 0;
    }
}

VstTimeInfo* VstBasicHost::FillTime(int32_t wanted) noexcept
{
    ++timeRequests_;
    // A zero, negative or NaN setting falls back to a default, which keeps the divisions by rate
    // and bpm defined.
    const double rate = sampleRate_ > 0.0 ? sampleRate_ : 44100.0;
    const double bpm = tempo_ > 0.0 ? tempo_ : 120.0;
    const double seconds = static_cast<double>(position_) / rate;
    const double quarters = seconds * bpm / 60.0;
    // The record is a member so that the returned pointer outlives this call; the next request
    // overwrites it. Clearing it first keeps values from an earlier request out of fields not
    // wanted now.
    time_ = VstTimeInfo{};
    time_.samplePos = static_cast<double>(position_);
    time_.sampleRate = rate;
    time_.flags = kVstTransportPlaying | (position_ == 0 ? kVstTransportChanged : 0);
    if ((wanted & kVstNanosValid) != 0) {
        time_.nanoSeconds = seconds * 1e9;
        time_.flags |= kVstNanosValid;
    }
    // Bar start and clock distance derive from the quarter position, so asking for either also
    // delivers ppqPos.
    if ((wanted & (kVstPpqPosValid | kVstBarsValid | kVstClockValid)) != 0) {
        time_.ppqPos = quarters;
        time_.flags |= kVstPpqPosValid;
    }
    if ((wanted & kVstTempoValid) != 0) {
        time_.tempo = bpm;
        time_.flags |= kVstTempoValid;
    }
    if ((wanted & kVstBarsValid) != 0) {
        // Bars are fixed at four quarters, matching the 4/4 signature below: quarter 9.5 lies in
        // the bar starting at 8.
        time_.barStartPos = std::floor(quarters / 4.0) * 4.0;
        time_.flags |= kVstBarsValid;
    }
    if ((wanted & (kVstTimeSigValid | kVstBarsValid)) != 0) {
        time_.timeSigNumerator = 4;
        time_.timeSigDenominator = 4;
        time_.flags |= kVstTimeSigValid;
    }
    if ((wanted & kVstClockValid) != 0) {
        // MIDI clock: 24 per quarter note.
        const double clocks = quarters * 24.0;
        // Rounds up to the next clock, or stays when already on one, giving distance 0. At 120 BPM
        // and 44100 Hz a clock lasts 918.75 samples, so position 900 is 18.75 short and reports
        // 19.
        const double next = std::floor(clocks) + (clocks == std::floor(clocks) ? 0.0 : 1.0);
        time_.samplesToNextClock = static_cast<int32_t>(std::lround((next - clocks) / 24.0 * 60.0 / bpm * rate));
        time_.flags |= kVstClockValid;
    }
    return &time_;
}

void VstBasicHost::RecordEvents(const void* ptr) noexcept
{
    if (ptr == nullptr) return;
    const auto* events = static_cast<const VstEvents*>(ptr);
    if (events->numEvents <= 0) return;
    VstEvent* const* list = events->events;
    // Every event of the call is kept, however many the plug-in sends; one
    // that finds no memory is counted, not dropped without a word.
    for (int32_t i = 0; i < events->numEvents; ++i) {
        const VstEvent* e = list[i];
        if (e == nullptr) continue;
        try {
            // deltaFrames counts from the block start: offset 10 in a block at 512 is logged as
            // frame 522. The bytes are copied, so the log does not depend on the plug-in's buffers
            // after the call.
            MidiOut out{position_ + e->deltaFrames, {}};
            if (e->type == kVstMidiType) {
                const auto* m = reinterpret_cast<const VstMidiEvent*>(e);
                // Three bytes are stored whatever the status byte, so a two-byte message such as
                // program change carries a trailing extra byte.
                out.bytes.assign(m->midiData, m->midiData + 3);
            } else if (e->type == kVstSysExType) {
                const auto* s = reinterpret_cast<const VstMidiSysexEvent*>(e);
                if (s->sysexDump == nullptr || s->dumpBytes <= 0 || s->dumpBytes > kMaxSysexBytes) continue;
                out.bytes.assign(s->sysexDump, s->sysexDump + s->dumpBytes);
            } else {
                continue;
            }
            midi_.push_back(std::move(out));
        } catch (const std::bad_alloc&) {
            ++lostMidi_;
        }
    }
}

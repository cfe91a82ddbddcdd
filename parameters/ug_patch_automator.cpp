/*
 * Decodes MIDI bytes and host transport data into pairs of automation id and value, and hands them
 * with a timestamp to patch_manager; while that is null they are dropped. OnMidiData branches to
 * OnControlChange and OnSysex, which share the selected RPN or NRPN and the stored data-entry
 * values. UpdateTransport takes tempo, play state and position from the host for each block, and
 * while playing it installs TickSongPosition, which counts samples between sixteenths. Both work
 * on sixteenths_, countdown_ and sixteenth_length_, so UpdateTransport has to run before the block
 * is processed.
 */
#include "parameters/ug_patch_automator.h"

#include <algorithm>
#include <cmath>

#include "engine/AudioMasterBase.h"
#include "engine/MidiHelpers.h"
#include "engine/UPlug.h"
#include "parameters/AutomationId.h"
#include "parameters/dsp_patch_manager.h"
#include "platform/vst2/VstTimeInfo.h"

namespace {
constexpr int kKeys = 128;
// Stands in when patch_manager has no host. Each data byte is below 128, so no program number is
// refused then.
constexpr int kDefaultProgramCount = 128;
constexpr uint8_t kManufacturerRoland = 0x41;
constexpr uint8_t kUniversalRealTime = 0x7F;

constexpr bool IsDataByte(int b) noexcept
{
    return b >= 0 && b < 0x80;
}
}  // namespace

ug_patch_automator::ug_patch_automator()
{
    flags |= UGF_SORTS_EARLY;
}

void ug_patch_automator::BindPlugVariable(int pin_id, UPlug* plug)
{
    if (!plug) return;
    // The plug receives the address of a member, so this object must stay in place while the plug
    // uses it. PN_CHANNEL reaches the default and stays unbound.
    switch (pin_id) {
    case PN_MIDI_IN:
        plug->value_ptr = &midi_input_;
        break;
    case PN_MIDI_OUT:
        plug->value_ptr = &automator_out_;
        break;
    case PN_HIDDEN_OUT:
        plug->value_ptr = &hidden_output_;
        break;
    case PN_SEND_ALL:
        plug->value_ptr = &send_all_;
        break;
    default:
        break;
    }
}

void ug_patch_automator::Open()
{
    ug_midi_device::Open();
    // Needs patch_manager to be set before Open is called; otherwise nothing is sent at this
    // point.
    if (send_all_ && patch_manager) patch_manager->SendAll();
}

uint32_t ug_patch_automator::Now() const noexcept
{
    const uint32_t block = audio_master ? audio_master->SubBlockStart() : 0;
    // Takes the later of the two clocks. The difference is read as signed so that the order
    // survives wraparound: with sample_clock at 0xFFFFFFF0 and block at 0x10 it is 32, so block
    // counts as later although its number is smaller.
    return static_cast<int32_t>(block - sample_clock) > 0 ? block : sample_clock;
}

void ug_patch_automator::Deliver(int32_t automation_id, float value) noexcept
{
    if (patch_manager) patch_manager->OnControllerValue(Now(), automation_id, value);
}

void ug_patch_automator::DeliverHost(int32_t automation_id, float value) noexcept
{
    // The 4 is the size of the float in bytes. The pointer refers to this call's own parameter and
    // is valid only until the call returns.
    if (patch_manager) patch_manager->SetHostControlValue(Now(), automation_id, &value, 4);
}

void ug_patch_automator::OnMidiData(int count, const uint8_t* bytes) noexcept
{
    if (count <= 0 || !bytes) return;
    const int status = bytes[0];
    // Running status is not supported: a message that begins with a data byte is dropped.
    if (status < 0x80) return;
    if (status == 0xF0) {
        OnSysex(count, bytes);
        return;
    }
    if (status > 0xF0) return;
    // A short message must hold the data bytes it is read for, each a data byte.
    const int needed = ShortMsgLength(static_cast<uint8_t>(status));
    if (count < needed) return;
    const int d1 = needed > 1 ? bytes[1] : 0;
    const int d2 = needed > 2 ? bytes[2] : 0;
    if (!IsDataByte(d1) || !IsDataByte(d2)) return;
    const float level = static_cast<float>(d2) / 127.0f;
    switch (status & 0xF0) {
    case 0x90:
        // A note-on with velocity 0 is a note-off by MIDI convention and falls through to that
        // case, giving a release velocity of 0.
        if (d2 != 0) {
            Deliver(MakeAutomationId(AT_VOICE_GATE, d1), 1.0f);
            // Twelve semitones make one unit, shifted by 0.75 and scaled by 0.1: a pitch of 69
            // gives 5.75 - 0.75 = 5, sent as 0.5. OnTuningChange uses the same formula, and the
            // two must stay in step.
            Deliver(MakeAutomationId(AT_VOICE_PITCH, d1), (GetKeyPitch(d1) / 12.0f - 0.75f) * 0.1f);
            Deliver(MakeAutomationId(AT_VOICE_VELOCITY_ON, d1), level);
            break;
        }
        [[fallthrough]];
    case 0x80:
        Deliver(MakeAutomationId(AT_VOICE_VELOCITY_OFF, d1), level);
        Deliver(MakeAutomationId(AT_VOICE_GATE, d1), 0.0f);
        break;
    case 0xA0:
        Deliver(MakeAutomationId(AT_VOICE_AFTERTOUCH, d1), level);
        break;
    case 0xB0:
        OnControlChange(d1, d2);
        break;
    case 0xC0: {
        const int programs =
            patch_manager && patch_manager->host ? patch_manager->host->GetProgramCount() : kDefaultProgramCount;
        if (d1 < programs && patch_manager) patch_manager->ChangeProgram(d1, Now());
        break;
    }
    case 0xD0:
        Deliver(MakeAutomationId(AT_CHANNEL_PRESSURE), static_cast<float>(d1) / 127.0f);
        break;
    case 0xE0:
        // The first data byte holds the low seven bits. The centre, 0 and 64, is 8192 and gives
        // about 0.50003; 127 and 127 make 16383 and give 1.
        Deliver(MakeAutomationId(AT_PITCH_BEND), static_cast<float>(d1 + d2 * 128) / 16383.0f);
        break;
    default:
        break;
    }
}

void ug_patch_automator::OnControlChange(int controller, int value) noexcept
{
    switch (controller) {
    case CC_RPN_MSB:
    case CC_RPN_LSB:
        if (controller == CC_RPN_MSB)
            SetControllerMsb(&rpn_, value);
        else
            SetControllerLsb(&rpn_, value);
        // Selecting one kind of parameter clears the other, so that data entry goes to the kind
        // selected last.
        nrpn_ = kNoParameter;
        return;
    case CC_NRPN_MSB:
    case CC_NRPN_LSB:
        if (controller == CC_NRPN_MSB)
            SetControllerMsb(&nrpn_, value);
        else
            SetControllerLsb(&nrpn_, value);
        rpn_ = kNoParameter;
        return;
    case CC_DATA_MSB:
    case CC_DATA_LSB: {
        size_t slot = data_entry_values_.size() - 1;  // neither selected
        int32_t id = MakeAutomationId(AT_CONTROL_CHANGE, CC_DATA_MSB);
        if (rpn_ != kNoParameter) {
            // NRPNs take slots 0 to 0x3FFF and RPNs 0x4000 to 0x7FFF, so RPN 0 and NRPN 0 never
            // share a value. The mask keeps the index inside the array.
            slot = static_cast<size_t>((rpn_ & 0x3FFF) | 0x4000);
            id = MakeAutomationId(AT_RPN, rpn_ & 0x3FFF);
        } else if (nrpn_ != kNoParameter) {
            slot = nrpn_ & 0x3FFF;
            id = MakeAutomationId(AT_NRPN, nrpn_ & 0x3FFF);
        }
        uint16_t& entry = data_entry_values_[slot];
        if (controller == CC_DATA_MSB)
            SetDataEntryMsb(&entry, value);
        else
            SetDataEntryLsb(&entry, value);
        // Holds the value to 14 bits, so the quotient below cannot exceed 1.
        entry &= 0x3FFF;
        Deliver(id, static_cast<float>(entry) / 16383.0f);
        return;
    }
    default:
        break;
    }
    // The 7-bit value is moved to the upper half of a 14-bit one: 64 becomes 8192. The largest,
    // 127 * 128 = 16256, still fits in 16 bits.
    Deliver(MakeAutomationId(AT_CONTROL_CHANGE, controller),
            std::min(ControllerValueToFloat(static_cast<uint16_t>(value * 128)), 1.0f));
    // These two controllers are also delivered as ordinary values above. Then each key gets a
    // release, velocity before gate as in a note-off, with 0.5 as the velocity.
    if (controller == CC_ALL_SOUND_OFF || controller == CC_ALL_NOTES_OFF) {
        for (int key = 0; key < kKeys; ++key) {
            Deliver(MakeAutomationId(AT_VOICE_VELOCITY_OFF, key), 0.5f);
            Deliver(MakeAutomationId(AT_VOICE_GATE, key), 0.0f);
        }
    }
}

void ug_patch_automator::OnSysex(int count, const uint8_t* bytes) noexcept
{
    // F0, a manufacturer byte (or 00 and two more), then the message.
    if (count < 2) return;
    int manufacturer = bytes[1];
    if (manufacturer == 0) {
        if (count < 4) return;
        manufacturer = (bytes[2] << 8) + bytes[3];
    }
    if (manufacturer == kManufacturerRoland) {
        // The last data byte before checksum and end byte; none in a message
        // too short to have one after the manufacturer.
        if (count < 5 || !IsDataByte(bytes[count - 3])) return;
        Deliver(MakeAutomationId(AT_SYSEX), static_cast<float>(bytes[count - 3]) / 255.0f);
    } else if (manufacturer == kUniversalRealTime) {
        if (count < 4) return;
        if (bytes[3] == 0x0A) {
            // The length test comes first because byte 7 is read next. Byte 6 is the key whose
            // voice is ended, and it must be a data byte to be a valid key number.
            if (count < 8 || bytes[7] != 0x78 || !IsDataByte(bytes[6])) return;
            if (patch_manager && patch_manager->voices) patch_manager->voices->KillNote(Now(), bytes[6]);
        } else if (bytes[3] == 0x08) {
            ProcessTuningSysex(Now(), bytes, count);
        }
    }
}

void ug_patch_automator::OnTuningChange(uint32_t /*time*/, int key, int32_t /*value*/)
{
    if (key < 0 || key >= kKeys) return;
    // The pitch is read back through GetKeyPitch rather than from the value argument, so a
    // sounding key and a new note-on get the same number for the same tuning.
    Deliver(MakeAutomationId(AT_VOICE_PITCH, key), (GetKeyPitch(key) * 0.083333336f - 0.75f) * 0.1f);
}

void ug_patch_automator::RegisterTimeListener()
{
    if (listener_registered_) return;
    // Set before the host is looked up, so the first call decides: patch_manager and its host must
    // be in place by then.
    listener_registered_ = true;
    if (patch_manager && patch_manager->host) patch_manager->host->AddTimeInfoListener(this);
}

void ug_patch_automator::UpdateTransport(const VstTimeInfo& info) noexcept
{
    Wake();
    const bool host_playing = (info.flags & kVstTransportPlaying) != 0;
    if (!transport_seen_) {
        // First block: make the play state below fire whatever it is.
        transport_seen_ = true;
        playing_ = !host_playing;
    }
    // A tempo that is not a positive finite number is not taken: it would give
    // no sixteenth length to count with.
    const float tempo = static_cast<float>(info.tempo);
    if (std::isfinite(tempo) && tempo > 0.0f && tempo != tempo_) {
        tempo_ = tempo;
        DeliverHost(MakeAutomationId(AT_TIME_BPM), tempo);
        const float rate = GetSampleRate();
        // At least one sample per sixteenth, so that counting always moves on.
        sixteenth_length_ = std::max(rate * 15.0f / tempo, 1.0f);
    }
    if (host_playing != playing_) {
        playing_ = host_playing;
        Deliver(MakeAutomationId(AT_TIME_TRANSPORT_PLAYING), playing_ ? 1.0f : 0.0f);
        if (playing_) {
            restart_count_ = true;
            SetProcessFunction(&ug_patch_automator::TickSongPosition);
        } else {
            // Sixteenths are sent as quarter notes: 6 becomes 1.5.
            DeliverHost(MakeAutomationId(AT_TIME_SONG_POSITION), sixteenths_ * 0.25f);
            SetProcessFunction(&ug_base::TrySleep);
        }
    }
    const double quarters = info.ppqPos;
    // Leaving here keeps the count unchanged and restart_count_ set, so the next usable position
    // still sets the countdown outright.
    if (sixteenth_length_ <= 0.0f || !std::isfinite(quarters) || std::fabs(quarters) > 1e12) return;
    const double position = quarters * 4.0;
    const double whole = std::floor(position);
    const float counted = sixteenths_;
    sixteenths_ = static_cast<float>(whole);
    // For a position of 2.3 quarters, 9.2 sixteenths, whole is 9 and 0.8 of a sixteenth remains:
    // 4410 samples at a length of 5512.5.
    const float to_next = sixteenth_length_ * static_cast<float>(1.0 - (position - whole));
    float m = countdown_ - to_next;
    // Small drift is pulled back within half a sixteenth. When the transport
    // has just started, the countdown has not counted anything yet: it is the
    // host's distance to the next sixteenth, or the first tick would come a
    // sixteenth early.
    if (!restart_count_) {
        if (m > sixteenth_length_ * 0.5f) m -= sixteenth_length_;
        if (m < -sixteenth_length_ * 0.5f) m += sixteenth_length_;
    }
    restart_count_ = false;
    // Leaves countdown_ at to_next, or one sixteenth away from it where m was wrapped above.
    countdown_ -= m;
    // A jump by whole sixteenths needs no correction of the countdown, but
    // its new position is still told at once.
    if (std::fabs(m) > 0.001f || counted != sixteenths_)
        DeliverHost(MakeAutomationId(AT_TIME_SONG_POSITION), sixteenths_ * 0.25f);
}

void ug_patch_automator::TickSongPosition(int /*offset*/, int count) noexcept
{
    // No usable tempo seen yet: nothing to count with.
    if (sixteenth_length_ < 1.0f) return;
    float remaining = static_cast<float>(count);
    while (remaining > 0.0f && countdown_ <= remaining) {
        // Steps are whole samples and the fraction stays in countdown_, so ticks do not drift.
        // With count 256, countdown 100.5 and length 5512.5, the step is 100, the tick falls at
        // sample 100, and the countdown becomes 5513, then 5357 after the remaining 156. A
        // negative countdown steps one sample, so the loop still ends when the length is 1.
        const float step = countdown_ < 0.0f ? 1.0f : std::floor(countdown_);
        remaining -= step;
        sixteenths_ += 1.0f;
        countdown_ += sixteenth_length_ - step;
        const uint32_t at = sample_clock + static_cast<uint32_t>(static_cast<float>(count) - remaining);
        if (patch_manager) {
            const float quarters = sixteenths_ * 0.25f;
            patch_manager->SetHostControlValue(at, MakeAutomationId(AT_TIME_SONG_POSITION), &quarters, 4);
        }
    }
    countdown_ -= remaining;
}

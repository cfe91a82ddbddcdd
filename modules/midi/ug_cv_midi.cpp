/*
 * Watches a gate input and sends a note-on when it rises above 0 V and a note-off when it falls
 * back. OnPlugStateChange chooses the mode: a running gate is scanned sample by sample in
 * ScanGate, a static one is checked once before the module goes to sleep. Both paths end in
 * CheckGate, which compares with gate_state_ so that only a change sends a message.
 */
#include "modules/midi/ug_cv_midi.h"

#include <cmath>

#include "engine/VnAudioMaster.h"

namespace {

constexpr int kMaxNote = 127;
constexpr float kVoltsPerUnit = 10.0f;
constexpr double kMiddleAVolts = 5.0;
constexpr double kMiddleANote = 69.0;
constexpr double kMiddleAHz = 440.0;
constexpr float kHzPerVolt = 1000.0f;

int ClampNote(double note) noexcept
{
    // The range is settled before the cast, since converting a double that does not fit an int is
    // undefined.
    if (!(note > 0.0)) return 0;  // also for not a number
    if (note >= kMaxNote) return kMaxNote;
    return static_cast<int>(note);
}

}  // namespace

int ug_cv_midi::NoteOf(float pitch, int freq_scale) noexcept
{
    // Volts and hertz in single precision, as the input carries them: 0.44 V
    // is then exactly 440 Hz.
    const float volts = pitch * kVoltsPerUnit;
    if (freq_scale == FS_VOLT_PER_KHZ) {
        const float hz = volts * kHzPerVolt;
        if (!(hz > 0.0f)) return 0;
        // No half is added here, so 0.46 V (460 Hz, about 69.77) still gives note 69.
        return ClampNote(
            std::trunc((std::log2(static_cast<double>(hz)) - std::log2(kMiddleAHz)) * 12.0 + kMiddleANote));
    }
    // The added 0.5 rounds to the nearest note: 5.04 V gives 69.98 and so 69, 5.05 V gives 70.1
    // and so 70.
    return ClampNote(std::trunc((static_cast<double>(volts) - kMiddleAVolts) * 12.0 + kMiddleANote + 0.5));
}

int ug_cv_midi::VelocityOf(float velocity) noexcept
{
    const float v = std::trunc(velocity * 127.0f);
    // Written as a negated test so that not a number also gives 1. An input of 0.5 gives 63.5, cut
    // to 63.
    if (!(v >= 1.0f)) return 1;
    return v >= 127.0f ? 127 : static_cast<int>(v);
}

void ug_cv_midi::OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept
{
    Wake();
    if (!from || !from->to || from->to->index != PN_GATE) return;
    if (state == ST_RUN) {
        SetProcessFunction(&ug_cv_midi::ScanGate);
        return;
    }
    CheckGate(time, GetBlockPosition());
    SetProcessFunction(&ug_base::TrySleep);
}

void ug_cv_midi::ScanGate(int offset, int count) noexcept
{
    if (!gate_) return;
    for (int i = 0; i < count; ++i) {
        if ((gate_[offset + i] > 0.0f) != gate_state_) CheckGate(sample_clock + static_cast<uint32_t>(i), offset + i);
    }
}

void ug_cv_midi::CheckGate(uint32_t time, int index) noexcept
{
    if (!gate_ || index < 0 || index >= GetBlockSize()) return;
    const bool high = gate_[index] > 0.0f;
    if (high == gate_state_) return;
    gate_state_ = high;
    const uint32_t channel = channel_ < 0 ? 0u : static_cast<uint32_t>(channel_ & 0x0F);
    if (high) {
        const int velocity = VelocityOf(velocity_ ? velocity_[index] : 0.0f);
        // Kept for the note-off, which must name the same note even if the pitch input has moved
        // since.
        last_note_ = NoteOf(pitch_ ? pitch_[index] : 0.0f, freq_scale_);
        midi_out_.SendShortMsg(
            time, (0x90u | channel) | static_cast<uint32_t>(last_note_) << 8 | static_cast<uint32_t>(velocity) << 16);
    } else {
        midi_out_.SendShortMsg(time, (0x80u | channel) | static_cast<uint32_t>(last_note_) << 8 |
                                         static_cast<uint32_t>(kNoteOffVelocity) << 16);
    }
}

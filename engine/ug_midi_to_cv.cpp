/*
 * Turns a voice's note events into a stepped gate, ramped velocity and aftertouch, and a pitch
 * written sample by sample as slide plus bend. Handlers such as NoteOn and PitchBend set targets
 * and increments at the current sample_clock; SubProcess renders them afterwards. Gate edges go
 * through ScheduleCall and land a few samples after the note. Once the outputs settle, SubProcess
 * hands over to TrySleep, so a handler that changes an output must call Reinstate or the change
 * would not be rendered.
 */
#include "engine/ug_midi_to_cv.h"

#include <algorithm>
#include <cmath>

#include "engine/MidiHelpers.h"
#include "engine/VnAudioMaster.h"
#include "engine/ug_container.h"

namespace {

// Samples until a slide from `from` reaches `to` in steps of `step`.
int SlideLength(float from, float to, float step) noexcept
{
    // The added half makes the truncating cast round to nearest: 0.5 to 0.6 in steps of 0.01 gives
    // 10.5, so 10 samples.
    const float n = (to - from) / step + 0.5f;
    // Written as a negation so that NaN ends here too. A length of 0 makes SubProcess snap to the
    // target at once.
    if (!(n > 0.0f)) return 0;
    // Capped because casting a float beyond the range of int is undefined.
    return n > 1e9f ? 1000000000 : static_cast<int>(n);
}

}  // namespace

ug_midi_to_cv::ug_midi_to_cv()
{
    flags |= UGF_VOICE_GENERATOR | UGF_DRUM_TRIGGER;
    gate_.Init(ramped_output::JUMP, 4);
    velocity_.Init(ramped_output::CUBIC, 8);
    aftertouch_.Init(ramped_output::LINEAR, 4);
}

void ug_midi_to_cv::Open()
{
    ug_notesource::Open();
    pitch_out_ = GetPlug(PN_PITCH)->GetSamplePointer();
    TransmitPinState(PN_PITCH, sample_clock, ST_STATIC);
    velocity_.Bind(GetPlug(PN_VELOCITY));
    aftertouch_.Bind(GetPlug(PN_AFTERTOUCH));
    gate_.Bind(GetPlug(PN_GATE));
}

void ug_midi_to_cv::Resume() noexcept
{
    ug_notesource::Resume();
    gate_.ResetStaticCount();
    velocity_.ResetStaticCount();
    aftertouch_.ResetStaticCount();
    // The next note sets its velocity at once instead of ramping from the level held before the
    // pause.
    velocity_jump_ = true;
}

void ug_midi_to_cv::Reinstate()
{
    SetProcessFunction(&ug_midi_to_cv::CallSubProcess);
}

void ug_midi_to_cv::HandleEvent(VarnolaEvent* e) noexcept
{
    if (e->event_type == UET_DEFERRED_ACTION) {
        if (ug_container* c = GetParentContainer()) c->StartPendingNotes(e->time_stamp);
        return;
    }
    ug_notesource::HandleEvent(e);
}

void ug_midi_to_cv::OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept
{
    ug_notesource::OnPlugStateChange(time, from, state);
    if (from && from->to && from->to->index == PN_VOICE_ACTIVE) velocity_jump_ = true;
}

void ug_midi_to_cv::OnMidiMessage(int length, const uint8_t* bytes) noexcept
{
    if (length >= 1) {
        const uint8_t status = bytes[0];
        if ((status & 0xF0) == 0xA0) {
            // Key pressure ends here even when the message is too short to use; the base class has
            // no case for it.
            if (length >= 3)
                if (ug_container* c = GetParentContainer())
                    c->KeyPressure(sample_clock, bytes[1] & 0x7F, bytes[2] & 0x7F);
            return;
        }
        // No return in this branch: the base class must still see the message to release the
        // notes.
        if ((status & 0xF0) == 0xB0 && length >= 3 &&
            ((bytes[1] & 0x7F) == CC_ALL_SOUND_OFF || (bytes[1] & 0x7F) == CC_ALL_NOTES_OFF))
            if (ug_container* c = GetParentContainer()) c->ClearKeysDown();
    }
    ug_notesource::OnMidiMessage(length, bytes);
}

float ug_midi_to_cv::PortamentoInput() const noexcept
{
    if (!portamento_in_) return 0.0f;
    // With a block size of 0 the upper bound becomes 0, as std::clamp needs a low bound that does
    // not exceed the high one.
    const int pos = std::clamp(GetBlockPosition(), 0, std::max(GetBlockSize() - 1, 0));
    return portamento_in_[pos];
}

double ug_midi_to_cv::GlideSamples(float x, float sample_rate) noexcept
{
    // Each 0.1 of x doubles the time: 0.5 gives about 0.079 s, or 3473 samples at 44.1 kHz, and
    // 1.0 about 2.52 s.
    const double seconds = std::exp2(10.0 * static_cast<double>(x) - 26.0 / 3.0);
    if (!(seconds >= 0.00001)) return 0.0;
    const double samples = seconds * static_cast<double>(sample_rate);
    // Shorter than one sample (or not a number): no slide, and no division by
    // a length of zero.
    return samples >= 1.0 && std::isfinite(samples) ? samples : 0.0;
}

void ug_midi_to_cv::NoteOn(int key, int velocity, int32_t pitch) noexcept
{
    const uint32_t now = sample_clock;
    current_key = static_cast<int16_t>(key);
    Reinstate();
    bend_increment_ = 0.0f;
    const float bend0 = bends_ ? (*bends_)[0].bend : 0.0f;
    // A new note starts at the bend already in force, without a ramp. With a range of 12, a bend
    // of 0.5 becomes 0.05, which is six semitones.
    bend_current_ = bend_target_ = bend0 * static_cast<float>(bend_range) / 120.0f;

    // Must be read before the gate is dropped below, or a held previous note could go unnoticed.
    const bool legato = mono_mode != 0 && gate_.current > 0.0f;
    // In mono mode without retrigger the gate stays high into the new note. Otherwise it falls now
    // and rises kGateDelay samples later, which gives an envelope an edge to start on.
    if (retrigger != 0 || mono_mode == 0) gate_.Set(now, 0.0f);

    const float v = static_cast<float>(std::clamp(velocity, 0, 127)) / 127.0f;
    // A ramp lasts 60 samples plus 60 per unit of change, so going from 0.5 to 1.0 takes 90.
    if (velocity_jump_)
        velocity_.SetTarget(now, v, 0);
    else
        velocity_.SetTarget(now, v, static_cast<int>(std::fabs(v - velocity_.current) * 60.0f + 60.0f));
    ScheduleCall(now + kGateDelay, &ug_midi_to_cv::GateOn);
    velocity_jump_ = false;

    // The pitch argument counts 1/16384 semitones: key 81 arrives as 1327104 and gives 12 / 120 +
    // 0.5 = 0.6, one octave above key 69.
    const float target = (static_cast<float>(pitch) / 16384.0f - 69.0f) / 120.0f + 0.5f;
    const float x = PortamentoInput();
    const double glide = legato && x != 0.0f ? GlideSamples(x, GetSampleRate()) : 0.0;
    if (glide > 0.0) {
        block_increment_ = static_cast<float>((target - block_position_) / glide);
    } else {
        block_increment_ = 0.0f;
        block_position_ = target;
    }
    block_target_ = target;

    // The audible slide starts from the block tracker, which SubProcess advances even when it
    // writes no pitch samples.
    slide_current_ = block_position_;
    slide_target_ = target;
    slide_increment_ = glide > 0.0 ? static_cast<float>((target - slide_current_) / glide) : 0.0f;
    if (slide_increment_ == 0.0f) slide_current_ = target;
    const bool moving = slide_increment_ != 0.0f || bend_increment_ != 0.0f;
    TransmitPinState(PN_PITCH, now, moving ? ST_RUN : ST_STATIC);
    ResetStaticCount();
}

void ug_midi_to_cv::NoteOff(int /*key*/, int /*velocity*/) noexcept
{
    Reinstate();
    // Delayed as much as GateOn, so the gate keeps the note's length: on at 100 and off at 200
    // gives 103 to 203.
    ScheduleCall(sample_clock + kGateDelay, &ug_midi_to_cv::GateOff);
}

void ug_midi_to_cv::GateOn(ug_base* m)
{
    auto* self = static_cast<ug_midi_to_cv*>(m);
    self->Reinstate();
    self->gate_.Set(self->sample_clock, 1.0f);
    self->gate_on_time_ = self->sample_clock;
}

void ug_midi_to_cv::GateOff(ug_base* m)
{
    auto* self = static_cast<ug_midi_to_cv*>(m);
    self->Reinstate();
    // The gate stays high for at least one sample.
    if (self->gate_on_time_ == self->sample_clock) {
        // If both calls fall on sample 103, the gate opens there and closes at 104.
        self->ScheduleCall(self->sample_clock + 1, &ug_midi_to_cv::GateOff);
        return;
    }
    self->gate_.Set(self->sample_clock, 0.0f);
}

void ug_midi_to_cv::PitchBend(float bend) noexcept
{
    Reinstate();
    bend_target_ = static_cast<float>(bend_range) * bend / 120.0f;
    const float was = bend_increment_;
    // The bend ramps over 1/60 s, 800 samples at 48 kHz, so a full bend with range 12 moves 0.1 in
    // steps of 0.000125.
    bend_increment_ = (bend_target_ - bend_current_) / (GetSampleRate() / 60.0f);
    if (!std::isfinite(bend_increment_)) bend_increment_ = 0.0f;
    if (was == 0.0f && bend_increment_ != 0.0f) {
        ResetStaticCount();
        TransmitPinState(PN_PITCH, sample_clock, ST_RUN);
    }
}

void ug_midi_to_cv::Aftertouch(float pressure) noexcept
{
    Reinstate();
    aftertouch_.Set(sample_clock, pressure);
}

void ug_midi_to_cv::Retune(float pitch) noexcept
{
    Reinstate();
    // Ends a slide in progress; a bend ramp carries on and keeps the pin in the running state.
    block_increment_ = 0.0f;
    slide_increment_ = 0.0f;
    slide_target_ = slide_current_ = pitch;
    ResetStaticCount();
    TransmitPinState(PN_PITCH, sample_clock, bend_increment_ != 0.0f ? ST_RUN : ST_STATIC);
}

void ug_midi_to_cv::SubProcess(int offset, int count) noexcept
{
    bool may_sleep = true;
    if (block_increment_ != 0.0f) {
        const float remaining = (block_target_ - block_position_) / block_increment_;
        // With 100 samples left and a count of 64 the tracker moves 64 steps; with 36 left it
        // lands exactly on the target and cannot overshoot.
        if (remaining > static_cast<float>(count)) {
            block_position_ += block_increment_ * static_cast<float>(count);
            may_sleep = false;
        } else {
            block_position_ = block_target_;
            block_increment_ = 0.0f;
        }
    }
    // static_count is the number of steady samples still to write; once it is used up the pitch
    // buffer is left as it is.
    if (static_count > 0 && pitch_out_) {
        float* out = pitch_out_ + offset;
        int written = 0;
        if (slide_increment_ != 0.0f || bend_increment_ != 0.0f) {
            may_sleep = false;
            while (written < count && (slide_increment_ != 0.0f || bend_increment_ != 0.0f)) {
                const int slide_end =
                    slide_increment_ != 0.0f ? SlideLength(slide_current_, slide_target_, slide_increment_) : count;
                const int bend_end =
                    bend_increment_ != 0.0f ? SlideLength(bend_current_, bend_target_, bend_increment_) : count;
                // Each pass stops at the nearest of sub-block end, slide end and bend end, so both
                // increments are constant in the inner loop.
                const int n = std::min({count - written, slide_end, bend_end});
                // In locals: the output may alias these members, which would
                // cost a load and a store of each per sample.
                float slide = slide_current_;
                float bend = bend_current_;
                const float slide_step = slide_increment_;
                const float bend_step = bend_increment_;
                float* dest = out + written;
                for (int i = 0; i < n; ++i) {
                    slide += slide_step;
                    bend += bend_step;
                    dest[i] = slide + bend;
                }
                slide_current_ = slide;
                bend_current_ = bend;
                written += n;
                bool ended = false;
                if (slide_increment_ != 0.0f && n == slide_end) {
                    // Assigning the exact target removes the rounding error of the summed steps.
                    slide_current_ = slide_target_;
                    slide_increment_ = 0.0f;
                    ended = true;
                }
                if (bend_increment_ != 0.0f && n == bend_end) {
                    bend_current_ = bend_target_;
                    bend_increment_ = 0.0f;
                    ended = true;
                }
                if (ended && slide_increment_ == 0.0f && bend_increment_ == 0.0f) {
                    // Stamped with the first steady sample: a slide that ends after 20 of 64
                    // samples reports sample_clock + 20, and the other 44 are filled below.
                    TransmitPinState(PN_PITCH, sample_clock + static_cast<uint32_t>(written), ST_STATIC);
                    ResetStaticCount();
                }
            }
            std::fill(out + written, out + count, slide_current_ + bend_current_);
        } else {
            std::fill_n(out, count, slide_current_ + bend_current_);
            static_count -= count;
            if (static_count > 0) may_sleep = false;
        }
    }
    gate_.Process(offset, count, may_sleep);
    velocity_.Process(offset, count, may_sleep);
    aftertouch_.Process(offset, count, may_sleep);
    if (may_sleep) SetProcessFunction(&ug_base::TrySleep);
}

/*
 * Plays one soundfont zone per voice under a four-stage envelope. NoteOn has SelectZone pick the
 * zone, sets the pitch step and starts the attack; PlayNote then renders blocks and calls
 * NextStage whenever a stage runs out. When the release or the sample is over, the process
 * function moves to Ending, then SilentCountdown, then the base's TrySleep. A set zone_ marks a
 * note in progress, and UpdatePitch and NextStage read it unchecked, so callers have to make sure
 * of it first.
 */
#include "modules/generators/ug_sample_player2.h"

#include <algorithm>
#include <cmath>

#include "engine/SampleClock.h"
#include "engine/UPlug.h"
#include "engine/ug_container.h"

ug_sample_player2::ug_sample_player2()
{
    flags |= UGF_VOICE_GENERATOR;
    midi_channel = -1;
}

void ug_sample_player2::Open()
{
    ug_notesource::Open();
    // A voice copied while the pitch is bent starts from the bend the original last received.
    if (auto* original = dynamic_cast<ug_sample_player2*>(GetCloneOriginal())) bend_ = original->bend_;
    stage_ = STAGE_IDLE;
    level_ = 0.0f;
    step_ = 0.0f;
    has_stage_end_ = false;
    TakeInterpolationTable(*this);
    AttachBank(*this, CString());
    SetProcessFunction(&ug_sample_player2::SilentCountdown);
    ResetStaticCount();
    TransmitPinState(PN_LEFT_OUT, sample_clock, ST_STATIC);
    TransmitPinState(PN_RIGHT_OUT, sample_clock, ST_STATIC);
}

void ug_sample_player2::Close()
{
    ug_notesource::Close();
    // zone_ was found in the bank, so it is dropped before the bank is released.
    zone_ = nullptr;
    ReleaseBank();
}

int ug_sample_player2::EditedChannel() noexcept
{
    SoundFontPanel* panel = Panel(*this);
    return panel ? std::clamp(panel->EditedChannel(), 0, SoundFontBank::kChannels - 1) : 0;
}

void ug_sample_player2::HandleEvent(VarnolaEvent* e) noexcept
{
    if (e->event_type == UET_DEFERRED_ACTION) {
        if (ug_container* c = GetParentContainer()) c->StartPendingNotes(e->time_stamp);
        return;
    }
    ug_notesource::HandleEvent(e);
}

void ug_sample_player2::OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept
{
    const int pin = from && from->to ? from->to->index : -1;
    if (pin == PN_BANK || pin == PN_PATCH) {
        // Voice copies play the same bank, so one instance makes the change for them.
        if (!IsFirstInstance()) return;
        if (pin == PN_BANK)
            BankSelect(EditedChannel(), bank_number_);
        else
            MidiProgramChange(EditedChannel(), patch_number_);
        return;
    }
    ug_notesource::OnPlugStateChange(time, from, state);
}

void ug_sample_player2::OnMidiMessage(int length, const uint8_t* bytes) noexcept
{
    if (!bank_ || length < 1) return;
    // The low four bits of the status byte are the channel: 0x93 tests channel index 3.
    if (!bank_->Channel(bytes[0] & 0x0F).enabled.load(std::memory_order_relaxed)) return;
    ug_notesource::OnMidiMessage(length, bytes);
}

void ug_sample_player2::OnMidiChannelChange() noexcept
{
    RequestGuiRefresh();
}

void ug_sample_player2::BankSelect(int channel, int bank) noexcept
{
    ClearRomWarning(*this);
    if (bank_) bank_->SetChannelBank(channel, bank);
    RequestGuiRefresh();
}

void ug_sample_player2::MidiProgramChange(int channel, int program) noexcept
{
    ClearRomWarning(*this);
    if (bank_) bank_->SetChannelPreset(channel, program);
    RequestGuiRefresh();
}

void ug_sample_player2::HandleUiNotify(int code, int value) noexcept
{
    switch (code) {
    case 1:
        if (SoundFontPanel* panel = Panel(*this); panel && bank_) {
            for (int c = 0; c < SoundFontBank::kChannels; ++c) {
                const SoundFontPanel::ChannelChoice choice = panel->GetChannelChoice(c);
                bank_->SetChannelBank(c, choice.bank);
                bank_->SetChannelPreset(c, choice.program);
            }
        }
        RequestGuiRefresh();
        break;
    case 9:
        // The panel loaded another bank: the note ends; the bank the panel
        // holds now is taken when the engine starts again.
        if (zone_) NoteFinished();
        break;
    default:
        ug_base::HandleUiNotify(code, value);
        break;
    }
}

void ug_sample_player2::NoteOn(int key, int velocity, int32_t /*pitch*/) noexcept
{
    Wake();
    current_key = static_cast<int16_t>(key);
    const ZoneChoice choice = SelectZone(0, key, velocity);
    // On a refusal SelectZone has left zone_ null, so a later NoteOff or PitchBend passes this
    // note by.
    if (choice != ZoneChoice::PLAYABLE) {
        if (choice == ZoneChoice::ROM) SetRomWarning(*this);
        SetProcessFunction(&ug_sample_player2::SilentCountdown);
        ResetStaticCount();
        stage_ = STAGE_IDLE;
        has_stage_end_ = false;
        return;
    }
    ClearRomWarning(*this);
    if (walk_.stereo)
        SetProcessFunction(&ug_sample_player2::PlayNote<true>);
    else
        SetProcessFunction(&ug_sample_player2::PlayNote<false>);
    TransmitPinState(PN_LEFT_OUT, sample_clock, ST_RUN);
    TransmitPinState(PN_RIGHT_OUT, sample_clock, ST_RUN);
    UpdatePitch();
    // Idle is the state from which NextStage starts the attack at level 0, also when an earlier
    // note was still sounding.
    stage_ = STAGE_IDLE;
    NextStage();
}

void ug_sample_player2::NoteOff(int /*key*/, int /*velocity*/) noexcept
{
    Wake();
    if (zone_ && stage_ < STAGE_RELEASE) {
        // Posing as sustain sends NextStage into the release from whatever level is reached: a key
        // let go at 0.4 during the attack ramps from 0.4 to 0.
        stage_ = STAGE_SUSTAIN;
        NextStage();
    }
}

void ug_sample_player2::PitchBend(float bend) noexcept
{
    bend_ = bend;
    if (zone_) UpdatePitch();
}

// Sums the tunings in half steps, 12 to the octave: key 72 on root 60 at a scale tuning of 100
// gives 12, a ratio of 2. A 22050 Hz sample at an output rate of 44100 Hz then moves 2 * 0.5 = 1
// point per sample. current_key has to be set before the call.
void ug_sample_player2::UpdatePitch() noexcept
{
    const Jzone& z = *zone_;
    const ZoneSample& s = z.sample;
    const int root =
        z.GetGenerator(GEN_OVERRIDING_ROOT_KEY) >= 0 ? z.GetGenerator(GEN_OVERRIDING_ROOT_KEY) : s.recorded_key;
    const int channel = std::clamp(static_cast<int>(midi_channel), 0, SoundFontBank::kChannels - 1);
    const float range = bends_ ? (*bends_)[static_cast<size_t>(channel)].range : 2.0f;
    const auto half_steps =
        static_cast<float>(static_cast<double>(z.GetGenerator(GEN_FINE_TUNE) + s.pitch_correction) * 0.01 +
                           z.GetGenerator(GEN_COARSE_TUNE) +
                           (current_key - root) * (z.GetGenerator(GEN_SCALE_TUNING) * 0.01) + range * bend_);
    walk_.increment =
        ToIncrement(std::exp2(half_steps * (1.0f / 12.0f)) * static_cast<float>(s.sample_rate) / GetSampleRate());
}

void ug_sample_player2::Ramp(float target, int timecents) noexcept
{
    const float samples = EnvelopeStageSamples(timecents, GetSampleRate());
    target_ = target;
    step_ = (target - level_) / samples;
    // The end time drops the fraction while the step keeps it: a rise from 0 to 1 over 100.5
    // samples ends after 100 steps, at about 0.995, and the next stage goes on from there.
    stage_end_time_ = sample_clock + static_cast<uint32_t>(samples);
    has_stage_end_ = true;
}

// On entry stage_ names the stage just ended. With has_stage_end_ cleared first, sustain gets no
// end time and holds until NoteOff or the end of the sample.
void ug_sample_player2::NextStage() noexcept
{
    has_stage_end_ = false;
    const Jzone& z = *zone_;
    switch (stage_) {
    case STAGE_IDLE:
        level_ = 0.0f;
        Ramp(1.0f, z.attack);
        stage_ = STAGE_ATTACK;
        break;
    case STAGE_ATTACK:
        Ramp(z.sustain_level, z.decay);
        stage_ = STAGE_DECAY;
        break;
    case STAGE_DECAY:
        level_ = target_ = z.sustain_level;
        step_ = 0.0f;
        stage_ = STAGE_SUSTAIN;
        if (z.sustain_level <= 0.0f) NoteFinished();
        break;
    case STAGE_SUSTAIN:
        Ramp(0.0f, z.release);
        stage_ = STAGE_RELEASE;
        break;
    default:
        stage_ = STAGE_IDLE;
        step_ = 0.0f;
        level_ = target_ = 0.0f;
        SetProcessFunction(&ug_sample_player2::Ending);
        if (ug_container* c = GetParentContainer()) c->ClearVoiceNote(this);
        zone_ = nullptr;
        break;
    }
}

void ug_sample_player2::NoteFinished() noexcept
{
    SetProcessFunction(&ug_sample_player2::Ending);
    if (ug_container* c = GetParentContainer()) c->ClearVoiceNote(this);
    zone_ = nullptr;
    stage_ = STAGE_IDLE;
    has_stage_end_ = false;
}

// Cuts the block at stage ends, so that an envelope turn falls on its own sample: with 64 samples
// to do and an end 20 in, it plays 20, calls NextStage, then plays 44. A changed process_function
// is the sign that the note is over.
template <bool Stereo>
void ug_sample_player2::PlayNote(int offset, int count) noexcept
{
    const uint32_t start = sample_clock;
    float* left = left_ + offset;
    float* right = right_ + offset;
    const ProcessFunc self = process_function;
    int i = 0;
    while (i < count) {
        int n = count - i;
        if (has_stage_end_) {
            const int32_t until = ClockDistance(stage_end_time_, start + static_cast<uint32_t>(i));
            if (until <= 0) {
                // Ramp counts from sample_clock, so the clock stands at the exact sample during
                // the call and then returns to the block's start.
                sample_clock = start + static_cast<uint32_t>(i);
                NextStage();
                sample_clock = start;
                if (process_function != self) break;
                continue;
            }
            n = std::min(n, static_cast<int>(until));
        }
        const bool held = stage_ < STAGE_RELEASE;
        for (const int end = i + n; i < end; ++i) {
            if (!walk_.Advance(held)) {
                sample_clock = start + static_cast<uint32_t>(i);
                NoteFinished();
                sample_clock = start;
                break;
            }
            // Rounding in the sum never carries the level past its target
            // (below 0 it would play the sample inverted).
            level_ = step_ < 0.0f ? std::max(level_ + step_, target_) : std::min(level_ + step_, target_);
            const float main = Main() * level_;
            if constexpr (Stereo) {
                // A stereo zone's own points go to the right and its partner's to the left.
                right[i] = main;
                left[i] = Partner() * level_;
            } else {
                left[i] = main;
                right[i] = main;
            }
        }
        if (process_function != self) break;
    }
    // Silences what is left when the note ended inside the block; otherwise i equals count and
    // nothing is written.
    std::fill(left + i, left + count, 0.0f);
    std::fill(right + i, right + count, 0.0f);
}

// Plays one silent block after the note and stamps the stop at that block's end, then restarts the
// static count for the countdown.
void ug_sample_player2::Ending(int offset, int count) noexcept
{
    std::fill_n(left_ + offset, count, 0.0f);
    std::fill_n(right_ + offset, count, 0.0f);
    const uint32_t end = sample_clock + static_cast<uint32_t>(count);
    TransmitPinState(PN_LEFT_OUT, end, ST_STOP);
    TransmitPinState(PN_RIGHT_OUT, end, ST_STOP);
    ResetStaticCount();
    SetProcessFunction(&ug_sample_player2::SilentCountdown);
}

void ug_sample_player2::SilentCountdown(int offset, int count) noexcept
{
    std::fill_n(left_ + offset, count, 0.0f);
    std::fill_n(right_ + offset, count, 0.0f);
    // Blocks of 64 take a count of 100 to 36 and then to -28, so the second one hands over to
    // TrySleep.
    static_count -= count;
    if (static_count < 0) SetProcessFunction(&ug_base::TrySleep);
}

template void ug_sample_player2::PlayNote<false>(int, int) noexcept;
template void ug_sample_player2::PlayNote<true>(int, int) noexcept;

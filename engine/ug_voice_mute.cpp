#include "engine/ug_voice_mute.h"

#include <algorithm>
#include <cmath>

#include "engine/SampleClock.h"
#include "engine/Voice.h"
#include "engine/static_countdown.h"
#include "engine/ug_container.h"

void ug_voice_mute::Open()
{
    voice_ = nullptr;
    list_ = nullptr;
    if (ug_container* c = GetParentContainer()) {
        if (voice_number >= 0 && voice_number < c->VoiceCount()) voice_ = c->GetVoice(voice_number);
        list_ = c;
    }
    fade_length_ = std::max(1, static_cast<int>(std::lround(GetSampleRate() * kEndFade)));
    fade_left_ = 0;
    passing_ = voice_ == nullptr;
    SetProcessFunction(passing_ ? &ug_voice_mute::PassThenSleep : &ug_voice_mute::Hold);
    ug_base::Open();
    if (!passing_ && output_) {
        std::fill_n(output_, GetBlockSize(), 0.0f);
        TransmitPinState(PN_OUT, sample_clock, ST_STATIC);
    }
}

int ug_voice_mute::InputState() const noexcept
{
    const UPlug* in = PlugAt(PN_IN);
    return in ? in->stream_state : ST_STOP;
}

bool ug_voice_mute::EndWanted() const noexcept
{
    return voice_ && voice_->state == VOICE_ENDING && list_ && list_->NotesWaiting();
}

void ug_voice_mute::Follow(uint32_t time, int state)
{
    TransmitPinState(PN_OUT, time, state == ST_RUN ? ST_RUN : ST_STATIC);
    FollowStreamState(*this, state, &ug_voice_mute::Pass, &ug_voice_mute::PassThenSleep);
}

void ug_voice_mute::StartHolding() noexcept
{
    passing_ = false;
    fade_left_ = 0;
    SetProcessFunction(&ug_voice_mute::Hold);
}

void ug_voice_mute::OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept
{
    // Held silent, the input's state is taken up when the voice's note starts.
    if (!passing_) return;
    // Only the signal's own state counts. A new "Level" or "Drum Voice" value
    // (every note source flagged as a drum trigger sets the latter at open)
    // arrives as a static change of that pin; taken for the signal's, it put
    // the mute to sleep in front of an oscillator that streams from its open
    // on and never announces its state again.
    const UPlug* in = PlugAt(PN_IN);
    Follow(time, from && from->to == in ? state : InputState());
}

void ug_voice_mute::Suspend() noexcept
{
    if (output_) std::fill_n(output_, GetBlockSize(), 0.0f);
    TransmitPinState(PN_OUT, sample_clock, ST_STATIC);
    if (voice_) StartHolding();
    ug_base::Suspend();
}

void ug_voice_mute::Resume() noexcept
{
    const bool was_suspended = (flags & UGF_SUSPENDED) != 0;
    ug_base::Resume();
    if (!was_suspended) return;
    if (!voice_) {
        Follow(sample_clock, InputState());
        return;
    }
    // A mute that slept before its voice did has no event to wake it, and
    // Hold must run to open at the note's sample.
    if (IsIdle()) WakeFor(static_cast<uint32_t>(voice_->start_time));
}

void ug_voice_mute::Hold(int offset, int count) noexcept
{
    int silent = count;
    if (voice_ && voice_->state == VOICE_ACTIVE && !voice_->IsUnused()) {
        const int32_t until = ClockDistance(static_cast<uint32_t>(voice_->start_time), sample_clock);
        silent = std::clamp(until, 0, count);
    }
    std::fill_n(output_ + offset, silent, 0.0f);
    if (silent == count) return;
    passing_ = true;
    const int state = InputState();
    Follow(sample_clock + static_cast<uint32_t>(silent), state);
    if (state == ST_RUN)
        Pass(offset + silent, count - silent);
    else
        PassThenSleep(offset + silent, count - silent);
}

void ug_voice_mute::Copy(int offset, int count) noexcept
{
    float* out = output_ + offset;
    if (!input_) {
        std::fill_n(out, count, 0.0f);
        return;
    }
    const float* in = input_ + offset;
    if (level_ == 1.0f)
        std::copy_n(in, count, out);
    else
        for (int i = 0; i < count; ++i) out[i] = in[i] * level_;
}

void ug_voice_mute::FadeOut(int offset, int count) noexcept
{
    const int n = std::min(count, fade_left_);
    float* out = output_ + offset;
    const float step = level_ / static_cast<float>(fade_length_);
    for (int i = 0; i < n; ++i) {
        const float gain = step * static_cast<float>(fade_left_ - 1 - i);
        out[i] = input_ ? input_[offset + i] * gain : 0.0f;
    }
    fade_left_ -= n;
    if (fade_left_ > 0) return;
    std::fill_n(out + n, count - n, 0.0f);
    TransmitPinState(PN_OUT, sample_clock + static_cast<uint32_t>(n), ST_STATIC);
    StartHolding();
}

void ug_voice_mute::Write(int offset, int count) noexcept
{
    if (fade_left_ > 0)
        FadeOut(offset, count);
    else
        Copy(offset, count);
}

void ug_voice_mute::Pass(int offset, int count) noexcept
{
    // Only a streaming signal needs the fade: a static one lets the voice
    // monitor retire the voice by itself.
    if (fade_left_ == 0 && EndWanted()) fade_left_ = fade_length_;
    Write(offset, count);
}

void ug_voice_mute::PassThenSleep(int offset, int count) noexcept
{
    // A fade under way goes on when the signal turns static.
    Write(offset, count);
    if (passing_) CountDownToSleep(*this, count);
}

/*
 * Sends the notes of rendered bars as short MIDI messages, one step per clock. A clock comes
 * either from a scheduled call that books its own successor or from a clock byte at the input, and
 * both lead to OnClock, which advances two bar iterators and calls NextBar once the bar has had
 * its length in clocks. NextBar chooses the pattern and has it ready in one of two bars, so the
 * tail of the old bar can finish on one iterator while the new bar starts on the other. Play
 * records the shift a note started with, which its end depends on.
 */
#include "modules/midi/ug_step_sequencer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kMidiClock = 0xF8;
constexpr uint32_t kMidiStart = 0xFA;
constexpr uint32_t kMidiContinue = 0xFB;
constexpr uint32_t kMidiStop = 0xFC;
constexpr int kMaxNote = 127;
// The beat light: on at every second beat's first clock, off an eighth later.
constexpr int32_t kBeatPeriod = 48;
constexpr int32_t kBeatOffClock = 12;
constexpr float kSecondsPerMinute = 60.0f;

// Status goes in the low byte and the data bytes above it: Pack(0x90, 60, 100) gives 0x643C90.
constexpr uint32_t Pack(uint32_t status, uint32_t d1, uint32_t d2) noexcept
{
    return status | d1 << 8 | d2 << 16;
}

// Transposing can leave the MIDI range: note 120 shifted by 24 is 144 and goes out as 127.
constexpr uint32_t ClampNote(int32_t note) noexcept
{
    return static_cast<uint32_t>(std::clamp(note, 0, kMaxNote));
}

}  // namespace

ug_step_sequencer::ug_step_sequencer()
{
    // Zero would mean "sounding, untransposed", so the array's zeroed default cannot stand for
    // silence.
    sounding_.fill(kNotSounding);
    SetProcessFunction(&ug_base::TrySleep);
}

void ug_step_sequencer::SetTempo(float bpm) noexcept
{
    if (!(bpm >= kMinBpm)) bpm = kMinBpm;  // also not a number
    if (bpm > kMaxBpm) bpm = kMaxBpm;
    bpm_.store(bpm, std::memory_order_relaxed);
}

uint32_t ug_step_sequencer::Channel() const noexcept
{
    return channel_ < 0 ? 0u : static_cast<uint32_t>(channel_ & 0x0F);
}

void ug_step_sequencer::Open()
{
    ug_base::Open();
    SetProcessFunction(&ug_base::TrySleep);
    current_bar_ = 0;
    for (MidiBar& bar : bars_) bar.Clear();
    a_ = MidiBarIterator{};
    b_ = MidiBarIterator{};
    current_it_ = &a_;
    chain_position_ = 0;
    chain_ended_ = false;
    running_ = false;
    clock_pending_ = false;
    fraction_ = 0.0f;
    clocks_in_bar_ = 0;
    sounding_.fill(kNotSounding);
    // The first clock needs a started iterator, so the bar is prepared before the clock is
    // scheduled.
    NextBar();
    if (clock_sync_ == CS_INTERNAL) {
        clock_pending_ = true;
        ScheduleCall(sample_clock, &ClockThunk);
        Send(kMidiStart);
    }
}

void ug_step_sequencer::OnPlugStateChange(uint32_t /*time*/, Connector* from, int /*state*/) noexcept
{
    // Switched back to its own clock: it starts ticking again.
    if (from && from->to && from->to->index == PN_CLOCK_SYNC && clock_sync_ == CS_INTERNAL && !clock_pending_) {
        // Tested and set so that only one chain of scheduled clocks exists. A call still pending
        // from before the switch carries on by itself, and a second chain would double the tempo.
        clock_pending_ = true;
        fraction_ = 0.0f;
        ScheduleCall(sample_clock, &ClockThunk);
    }
}

void ug_step_sequencer::HandleEvent(VarnolaEvent* e) noexcept
{
    if (e->event_type == UET_EVENT_MIDI && e->parm2 > 0 && e->parm2 <= kEventInlineBytes) {
        OnMidiIn(e->parm2, e->Data());
        return;
    }
    if (e->event_type == UET_EVENT_MIDI) return;  // system exclusive
    ug_base::HandleEvent(e);
}

void ug_step_sequencer::OnScheduledClock() noexcept
{
    clock_pending_ = false;
    // Under MIDI sync the chain ends here, because nothing books another call.
    if (clock_sync_ != CS_INTERNAL) return;
    OnClock();
    ScheduleNextClock();
}

void ug_step_sequencer::ScheduleNextClock() noexcept
{
    // At 44100 Hz and 120 bpm this is 44100 / (2 * 24) = 918.75 samples.
    const float samples_per_clock =
        GetSampleRate() / (bpm_.load(std::memory_order_relaxed) / kSecondsPerMinute * kClocksPerQuarter);
    const float u = samples_per_clock + fraction_;
    // The part of a sample lost by truncation is carried over. At 918.75 the steps are 918, 919,
    // 919 and 919, which add up to exactly four clocks, so the tempo does not drift.
    fraction_ = u - std::floor(u);
    clock_pending_ = true;
    ScheduleCall(sample_clock + static_cast<uint32_t>(u), &ClockThunk);
}

void ug_step_sequencer::OnClock() noexcept
{
    Send(kMidiClock);
    PlayIterator(b_);
    PlayIterator(a_);
    const int32_t beat_clock = clocks_in_bar_ % kBeatPeriod;
    if (beat_clock == 0 || beat_clock == kBeatOffClock) {
        beat_.store(beat_clock == 0 ? kBeatOn : 0, std::memory_order_relaxed);
        RequestGuiRefresh();
    }
    // Counted after the beat test, so a bar's first clock is number 0. NextBar runs after the last
    // clock has played, and the new bar is first heard at the next one.
    ++clocks_in_bar_;
    // A bar of no length moves on at every clock rather than never.
    if (clocks_in_bar_ >= bars_[static_cast<size_t>(current_bar_)].Length()) NextBar();
}

// Plays what is due at this clock. An event with delta 2 at the start of a bar is counted at
// clocks 0 and 1 and sent at clock 2; events with delta 0 behind it go out in the same pass.
void ug_step_sequencer::PlayIterator(MidiBarIterator& it) noexcept
{
    while (it.HasEvent()) {
        const MidiEvent& e = it.Event();
        if (it.count != e.delta) {
            ++it.count;
            return;
        }
        ++it.next;
        it.count = 0;
        if (e.message == 0) return;  // a rest ends this iterator's clock
        Play(e.message);
    }
}

void ug_step_sequencer::Play(uint32_t message) noexcept
{
    const uint32_t status = message & 0xFF;
    const uint32_t d2 = (message >> 16) & 0xFF;
    const auto note = static_cast<int32_t>((message >> 8) & 0x7F);
    const uint32_t c = Channel();
    if (status >= 0xF0) {
        Send(message);
        return;
    }
    switch (status & 0xF0) {
    case 0x80: {
        int32_t& shift = sounding_[static_cast<size_t>(note)];
        // A note that is not sounding (stopped by All Notes Off) has nothing
        // left to stop.
        if (shift == kNotSounding) return;
        // Uses the shift stored at the start, not the present one. A stored 60 begun at +2 sounds
        // as 62 and is ended as 62, even if the transposition has since become 5.
        Send(Pack(0x80 | c, ClampNote(note + shift), d2));
        shift = kNotSounding;
        return;
    }
    case 0x90:
        sounding_[static_cast<size_t>(note)] = transposition_;
        Send(Pack(0x90 | c, ClampNote(note + transposition_), d2));
        return;
    default:
        // Keeps the data bytes and the message kind but replaces the channel: status 0xB3 becomes
        // 0xB0 when Channel() is 0.
        Send((message & ~0xFFu) | (status & 0xF0) | c);
        return;
    }
}

void ug_step_sequencer::NextBar() noexcept
{
    clocks_in_bar_ = 0;
    int32_t pattern = source_ ? source_->CurrentPattern() : -1;
    if (source_ && source_->ChainMode() && !chain_ended_) {
        ++chain_position_;
        if (chain_position_ >= PatternSource::kChainLength) {
            // Past the last entry the chain has ended: the bar plays the
            // current pattern, as every later one does.
            chain_position_ = PatternSource::kChainLength - 1;
            chain_ended_ = true;
            reload_.store(false, std::memory_order_relaxed);
        } else {
            pattern = source_->ChainEntry(chain_position_);
            if (pattern < 0) {
                chain_ended_ = true;
                reload_.store(false, std::memory_order_relaxed);
            }
        }
    }
    song_position_.store(chain_position_, std::memory_order_relaxed);
    // The end of the previous bar may still be sounding on A.
    MidiBarIterator& it = a_.HasEvent() ? b_ : a_;
    // Rewind restarts the bar through this pointer, whichever iterator was chosen.
    current_it_ = &it;
    const bool reload = reload_.load(std::memory_order_acquire);
    if (bars_[static_cast<size_t>(current_bar_)].Pattern() != pattern || reload) {
        // Changes to the other bar, since an iterator may still be reading the end of this one. If
        // the other bar already holds the pattern it is used again, so two alternating patterns
        // need no new rendering.
        current_bar_ ^= 1;
        MidiBar& bar = bars_[static_cast<size_t>(current_bar_)];
        if (bar.Pattern() != pattern || reload) {
            bar.Clear();
            if (source_) source_->FillBar(pattern, bar);
            bar.SetPattern(pattern);
            reload_.store(false, std::memory_order_release);
        }
    }
    it.Start(&bars_[static_cast<size_t>(current_bar_)]);
    RequestGuiRefresh();
}

void ug_step_sequencer::OnMidiIn(int count, const uint8_t* bytes) noexcept
{
    if (count <= 0 || !bytes) return;
    const uint8_t status = bytes[0];
    if (status >= 0xF0) {
        if (clock_sync_ != CS_MIDI_IN) return;
        switch (status) {
        case kMidiClock:
            if (running_) OnClock();
            return;
        case kMidiStart:
            running_ = true;
            Rewind();
            Send(kMidiStart);
            return;
        case kMidiContinue:
            running_ = true;
            // No rewind here: both iterators and the clock count stay where the stop left them.
            Send(kMidiContinue);
            return;
        case kMidiStop:
            running_ = false;
            Send(kMidiStop);
            // No clocks arrive after a stop to bring the stored note ends, so the notes are ended
            // here.
            AllNotesOff();
            return;
        default:
            return;
        }
    }
    // Note 64 gives +4. The possible range is -60 to 67, well away from kNotSounding. Notes
    // already sounding keep their own shift.
    if ((status & 0xF0) == 0x90 && count >= 2) transposition_ = (bytes[1] & 0x7F) - kMiddleC;
}

void ug_step_sequencer::Rewind() noexcept
{
    AllNotesOff();
    current_it_->Start(&bars_[static_cast<size_t>(current_bar_)]);
    clocks_in_bar_ = 0;
}

// Ends each sounding note at the pitch it was sent with. Clearing the entry makes Play ignore the
// stored end when the bar reaches it later.
void ug_step_sequencer::AllNotesOff() noexcept
{
    const uint32_t c = Channel();
    for (size_t n = 0; n < sounding_.size(); ++n) {
        if (sounding_[n] == kNotSounding) continue;
        Send(Pack(0x80 | c, ClampNote(static_cast<int32_t>(n) + sounding_[n]), 0));
        sounding_[n] = kNotSounding;
    }
}

/*
 * A circular-buffer delay line run block by block, with its read position and feedback gain taken
 * from pins. Open makes the storage once, AllocateBuffer decides how much of it is in use, and
 * SetDelayFromModulation turns a modulation value into a read offset scaled by that length, so it
 * has to run second. OnPlugStateChange refreshes these values and picks a Run variant by
 * interpolation and by which pins stream. While the input runs, that variant is the process
 * function itself; once the input stops, WatchSilence runs it until the buffer has drained.
 */
#include "modules/delays/ug_delay.h"

#include <algorithm>
#include <cmath>

#include "engine/SignalLimits.h"
#include "engine/UPlug.h"
#include "modules/generators/FilterConventions.h"

using filter_family::GuardDenormal;

// ---------------------------------------------------------------- buffer and read position

void ug_delay::AllocateBuffer() noexcept
{
    const float rate = GetSampleRate();
    const float samples = rate * delay_time_;
    // NaN and times below one sample give one sample; beyond 10 s the
    // buffer is 10 s long.
    int length = 1;
    if (samples >= 1.0f) {
        if (samples > rate * kMaxSeconds)
            length = static_cast<int>(rate) * static_cast<int>(kMaxSeconds);
        else
            length = static_cast<int>(samples);
    }
    const int capacity = static_cast<int>(storage_.size());
    // Keeps the length within the storage made in Open, or at 1 when there is none yet. At 44100
    // Hz a time of 0.25 s gives 11025 samples.
    length_ = std::clamp(length, 1, std::max(capacity, 1));
    if (capacity > 0) std::fill_n(storage_.begin(), length_, 0.0f);
    // The old write index could lie past the end of a shorter buffer.
    w_ = 0;
}

// A modulation equal to offset_ gives t = 0 and so the longest delay; lower values shorten it.
// With offset_ 0.5, length 100 and modulation 0.25, t is 25, d_ is 25 and the output is 75 samples
// old.
void ug_delay::SetDelayFromModulation(float modulation) noexcept
{
    const float t = (offset_ - modulation) * static_cast<float>(length_);
    const float whole = std::floor(t);
    // d stays within 1..length; the fraction keeps the unclamped t's.
    if (whole >= static_cast<float>(length_))
        d_ = length_;
    else if (whole >= 1.0f)
        d_ = static_cast<int>(whole);
    else
        d_ = 1;  // NaN too
    const float frac = t - whole;
    frac_ = std::isfinite(frac) ? frac : 0.0f;
}

// ---------------------------------------------------------------- routines

template <bool kInterpolate, bool kModulated, bool kFeedbackStreams>
void ug_delay::Run(int offset, int count) noexcept
{
    float* buffer = storage_.data();
    if (!buffer) return;
    const int length = length_;
    int w = w_;
    float y = y_;
    const float* in = signal_in_;
    const float* modulation = modulation_;
    const float* feedback = feedback_;
    float* out = signal_out_;
    for (int n = offset; n < offset + count; ++n) {
        if constexpr (kModulated) SetDelayFromModulation(modulation[n]);
        const float g = kFeedbackStreams ? BoundedSignal(feedback[n]) : fb_;
        // What enters the buffer is finite: a NaN would otherwise circulate
        // for ever, even with no feedback (NaN x 0 is NaN).
        buffer[w] = BoundedSignal(in[n] + y * g);
        // The slot d_ ahead of the write index was filled length - d_ samples ago, so d_ equal to
        // length reads the sample just written. With w below length and d_ at most length, a
        // single subtraction is enough to wrap.
        int i = w + d_;
        if (i >= length) i -= length;
        if constexpr (kInterpolate) {
            const int next = i + 1 == length ? 0 : i + 1;
            y = (1.0f - frac_) * buffer[i] + frac_ * buffer[next];
        } else {
            y = buffer[i];
        }
        y = GuardDenormal(y);
        out[n] = y;
        w = w + 1 == length ? 0 : w + 1;
    }
    w_ = w;
    y_ = y;
}

// A pin counts as streaming only when its plug runs and its buffer pointer is set; otherwise Run
// uses the stored d_, frac_ or fb_. Interpolation on, modulation streaming and feedback constant
// select entry [1][1][0].
ug_base::ProcessFunc ug_delay::ChooseRoutine() const noexcept
{
    using R = void (ug_delay::*)(int, int) noexcept;
    // Indexed by interpolation, streaming "Modulation", streaming "Feedback".
    static constexpr R kRoutines[2][2][2] = {
        {{&ug_delay::Run<false, false, false>, &ug_delay::Run<false, false, true>},
         {&ug_delay::Run<false, true, false>, &ug_delay::Run<false, true, true>}},
        {{&ug_delay::Run<true, false, false>, &ug_delay::Run<true, false, true>},
         {&ug_delay::Run<true, true, false>, &ug_delay::Run<true, true, true>}},
    };
    const bool modulated = Streams(PN_MODULATION) && modulation_;
    const bool feedback = Streams(PN_FEEDBACK) && feedback_;
    return static_cast<ProcessFunc>(kRoutines[interpolate_ ? 1 : 0][modulated ? 1 : 0][feedback ? 1 : 0]);
}

void ug_delay::WatchSilence(int offset, int count) noexcept
{
    if (inner_) (this->*inner_)(offset, count);
    const float* out = signal_out_ + offset;
    // A NaN counts as sound.
    const bool silent = std::all_of(out, out + count, [](float s) { return s == 0.0f; });
    // Any sound restarts the count at the full buffer length, since a sample still in the buffer
    // can take nearly that long to come out. With length 11025 and blocks of 64, sleep follows 173
    // silent blocks in a row.
    if (!silent) {
        static_count = length_;
        return;
    }
    static_count -= count;
    if (static_count <= 0) {
        SetProcessFunction(&ug_base::TrySleep);
        TransmitPinState(PN_SIGNAL_OUT, sample_clock + static_cast<uint32_t>(count), ST_STATIC);
    }
}

// ---------------------------------------------------------------- set-up and inputs

void ug_delay::Open()
{
    ug_base::Open();
    TransmitPinState(PN_SIGNAL_OUT, sample_clock, ST_RUN);
    // Room for the longest buffer, made while the engine is stopped: a new
    // delay time on the audio thread only resizes within it.
    if (storage_.empty()) {
        const float capacity = GetSampleRate() * kMaxSeconds;
        storage_.assign(static_cast<size_t>(capacity >= 1.0f ? capacity : 1.0f), 0.0f);
        AllocateBuffer();
        SetDelayFromModulation(ValueOf(PN_MODULATION));
    }
    inner_ = ChooseRoutine();
    SetProcessFunction(&ug_delay::WatchSilence);
}

void ug_delay::Resume() noexcept
{
    // Read before the base call, which may change the flags.
    const bool was_suspended = (flags & UGF_SUSPENDED) != 0;
    ug_base::Resume();
    if (!was_suspended) return;
    if (!storage_.empty()) std::fill_n(storage_.begin(), length_, 0.0f);
    w_ = 0;
    // The last output is fed back into the first write, so it has to go along with the buffer's
    // contents.
    y_ = 0.0f;
}

void ug_delay::OnPlugStateChange(uint32_t time, Connector* from, int /*state*/) noexcept
{
    const int pin = from && from->to ? from->to->index : -1;
    if (pin == PN_DELAY_TIME) {
        AllocateBuffer();
        // The offset was scaled by the old length; left above a shorter one, it would send the
        // read index out of the buffer.
        SetDelayFromModulation(ValueOf(PN_MODULATION));
        return;
    }
    if (pin == PN_FEEDBACK) fb_ = BoundedSignal(ValueOf(PN_FEEDBACK));
    if (pin == PN_MODULATION) SetDelayFromModulation(ValueOf(PN_MODULATION));
    const ProcessFunc routine = ChooseRoutine();
    if (pin == PN_SIGNAL_IN) {
        static_count = length_;
        TransmitPinState(PN_SIGNAL_OUT, time, ST_RUN);
    }
    // A running input needs no silence check, so the routine is installed directly. With a stopped
    // input the echoes still have to play out, and WatchSilence decides when they have ended.
    if (Streams(PN_SIGNAL_IN)) {
        process_function = routine;
    } else {
        inner_ = routine;
        SetProcessFunction(&ug_delay::WatchSilence);
    }
}

bool ug_delay::Streams(int pin) const noexcept
{
    const UPlug* plug = PlugAt(pin);
    return plug && plug->stream_state == ST_RUN;
}

float ug_delay::ValueOf(int pin) const noexcept
{
    const UPlug* plug = PlugAt(pin);
    return plug ? plug->GetSampleValue() : 0.0f;
}

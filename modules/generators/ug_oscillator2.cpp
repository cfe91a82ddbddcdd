/*
 * Renders a band-limited wavetable oscillator from a 32-bit phase whose overflow is the wrap of
 * the cycle, and two noises that use no phase. PickProcess turns waveform, streaming pins and
 * running fades into a process function: a static routine when pitch and Sync rest and no fade
 * runs, otherwise Generate, which cuts the block into spans and renders each through kernel_. The
 * phase already contains minus pm_offset_, so code that sets one must keep the other in step.
 * Changes of pins, tables or fades have to reach PickProcess, because kernel_ and the steady pulse
 * offset are refreshed only there. Open must come first, since it supplies the pitch table and
 * sample rate.
 */
#include "modules/generators/ug_oscillator2.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>

#include "engine/UPlug.h"

namespace {

// The white-noise generator state, one for the process. Atomic so that
// instances on several threads may share it; each call takes it once and
// gives it back once, so within one engine the sequence runs from module to
// module as if each sample stepped it.
std::atomic<uint32_t> g_white_noise{0};

// At width 1 the two saw readings would coincide and cancel to silence. At -1 the offset would be
// 2^32, which does not fit a uint32_t.
constexpr float kMaxPulseWidth = 0.99f;
constexpr float kHalfCycle = 2147483648.0f;  // 2^31
constexpr float kFullCycle = 4294967296.0f;  // 2^32
// Products beyond this are no phase at all: they count as 0.
constexpr float kLargestPhaseProduct = 9.0e18f;
// Each step is one over the fade length plus one, so no weight reaches 0 or 1: 20 samples give
// 1/21, 4 samples give 1/5. They must change together with kTableFadeSamples and kSyncFadeSamples.
constexpr float kTableFadeStep = 1.0f / 21.0f;
constexpr float kSyncFadeStep = 0.2f;

// trunc(phase mod x depth x 2^32) in single precision, as a phase (modulo
// 2^32).
uint32_t PhaseOffset(float phase_mod, float depth) noexcept
{
    const float x = phase_mod * depth * kFullCycle;
    // The negated test also catches NaN. The limit lies below 2^63, so the conversion to int64_t
    // is defined.
    if (!(std::fabs(x) < kLargestPhaseProduct)) return 0;
    // Goes through a signed type because converting a negative float straight to unsigned is
    // undefined. A product of 0.125 gives 536870912, an eighth of a cycle; -0.125 wraps to
    // 3758096384, seven eighths.
    return static_cast<uint32_t>(static_cast<int64_t>(x));
}

// The phase distance of the pulse's second saw reading: (1 - width) x 2^31
// with the width held to +-0.99 (NaN: a square wave).
uint32_t PulseOffset(float width) noexcept
{
    float x = width;
    // Written as a negation so that NaN enters this branch, fails x < 0 and becomes 0.
    if (!(x >= -kMaxPulseWidth))
        x = x < 0.0f ? -kMaxPulseWidth : 0.0f;
    else if (x > kMaxPulseWidth)
        x = kMaxPulseWidth;
    // Width 0 gives 2^31, half a cycle and so a square; width 0.5 gives 2^30, a quarter of a
    // cycle.
    return static_cast<uint32_t>((1.0f - x) * kHalfCycle);
}

float SampleOr(const float* buffer, int index, float fallback) noexcept
{
    return buffer ? buffer[index] : fallback;
}

}  // namespace

float ug_oscillator2::NoiseSample(uint32_t state) noexcept
{
    // 0x3F800000 is the bit pattern of 1.0f, so the masked state fills only the fraction of a
    // number from 1 up to 2. State 0 gives 1.0 - 1.5 = -0.5.
    return std::bit_cast<float>((state & kWaveFractionMask) | 0x3F800000u) - 1.5f;
}

// ---------------------------------------------------------------- basic routines

template <ug_oscillator2::Shape S, bool kPitchStreams, bool kPhaseMod>
void ug_oscillator2::Render(int offset, int count, const float* table, float* out) noexcept
{
    uint32_t p = phase_;
    uint32_t applied = pm_offset_;
    const uint32_t fixed_increment = static_increment_;
    const uint32_t width = pulse_offset_;
    for (int j = 0; j < count; ++j) {
        const int i = offset + j;
        uint32_t increment = fixed_increment;
        if constexpr (kPitchStreams) increment = PitchToIncrement(pitch_[i]);
        // The table is read before the phase moves. A ramp is a negated saw; a pulse is the
        // difference of two saws, whose slopes cancel and leave only the two jumps.
        if constexpr (S == Shape::kPlain)
            out[j] = ReadWaveTable(table, p);
        else if constexpr (S == Shape::kInverted)
            out[j] = -ReadWaveTable(table, p);
        else if constexpr (S == Shape::kPulseStaticWidth)
            out[j] = ReadWaveTable(table, p - width) - ReadWaveTable(table, p);
        else
            out[j] = ReadWaveTable(table, p - PulseOffset(width_[i])) - ReadWaveTable(table, p);
        if constexpr (kPhaseMod) {
            // Each sample carries the offset of the step before it.
            const uint32_t m = PhaseOffset(phase_mod_[i], depth_[i]);
            // p already holds minus the old offset, so adding (applied - m) swaps it for the new
            // one. With applied 100, m 300 and increment 1000, p moves by 800; unsigned wrap keeps
            // this right when m is the larger.
            p += increment + (applied - m);
            applied = m;
        } else {
            p += increment;
        }
    }
    phase_ = p;
    pm_offset_ = applied;
}

template <ug_oscillator2::Shape S, bool kPhaseMod>
void ug_oscillator2::ProcessStaticPitch(int offset, int count) noexcept
{
    // Render writes from out[0] but reads its inputs at offset + j, so only the output pointer is
    // shifted here. Reading current_ alone is enough because PickProcess selects this routine only
    // while no table fade runs.
    Render<S, false, kPhaseMod>(offset, count, current_->Data(), out_ + offset);
}

ug_oscillator2::Kernel ug_oscillator2::SelectKernel(Shape shape, bool pitch_streams, bool phase_mod) noexcept
{
    // The shape cannot be deduced from an argument, hence the explicit template operator() calls
    // below. Together they instantiate 16 kernels: four shapes, each with and without streaming
    // pitch and phase modulation.
    auto pick = [&]<Shape S>() -> Kernel {
        if (pitch_streams)
            return phase_mod ? &ug_oscillator2::Render<S, true, true> : &ug_oscillator2::Render<S, true, false>;
        return phase_mod ? &ug_oscillator2::Render<S, false, true> : &ug_oscillator2::Render<S, false, false>;
    };
    switch (shape) {
    case Shape::kPlain:
        return pick.template operator()<Shape::kPlain>();
    case Shape::kInverted:
        return pick.template operator()<Shape::kInverted>();
    case Shape::kPulseStaticWidth:
        return pick.template operator()<Shape::kPulseStaticWidth>();
    case Shape::kPulseStreamingWidth:
        break;
    }
    return pick.template operator()<Shape::kPulseStreamingWidth>();
}

ug_base::ProcessFunc ug_oscillator2::SelectStaticRoutine(Shape shape, bool phase_mod) noexcept
{
    auto pick = [&]<Shape S>() -> ProcessFunc {
        // ProcessFunc is a member pointer of the base class, so the cast is valid only for a
        // routine that will run on a ug_oscillator2. Pitch is fixed here, but the pulse width may
        // still stream.
        return phase_mod ? static_cast<ProcessFunc>(&ug_oscillator2::ProcessStaticPitch<S, true>)
                         : static_cast<ProcessFunc>(&ug_oscillator2::ProcessStaticPitch<S, false>);
    };
    switch (shape) {
    case Shape::kPlain:
        return pick.template operator()<Shape::kPlain>();
    case Shape::kInverted:
        return pick.template operator()<Shape::kInverted>();
    case Shape::kPulseStaticWidth:
        return pick.template operator()<Shape::kPulseStaticWidth>();
    case Shape::kPulseStreamingWidth:
        break;
    }
    return pick.template operator()<Shape::kPulseStreamingWidth>();
}

// ---------------------------------------------------------------- fades, sync

void ug_oscillator2::Generate(int offset, int count) noexcept
{
    uint32_t time = sample_clock;
    // A span may be 0 long when a sync edge sits on its first sample. The loop still advances,
    // because SyncEdge flips sync_low_ and the same sample is no edge the next time.
    while (count > 0) {
        const int n = ToneSpan(time, offset, count);
        offset += n;
        count -= n;
        time += static_cast<uint32_t>(n);
    }
}

int ug_oscillator2::ToneSpan(uint32_t time, int offset, int count) noexcept
{
    const bool pitch_streams = Streams(PN_PITCH);
    const bool sync_streams = Streams(PN_SYNC) && sync_;
    int n = count;
    // Cuts at multiples of 32 in absolute time. With time 70 and 64 samples to go, the first span
    // is 26 long, up to 96. If the check there starts a fade, the next span is 20, and after it 12
    // remain to the check at 128.
    if (table_fade_ == 0 && pitch_streams) {
        const auto into_interval = static_cast<int>(time % kTableCheckInterval);
        if (into_interval == 0) SelectTable(PitchToIncrement(pitch_[offset]), offset);
        if (table_fade_ == 0) n = std::min(n, kTableCheckInterval - into_interval);
    }
    if (table_fade_ > 0) n = std::min(n, table_fade_);
    if (sync_streams) {
        // Searches only the span as cut so far. A later edge ends the span just before it, so the
        // edge becomes the first sample of the next call.
        const int edge = FindSyncEdge(offset, n);
        if (edge == 0) {
            SyncEdge(offset);
            return 0;
        }
        n = edge;
    }
    if (sync_fade_ > 0) n = std::min(n, sync_fade_);

    float* out = out_ + offset;
    if (sync_fade_ > 0)
        SyncCrossfade(offset, n, out);
    else
        RenderTone(offset, n, out);

    const int last = offset + n - 1;
    // Kept for an edge on the first sample of a later block, where sync_[index - 1] does not
    // exist.
    if (sync_streams) last_sync_ = sync_[last];
    // PickProcess reads both fade counters, so its call waits until the table fade has been
    // counted down too.
    bool sync_fade_ended = false;
    if (sync_fade_ > 0) {
        sync_fade_ -= n;
        sync_fade_ended = sync_fade_ == 0;
    }
    if (table_fade_ > 0) {
        table_fade_ -= n;
        if (table_fade_ == 0) EndTableFade(last);
    }
    if (sync_fade_ended) PickProcess(last);
    return n;
}

void ug_oscillator2::RenderTone(int offset, int count, float* out) noexcept
{
    if (table_fade_ > 0)
        TableCrossfade(offset, count, out);
    else
        (this->*kernel_)(offset, count, current_->Data(), out);
}

void ug_oscillator2::TableCrossfade(int offset, int count, float* out) noexcept
{
    // count <= table_fade_ <= kTableFadeSamples. The weight of the old
    // table is (20 - n) / 21 at the fade's sample n, wherever calls end: a
    // weight started afresh at k / 20 in each call would jump where the
    // host's blocks cut a fade, and the output would depend on them.
    std::array<float, kTableFadeSamples> old;
    // Both kernels must start from the same phase and offset. The second run leaves them advanced,
    // so the span counts once.
    const uint32_t phase = phase_;
    const uint32_t applied = pm_offset_;
    (this->*kernel_)(offset, count, current_->Data(), old.data());
    phase_ = phase;
    pm_offset_ = applied;
    (this->*kernel_)(offset, count, target_->Data(), out);
    for (int j = 0; j < count; ++j) {
        // table_fade_ is only read here; ToneSpan lowers it afterwards. That lets SyncCrossfade
        // render the same span twice with equal table weights.
        const float x = static_cast<float>(table_fade_ - j) * kTableFadeStep;
        out[j] = (1.0f - x) * out[j] + x * old[static_cast<size_t>(j)];
    }
}

void ug_oscillator2::SyncCrossfade(int offset, int count, float* out) noexcept
{
    // count <= sync_fade_ <= kSyncFadeSamples: the unsynced continuation,
    // then the synced phase over the same samples, mixed. Its weight, too,
    // follows the place in the fade (0.8, 0.6, 0.4, 0.2), not where the
    // host's blocks cut it.
    std::array<float, kSyncFadeSamples> unsynced;
    const uint32_t phase = phase_;
    const uint32_t applied = pm_offset_;
    // Adding the gap to the synced phase gives back the phase from before the reset. One gap
    // serves the whole fade, since both phases advance by equal steps.
    phase_ = phase + sync_gap_;
    RenderTone(offset, count, unsynced.data());
    // The synced run must come last, because the phase and offset it leaves behind are the ones
    // that carry on.
    phase_ = phase;
    pm_offset_ = applied;
    RenderTone(offset, count, out);
    for (int j = 0; j < count; ++j) {
        const float x = static_cast<float>(sync_fade_ - j) * kSyncFadeStep;
        out[j] = (1.0f - x) * out[j] + x * unsynced[static_cast<size_t>(j)];
    }
}

int ug_oscillator2::FindSyncEdge(int offset, int count) const noexcept
{
    // Reports crossings in both directions, with exactly 0 counted as low. Without an edge the
    // result equals count, so the caller's span stays as it was.
    for (int j = 0; j < count; ++j)
        if ((sync_[offset + j] <= 0.0f) != sync_low_) return j;
    return count;
}

void ug_oscillator2::SyncEdge(int index) noexcept
{
    if (sync_low_) {
        // A rise: the new cycle starts at the part of a sample that lies
        // after the zero crossing.
        const float before = index > 0 ? sync_[index - 1] : last_sync_;
        const float now = sync_[index];
        // The crossing is found on a straight line between the two samples: from -0.1 to 0.3 it
        // gives 0.3 / 0.4 = 0.75, so the new cycle is already 0.75 of an increment old.
        float after_crossing = now / (now - before);
        if (!(after_crossing > 0.0f)) after_crossing = 0.0f;  // also NaN
        if (after_crossing > 1.0f) after_crossing = 1.0f;
        const uint32_t increment = PitchToIncrement(SampleOr(pitch_, index, ValueOf(PN_PITCH)));
        const uint32_t m = PhaseModOffsetAt(index);
        // Uses double because a float cannot hold each 32-bit increment exactly. The clamps above
        // keep the product between 0 and the increment, within the range of the cast.
        const uint32_t fresh = static_cast<uint32_t>(static_cast<double>(after_crossing) * increment) - m;
        // Must be taken before phase_ is overwritten. An edge during a running sync fade replaces
        // the gap and starts the four samples again.
        sync_gap_ = phase_ - fresh;
        phase_ = fresh;
        pm_offset_ = m;
        if (sync_xfade_) sync_fade_ = kSyncFadeSamples;
    }
    sync_low_ = !sync_low_;
}

void ug_oscillator2::EndTableFade(int index) noexcept
{
    // Has to precede SelectTable, which changes only target_; otherwise a new fade would begin
    // from the table just left. The pitch may have moved on during the fade, so a second one can
    // follow at once.
    current_ = target_;
    const uint32_t increment = Streams(PN_PITCH) ? PitchToIncrement(pitch_[index]) : static_increment_;
    SelectTable(increment, index);
    PickProcess(index);
}

// ---------------------------------------------------------------- noise

void ug_oscillator2::ProcessWhiteNoise(int offset, int count) noexcept
{
    // Relaxed order is enough, as the state publishes no other data.
    uint32_t state = g_white_noise.load(std::memory_order_relaxed);
    float* out = out_ + offset;
    for (int i = 0; i < count; ++i) {
        state = NextNoiseState(state);
        out[i] = NoiseSample(state);
    }
    g_white_noise.store(state, std::memory_order_relaxed);
}

void ug_oscillator2::ProcessPinkNoise(int offset, int count) noexcept
{
    uint32_t state = g_white_noise.load(std::memory_order_relaxed);
    // Six one-pole low-passes fed by the same white sample. Their gain at 0 Hz falls from about
    // 9.9 (0.029591 / 0.003) for b0 to 0.34 for b5, so the slow ones lift the low end of the sum.
    // pink_ carries them over to the next call.
    auto [b0, b1, b2, b3, b4, b5] = pink_;
    float* out = out_ + offset;
    for (int i = 0; i < count; ++i) {
        state = NextNoiseState(state);
        const float w = NoiseSample(state);
        b0 = 0.997f * b0 + 0.029591f * w;
        b1 = 0.985f * b1 + 0.032534f * w;
        b2 = 0.95f * b2 + 0.048056f * w;
        b3 = 0.85f * b3 + 0.090579f * w;
        b4 = 0.62f * b4 + 0.10899f * w;
        b5 = 0.25f * b5 + 0.255784f * w;
        // The parentheses fix the order of the float additions; regrouping can change the last
        // bits of the output.
        out[i] = b5 + (b4 + (b1 + b0 + b2 + b3));
    }
    pink_ = {b0, b1, b2, b3, b4, b5};
    g_white_noise.store(state, std::memory_order_relaxed);
}

// ---------------------------------------------------------------- set-up

void ug_oscillator2::Open()
{
    // Rate and pitch table come first: SelectTableSet below converts the pitch to an increment
    // with them.
    sample_rate_ = GetSampleRate();
    pitch_table_ = GetOscPitchTable(*this);
    // A plain pointer into the table, valid as long as pitch_table_ holds its share.
    pitch_values_ = pitch_table_->Data();
    // Built here, on the GUI thread, never first on the audio thread.
    SineWaveSet();
    SmoothSawWaveSet();
    PlainSawWaveSet();
    TriangleWaveSet();
    SilentWaveTable();
    ug_base::Open();
    SelectTableSet(0);
    PickProcess(0);
    ScheduleCall(sample_clock, &ug_oscillator2::StartAtFirstSample);
}

void ug_oscillator2::Resume() noexcept
{
    // Read before the base call, which may change the flags.
    const bool was_suspended = (flags & UGF_SUSPENDED) != 0;
    ug_base::Resume();
    if (!was_suspended) return;
    // A voice's new note starts its cycle at the start, with no fade left
    // over, not wherever the last note left it: when the voice stopped
    // depends on the host's blocks.
    phase_ = 0u - pm_offset_;
    // The keep range already belongs to target_, so the cut-off fade has to settle on that table.
    if (table_fade_ > 0) current_ = target_;
    table_fade_ = 0;
    sync_fade_ = 0;
    PickProcess(Position());
}

void ug_oscillator2::StartAtFirstSample(ug_base* module)
{
    auto* self = static_cast<ug_oscillator2*>(module);
    self->TransmitPinState(PN_AUDIO_OUT, self->sample_clock, ST_RUN);
    self->pm_offset_ = PhaseOffset(self->ValueOf(PN_PHASE_MOD), self->ValueOf(PN_PM_DEPTH));
    self->phase_ = 0u - self->pm_offset_;
    // Taking the resting level as the starting state means that a Sync input already high at the
    // start is not mistaken for a rise.
    self->sync_low_ = self->ValueOf(PN_SYNC) <= 0.0f;
    self->last_sync_ = self->ValueOf(PN_SYNC);
}

void ug_oscillator2::OnPlugStateChange(uint32_t /*time*/, Connector* from, int state) noexcept
{
    // -1 matches no pin, so a call without a connector only picks the process function again.
    const int pin = from && from->to ? from->to->index : -1;
    const int index = Position();
    // A resting pin has no per-sample kernel to apply its new value, so the offset is swapped
    // here, by the same modulo arithmetic as in Render.
    if (pin == PN_PHASE_MOD && state < ST_RUN) {
        const uint32_t m = PhaseOffset(ValueOf(PN_PHASE_MOD), ValueOf(PN_PM_DEPTH));
        phase_ += pm_offset_ - m;
        pm_offset_ = m;
    }
    if (pin == PN_SYNC && state < ST_RUN) {
        const float value = ValueOf(PN_SYNC);
        const bool low = value <= 0.0f;
        if (low != sync_low_) {
            // A step between resting values has no slope to interpolate, so the cycle restarts
            // exactly at its beginning. A fall only updates the flag.
            if (sync_low_) ResetPhaseForSync();
            sync_low_ = low;
        }
        last_sync_ = value;
    }
    if ((pin == PN_PITCH || pin == PN_FREQ_SCALE) && state < ST_RUN && waveform_ < kWhiteNoise) {
        static_increment_ = PitchToIncrement(ValueOf(PN_PITCH));
        SelectTable(static_increment_, index);
    }
    if (pin == PN_WAVEFORM || pin == PN_SMOOTH_PEAKS) SelectTableSet(index);
    // Runs for whichever pin changed, because a pin that starts or stops streaming can call for
    // another kernel.
    PickProcess(index);
}

void ug_oscillator2::ResetPhaseForSync() noexcept
{
    const uint32_t m = PhaseOffset(ValueOf(PN_PHASE_MOD), ValueOf(PN_PM_DEPTH));
    pm_offset_ = m;
    // This is phase_ - (0 - m), the old phase minus the new one, so it must precede the assignment
    // below.
    sync_gap_ = phase_ + m;
    phase_ = 0u - m;
    if (sync_xfade_) sync_fade_ = kSyncFadeSamples;
}

void ug_oscillator2::SelectTableSet(int index) noexcept
{
    switch (waveform_) {
    case kTriangle:
        set_ = &TriangleWaveSet();
        break;
    // These three share the saw tables; PickProcess gives each its own shape.
    case kSaw:
    case kRamp:
    case kPulse:
        set_ = smooth_peaks_ ? &SmoothSawWaveSet() : &PlainSawWaveSet();
        break;
    case kWhiteNoise:
    case kPinkNoise:
        set_ = nullptr;
        break;
    default:
        set_ = &SineWaveSet();
        break;  // sine, and any value a project should not hold
    }
    // Both tables are replaced: a fade between two tables of the old set is over.
    table_fade_ = 0;
    // A lower bound above the upper one makes the keep range empty, so the SelectTable call below
    // cannot return early on the old set's limits.
    keep_lower_ = 0xFFFFFFFFu;
    keep_upper_ = 0;
    if (set_) {
        current_ = target_ = &set_->front();
        static_increment_ = PitchToIncrement(ValueOf(PN_PITCH));
    } else {
        // For the noises this only keeps both table pointers non-null; SelectTable returns without
        // a set.
        current_ = target_ = &SineWaveSet().front();
        static_increment_ = 0;
    }
    SelectTable(static_increment_, index);
}

void ug_oscillator2::SelectTable(uint32_t increment, int index) noexcept
{
    // A running fade is never redirected; EndTableFade calls again with the pitch of that moment.
    if (table_fade_ > 0) return;
    // Entry is judged by minIncrement, but staying by switchDownIncrement. Where the latter is
    // lower, a pitch wavering around the boundary does not flip between tables.
    if (keep_lower_ <= increment && increment <= keep_upper_) return;
    if (!set_ || set_->empty()) return;
    const WavetableSet& set = *set_;
    const Uwavetable* chosen = &set.front();
    // Above the last table's limit the oscillator fades to silence instead of reading a table
    // beyond its range.
    if (increment > set.back().maxIncrement) {
        chosen = &SilentWaveTable();
    } else {
        // Goes from the highest table down and takes the first whose minimum is reached. Stopping
        // at 1 keeps the unsigned index from wrapping and leaves the front table as the default.
        for (size_t c = set.size() - 1; c >= 1; --c) {
            if (increment >= set[c].minIncrement) {
                chosen = &set[c];
                break;
            }
        }
    }
    target_ = chosen;
    table_fade_ = kTableFadeSamples;
    // Called after the counter is set, so that PickProcess sees the fade and installs Generate.
    PickProcess(index);
    keep_lower_ = chosen->switchDownIncrement;
    keep_upper_ = chosen->maxIncrement;
}

void ug_oscillator2::PickProcess(int index) noexcept
{
    if (waveform_ == kWhiteNoise) {
        SetProcessFunction(&ug_oscillator2::ProcessWhiteNoise);
        return;
    }
    if (waveform_ == kPinkNoise) {
        SetProcessFunction(&ug_oscillator2::ProcessPinkNoise);
        return;
    }
    const bool width_streams = Streams(PN_PULSE_WIDTH) && width_;
    Shape shape = Shape::kPlain;
    if (waveform_ == kRamp) {
        shape = Shape::kInverted;
    } else if (waveform_ == kPulse) {
        shape = width_streams ? Shape::kPulseStreamingWidth : Shape::kPulseStaticWidth;
        // A steady width is converted once here, and the kernel reuses pulse_offset_ for each
        // sample.
        if (!width_streams) pulse_offset_ = PulseOffset(SampleOr(width_, index, ValueOf(PN_PULSE_WIDTH)));
    }
    const bool pitch_streams = Streams(PN_PITCH) && pitch_;
    // A streaming depth modulates too: the offset is the product of both.
    const bool phase_mod = (Streams(PN_PHASE_MOD) || Streams(PN_PM_DEPTH)) && phase_mod_ && depth_;
    kernel_ = SelectKernel(shape, pitch_streams, phase_mod);
    const bool sync_streams = Streams(PN_SYNC) && sync_;
    // Streaming width or phase modulation alone does not need Generate, as the kernels read those
    // inputs per sample and no span has to be cut.
    if (!pitch_streams && !sync_streams && table_fade_ == 0 && sync_fade_ == 0)
        process_function = SelectStaticRoutine(shape, phase_mod);
    else
        SetProcessFunction(&ug_oscillator2::Generate);
}

// ---------------------------------------------------------------- helpers

uint32_t ug_oscillator2::PitchToIncrement(float pitch) const noexcept
{
    // The :: is required: inside the class the plain name finds this one-argument member first.
    return ::PitchToIncrement(pitch, freq_scale_, pitch_values_, sample_rate_);
}

uint32_t ug_oscillator2::PhaseModOffsetAt(int index) const noexcept
{
    return PhaseOffset(SampleOr(phase_mod_, index, ValueOf(PN_PHASE_MOD)),
                       SampleOr(depth_, index, ValueOf(PN_PM_DEPTH)));
}

bool ug_oscillator2::Streams(int pin) const noexcept
{
    const UPlug* plug = PlugAt(pin);
    return plug && plug->stream_state == ST_RUN;
}

float ug_oscillator2::ValueOf(int pin) const noexcept
{
    const UPlug* plug = PlugAt(pin);
    return plug ? plug->GetSampleValue() : 0.0f;
}

int ug_oscillator2::Position() const noexcept
{
    // The upper bound is held at 0 or more because std::clamp is undefined when it lies below the
    // lower one, as a block size of 0 would make it.
    return std::clamp(GetBlockPosition(), 0, std::max(GetBlockSize() - 1, 0));
}

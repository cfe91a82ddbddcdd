/*
 * Runs an envelope as a chain of segments: an outer process routine watches the gate, and an inner
 * segment routine writes the samples. A gate edge goes through SetGate to NextSegment, which sets
 * step_ to 1 for a ramp or 0 for a hold and has the derived SetupSegment choose the inner routine.
 * RunSegments calls that routine until the block is full. level_ carries over between segments, so
 * each starts where the last one stopped.
 */
#include "modules/generators/ug_envelope_base.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/SignalLimits.h"
#include "engine/UPlug.h"

namespace {

// Keeps the stage time between about 2^-107 and 2^93 seconds, which a float holds without overflow
// or denormals.
constexpr double kRateLimitVolts = 100.0;

}  // namespace

ug_envelope_base::ug_envelope_base() : segment_(&ug_envelope_base::SegmentIdle)
{
    SetProcessFunction(&ug_envelope_base::ProcessStaticGate);
}

// Gives the change per sample for a full-scale ramp from 0 to 1; each volt doubles the time. A
// rate of 0 is 2^(-8000/1200) = 9.84 ms, about 434 samples at 44100 Hz and a step near 0.0023; a
// rate of 1.0 is 10 V, about 10 s.
float ug_envelope_base::RateToStep(float rate, float sample_rate) noexcept
{
    double volts = 10.0 * static_cast<double>(rate);
    if (!(volts >= -kRateLimitVolts)) volts = volts < 0.0 ? -kRateLimitVolts : 0.0;  // NaN: 0 V
    if (volts > kRateLimitVolts) volts = kRateLimitVolts;
    const auto seconds = static_cast<float>(std::exp2((1200.0 * volts - 8000.0) / 1200.0));
    return 1.0f / (seconds * sample_rate);
}

int ug_envelope_base::EndSegment() const noexcept
{
    return std::clamp<int>(end_segment_, 0, std::max<int>(segment_count_ - 1, 0));
}

// A sustain choice outside 0 to end - 1 yields the end segment, which NextSegment treats as no
// hold at all.
int ug_envelope_base::SustainSegment() const noexcept
{
    const int end = EndSegment();
    return sustain_segment_ >= 0 && sustain_segment_ < end ? sustain_segment_ : end;
}

float ug_envelope_base::OverallValue() const noexcept
{
    return BoundedSignal(overall_plug_ ? overall_plug_->GetSampleValue() : 0.0f);
}

float ug_envelope_base::OverallAt(int index) const noexcept
{
    return BoundedSignal(overall_buffer_ ? overall_buffer_[index] : overall_);
}

// ---------------------------------------------------------------- set-up

void ug_envelope_base::Open()
{
    ug_base::Open();
    sample_rate_ = GetSampleRate();
    if (!(sample_rate_ > 0.0f)) sample_rate_ = 44100.0f;
    // At rest in the end segment, so the SetupSegment call below plans silence until the gate
    // rises. The plugs must be found before that call.
    step_ = 0.0f;
    current_segment_ = static_cast<int16_t>(EndSegment());
    out_plug_ = GetPlugByName(u"Signal Out");
    gate_plug_ = GetPlugByName(u"Gate");
    overall_plug_ = GetPlugByName(u"Overall Level");
    output_ = out_plug_ ? out_plug_->GetSamplePointer() : nullptr;
    gate_buffer_ = gate_plug_ ? gate_plug_->GetSamplePointer() : nullptr;
    overall_buffer_ = overall_plug_ ? overall_plug_->GetSamplePointer() : nullptr;
    ResetStaticCount();
    SetupSegment();
}

void ug_envelope_base::Resume() noexcept
{
    // Read before the base call, so that the reset depends on the state the voice had before it
    // resumed.
    const bool was_suspended = (flags & UGF_SUSPENDED) != 0;
    ug_base::Resume();
    if (!was_suspended) return;
    current_segment_ = static_cast<int16_t>(EndSegment());
    level_ = 0.0f;
    step_ = 0.0f;
    gate_held_ = false;
    // Released, as at construction: a gate that stayed high while the voice
    // rested never rises again, yet the voice's new note must start.
    released_ = true;
    Wake();
    ScheduleCall(sample_clock, &ug_envelope_base::RecheckGate);
}

void ug_envelope_base::RecheckGate(ug_base* module)
{
    auto* self = static_cast<ug_envelope_base*>(module);
    // The segment that ran when the voice stopped is over: start idle.
    self->SetupSegment();
    // With a low gate this does nothing, as gate_held_ is already false; the call above has then
    // done the whole job.
    self->SetGate(self->gate_plug_ ? self->gate_plug_->GetSampleValue() : 0.0f);
}

// ---------------------------------------------------------------- gate and segments

void ug_envelope_base::SetGate(float gate) noexcept
{
    const bool high = gate > 0.0f;  // NaN: low
    // Only edges count, so a repeated level neither restarts nor releases the envelope.
    if (high == gate_held_) return;
    gate_held_ = high;
    if (high) {
        if (released_) {
            // From the level it has: no jump back to 0.
            current_segment_ = -1;
            released_ = false;
            NextSegment();
        }
        return;
    }
    if (released_) return;
    released_ = true;
    const int sustain = SustainSegment();
    const int end = EndSegment();
    // Only a fall during the sustain segment plays the segments after it; at other times the
    // envelope jumps to the end segment. With sustain 2 and end 4, a fall in segment 2 goes on to
    // 3, but a fall in segment 1 goes straight to 4.
    if (current_segment_ != sustain || !(sustain < end)) current_segment_ = static_cast<int16_t>(end - 1);
    NextSegment();
}

void ug_envelope_base::NextSegment() noexcept
{
    step_ = 0.0f;
    if (current_segment_ < EndSegment()) {
        if (current_segment_ != SustainSegment() || !gate_held_) {
            ++current_segment_;
            // Just a mark that the segment ramps; PlanRamp puts the real step in its place.
            step_ = 1.0f;
        }
    }
    if (!GateStreams()) SetProcessFunction(&ug_envelope_base::ProcessStaticGate);
    SetupSegment();
}

void ug_envelope_base::PlanRamp(float rate) noexcept
{
    segment_ = OverallStreams() ? &ug_envelope_base::SegmentRamp<true> : &ug_envelope_base::SegmentRamp<false>;
    const float distance = target_ - level_;
    const float magnitude = RateToStep(rate, sample_rate_);
    step_ = distance < 0.0f ? -magnitude : magnitude;
    // The count is rounded down and is at least 1, even with no distance to cover. From 0 to 0.7
    // at rate 0 and 44100 Hz it is 303 samples, and SegmentRamp sets the last one to the exact
    // target. The INT_MAX limit keeps a very slow ramp from overflowing the conversion.
    const float samples = distance / step_;
    int left = 0;
    if (std::isfinite(samples)) left = samples >= static_cast<float>(INT_MAX) ? INT_MAX : static_cast<int>(samples);
    samples_left_ = std::max(1, left);
    overall_ = OverallValue();
    output_step_ = overall_ * step_;
    output_value_ = overall_ * level_;
}

// ---------------------------------------------------------------- outer routines

void ug_envelope_base::RunSegments(int offset, int count) noexcept
{
    // Each segment routine stops at its segment's end; the clock follows, so
    // what the next segment announces carries its exact sample.
    while (count > 0) {
        // A result of 0 means that the routine only moved to the next segment, whose routine runs
        // on the next pass.
        const int n = (this->*segment_)(offset, count);
        offset += n;
        count -= n;
        sample_clock += static_cast<uint32_t>(n);
    }
}

void ug_envelope_base::ProcessStaticGate(int offset, int count) noexcept
{
    const uint32_t start = sample_clock;
    RunSegments(offset, count);
    sample_clock = start;
}

void ug_envelope_base::ProcessStreamingGate(int offset, int count) noexcept
{
    const uint32_t start = sample_clock;
    const int end = offset + count;
    for (int i = offset; i < end;) {
        int j = i;
        while (j < end && (gate_buffer_[j] > 0.0f) == gate_held_) ++j;
        // The span is empty when the gate changes on its first sample. SetGate then updates
        // gate_held_, so the next pass gets past that sample.
        RunSegments(i, j - i);
        if (j < end) SetGate(gate_buffer_[j]);
        i = j;
    }
    sample_clock = start;
}

// ---------------------------------------------------------------- segment routines

template <bool kOverallStreams>
int ug_envelope_base::SegmentRamp(int offset, int count) noexcept
{
    if (samples_left_ <= 0) {
        NextSegment();
        return 0;
    }
    const int n = std::min(count, samples_left_);
    float* out = output_ + offset;
    float level = level_;
    if constexpr (kOverallStreams) {
        for (int j = 0; j < n; ++j) {
            level += step_;
            out[j] = level * OverallAt(offset + j);
        }
    } else {
        float value = output_value_;
        for (int j = 0; j < n; ++j) {
            value += output_step_;
            level += step_;
            out[j] = value;
        }
        output_value_ = value;
    }
    level_ = level;
    samples_left_ -= n;
    if (samples_left_ == 0) {
        // Removes the rounding error of the repeated additions and the fraction lost in the sample
        // count.
        level_ = target_;
        out[n - 1] = (kOverallStreams ? OverallAt(offset + n - 1) : overall_) * target_;
    }
    return n;
}

// Works out step and direction afresh for each sample, so the level can chase a moving target and
// the segment ends when it meets or crosses it.
template <bool kLevelStreams>
int ug_envelope_base::SegmentRampTime(int offset, int count) noexcept
{
    if (samples_left_ <= 0) {
        NextSegment();
        return 0;
    }
    for (int j = 0; j < count; ++j) {
        const int i = offset + j;
        const float step = RateToStep(rate_buffer_ ? rate_buffer_[i] : 0.0f, sample_rate_);
        if constexpr (kLevelStreams) target_ = BoundedSignal(level_buffer_[i]);
        const float overall = OverallAt(i);
        bool reached;
        if (level_ < target_) {
            level_ += step;
            reached = level_ >= target_;
        } else {
            level_ -= step;
            reached = level_ <= target_;
        }
        if (reached) {
            level_ = target_;
            output_[i] = overall * target_;
            samples_left_ = 0;  // the next call moves on, with the clock at the next sample
            return j + 1;
        }
        output_[i] = level_ * overall;
    }
    return count;
}

// Has no end of its own: it holds until the gate falls or a pin change replans it.
int ug_envelope_base::SegmentFollowLevel(int offset, int count) noexcept
{
    for (int i = offset; i < offset + count; ++i) {
        level_ = BoundedSignal(level_buffer_[i]);
        output_[i] = level_ * OverallAt(i);
    }
    return count;
}

int ug_envelope_base::SegmentHoldStreamingOverall(int offset, int count) noexcept
{
    for (int i = offset; i < offset + count; ++i) output_[i] = level_ * OverallAt(i);
    return count;
}

int ug_envelope_base::SegmentConstant(int offset, int count) noexcept
{
    std::fill_n(output_ + offset, count, overall_ * level_);
    static_count -= count;
    // A streaming gate needs the module awake to see its edges, so it sleeps only with a static
    // one.
    if (static_count <= 0 && !GateStreams()) {
        SetProcessFunction(&ug_base::TrySleep);
        segment_ = &ug_envelope_base::SegmentIdle;
    }
    return count;
}

int ug_envelope_base::SegmentIdle(int /*offset*/, int count) noexcept
{
    // Leaves the buffer as it is, but must report the samples as done, or RunSegments would loop
    // forever.
    return count;
}

// The template bodies exist only here, while ug_envelope.cpp takes the address of SegmentRampTime;
// without these instantiations it would not link.
template int ug_envelope_base::SegmentRamp<true>(int, int) noexcept;
template int ug_envelope_base::SegmentRamp<false>(int, int) noexcept;
template int ug_envelope_base::SegmentRampTime<true>(int, int) noexcept;
template int ug_envelope_base::SegmentRampTime<false>(int, int) noexcept;

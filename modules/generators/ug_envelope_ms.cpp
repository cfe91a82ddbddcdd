/*
 * Plays an envelope from a table of segment records that can be replaced while it runs.
 * AttachSegments takes the newest table and finds its end and sustain segments; SetupSegment then
 * turns the current record into a ramp or a hold for the base class's routines. The two cases are
 * told apart by step_: non-zero means moving, zero means holding. A changed plug or a new table
 * leads back to SetupSegment, except that a new table leaves an envelope resting at zero alone.
 */
#include "modules/generators/ug_envelope_ms.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/Refreshable.h"
#include "engine/SignalLimits.h"
#include "engine/UPlug.h"

namespace {

// The smallest step a moving segment takes, so that it always ends.
constexpr float kMinimumStep = 1e-9f;

}  // namespace

ug_envelope_ms::~ug_envelope_ms()
{
    EnvelopeTableExchange::Release(held_);
}

// Null when the document object is absent or offers no segment tables; AttachSegments then keeps
// the records it has, at first the single closing record.
EnvelopeTableExchange* ug_envelope_ms::Exchange() const noexcept
{
    auto* source = dynamic_cast<EnvelopeSegmentSource*>(document_object);
    return source ? &source->SegmentTables() : nullptr;
}

void ug_envelope_ms::Open()
{
    current_segment_ = -1;
    level_ = 0.0f;
    AttachSegments();
    ug_envelope_base::Open();
    // One past the end is the idle position; step_ is still 0 here, so SetupSegment plans a hold
    // at level 0.
    current_segment_ = static_cast<int16_t>(EndSegment() + 1);  // idle until the gate rises
    SetupSegment();
}

void ug_envelope_ms::AttachSegments() noexcept
{
    if (EnvelopeTableExchange* exchange = Exchange()) {
        held_ = exchange->Take(held_);
        if (held_ && held_->Count() > 0) {
            records_ = held_->Records();
            record_count_ = held_->Count();
        }
    }
    // The first kLast record ends the envelope and later records are ignored; without one, the
    // last record does. The last kSustain before the end wins. With kSustain at 1 and 2 and kLast
    // at 4, end is 4 and sustain is 2.
    int end = record_count_ - 1;
    for (int i = 0; i < record_count_; ++i) {
        if (records_[i].kind == EnvSegmentRecord::kLast) {
            end = i;
            break;
        }
    }
    int sustain = end;
    for (int i = 0; i < end; ++i)
        if (records_[i].kind == EnvSegmentRecord::kSustain) sustain = i;
    // Capped one below INT16_MAX so that the idle position, end + 1, still fits.
    end_segment_ = static_cast<int16_t>(std::min(end, static_cast<int>(INT16_MAX) - 1));
    sustain_segment_ = static_cast<int16_t>(std::min(sustain, static_cast<int>(end_segment_)));
    segment_count_ = static_cast<int16_t>(end_segment_ + 1);
}

void ug_envelope_ms::SegmentsChanged() noexcept
{
    AttachSegments();
    const int end = EndSegment();
    if (current_segment_ > end) current_segment_ = static_cast<int16_t>(end);
    if (current_segment_ >= 0 && current_segment_ == SustainSegment() && current_segment_ < end && step_ == 0.0f &&
        level_ != BoundedSignal(records_[current_segment_].level)) {
        // Only a non-zero flag: SetupSegment replaces it with the record's own rate and the right
        // sign.
        step_ = 1.0f;  // the hold level moved: ramp to it
    } else if (current_segment_ >= end && level_ == 0.0f && step_ == 0.0f) {
        return;
    }
    SetupSegment();
}

void ug_envelope_ms::HandleUiNotify(int code, int value) noexcept
{
    if (code == kSegmentsChanged)
        SegmentsChanged();
    else
        ug_envelope_base::HandleUiNotify(code, value);
}

void ug_envelope_ms::SetupSegment() noexcept
{
    const int segment = std::clamp<int>(current_segment_, 0, EndSegment());
    if (GateStreams())
        SetProcessFunction(&ug_envelope_ms::ProcessStreamingGate);
    else
        SetProcessFunction(&ug_envelope_ms::ProcessStaticGate);

    int state = ST_RUN;
    if (step_ != 0.0f) {
        target_ =
            current_segment_ >= 0 && current_segment_ <= EndSegment() ? BoundedSignal(records_[segment].level) : 0.0f;
        float rate = records_[segment].rate;
        if (!std::isfinite(rate)) rate = 0.0f;
        // A rate of 2 per second at 44100 Hz gives a step of about 0.000045, so a rise of 0.5
        // takes about 11025 samples.
        const float magnitude = std::max(std::fabs(rate) / sample_rate_, kMinimumStep);
        const float distance = target_ - level_;
        step_ = distance < 0.0f ? -magnitude : magnitude;
        const float samples = distance / step_;
        int left = 0;
        // Converting a float beyond the range of int is undefined, hence the limit before the
        // cast.
        if (std::isfinite(samples)) left = samples >= static_cast<float>(INT_MAX) ? INT_MAX : static_cast<int>(samples);
        // A segment already at its target still gets one sample.
        samples_left_ = std::max(1, left);
        segment_ = OverallStreams() ? &ug_envelope_ms::SegmentRamp<true> : &ug_envelope_ms::SegmentRamp<false>;
        overall_ = OverallValue();
        output_step_ = overall_ * step_;
        output_value_ = overall_ * level_;
    } else if (OverallStreams()) {
        segment_ = &ug_envelope_ms::SegmentHoldStreamingOverall;
    } else {
        overall_ = OverallValue();
        segment_ = &ug_envelope_ms::SegmentConstant;
        ResetStaticCount();
        state = ST_STOP;
    }
    if (out_plug_) out_plug_->TransmitState(sample_clock, state);
}

void ug_envelope_ms::OnPlugStateChange(uint32_t /*time*/, Connector* from, int state) noexcept
{
    UPlug* plug = from ? from->to : nullptr;
    if (!plug) return;
    if (plug == gate_plug_) {
        // A streaming gate is left to its routine; a static one has its value applied here, before
        // the segment is planned.
        if (state == ST_RUN && gate_buffer_) {
            SetProcessFunction(&ug_envelope_ms::ProcessStreamingGate);
        } else {
            SetProcessFunction(&ug_envelope_ms::ProcessStaticGate);
            SetGate(plug->GetSampleValue());
        }
    }
    SetupSegment();
}

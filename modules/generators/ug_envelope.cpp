/*
 * Turns the current segment and the state of its pins into one concrete segment routine.
 * SetupSegment does the planning whenever the base moves on, and OnPlugStateChange calls it again
 * when a relevant pin starts or stops streaming or changes value. The choice rests on step_, which
 * is nonzero for a ramp and 0 for a hold, and a replan continues from level_.
 */
#include "modules/generators/ug_envelope.h"

#include "engine/SignalLimits.h"
#include "engine/UPlug.h"

ug_envelope::ug_envelope()
{
    ignore_program_change_ = 1;
}

void ug_envelope::SetupSegment() noexcept
{
    const int end = EndSegment();
    // "End Seg" may have moved below the segment that runs.
    if (current_segment_ > end) current_segment_ = static_cast<int16_t>(end);
    const int segment = current_segment_;
    UPlug* level = IsSegment(segment) && segment != end ? level_pin_[static_cast<size_t>(segment)] : nullptr;
    UPlug* rate = IsSegment(segment) ? rate_pin_[static_cast<size_t>(segment)] : nullptr;
    level_buffer_ = level ? level->GetSamplePointer() : nullptr;
    rate_buffer_ = rate ? rate->GetSamplePointer() : nullptr;
    const bool level_streams = Streams(level) && level_buffer_;
    const bool rate_streams = Streams(rate) && rate_buffer_;

    if (segment == end || !IsSegment(segment))
        target_ = 0.0f;
    else
        target_ = level ? BoundedSignal(level->GetSampleValue()) : fixed_level_[static_cast<size_t>(segment)];

    // This also replaces TrySleep, which SegmentConstant installs once the output has settled.
    if (GateStreams())
        SetProcessFunction(&ug_envelope::ProcessStreamingGate);
    else
        SetProcessFunction(&ug_envelope::ProcessStaticGate);

    int state = ST_RUN;
    if (step_ != 0.0f) {
        // A streaming level or rate rules out a length known in advance. samples_left_ is then
        // only a flag: 1 while running, 0 once the target is reached.
        if (level_streams) {
            segment_ = &ug_envelope::SegmentRampTime<true>;
            samples_left_ = 1;
        } else if (rate_streams) {
            segment_ = &ug_envelope::SegmentRampTime<false>;
            samples_left_ = 1;
        } else {
            PlanRamp(rate ? rate->GetSampleValue() : 0.0f);
        }
    } else if (level_streams) {
        segment_ = &ug_envelope::SegmentFollowLevel;
    } else if (OverallStreams() && segment == SustainSegment()) {
        segment_ = &ug_envelope::SegmentHoldStreamingOverall;
    } else {
        overall_ = OverallValue();
        level_ = target_;
        segment_ = &ug_envelope::SegmentConstant;
        ResetStaticCount();
        state = ST_STATIC;
    }
    if (out_plug_) out_plug_->TransmitState(sample_clock, state);
}

void ug_envelope::OnPlugStateChange(uint32_t /*time*/, Connector* from, int state) noexcept
{
    UPlug* plug = from ? from->to : nullptr;
    if (!plug) return;
    if (plug == gate_plug_) {
        if (state == ST_RUN && gate_buffer_) {
            SetProcessFunction(&ug_envelope::ProcessStreamingGate);
        } else {
            // SetGate returns early when the gate has not changed and leaves the streaming routine
            // installed, so the segment is planned again to swap it out.
            SetGate(plug->GetSampleValue());
            if (GetProcessFunction() == static_cast<ProcessFunc>(&ug_envelope::ProcessStreamingGate)) SetupSegment();
        }
        return;
    }
    // After the end segment has finished the level is 0, and no rate, level or overall change can
    // alter the output.
    if (step_ == 0.0f && current_segment_ >= EndSegment()) return;
    const int segment = current_segment_;
    const bool of_segment = IsSegment(segment) && (plug == rate_pin_[static_cast<size_t>(segment)] ||
                                                   plug == level_pin_[static_cast<size_t>(segment)]);
    // The running segment is planned again from the present level.
    if (plug == overall_plug_ || of_segment) SetupSegment();
}

#pragma once
#include <cstdint>

#include "engine/ug_control.h"

// The gated multi-segment envelope engine. Each segment ramps the level
// linearly to its target at its rate; at the sustain segment the level holds
// while the gate is high; the end segment always ramps to 0. The output is
// the level times "Overall Level". The block is split at gate changes and at
// segment ends, each segment runs a routine fitted to which of its inputs
// stream, and a constant output lets the module sleep. Derived classes give
// the segments (targets, rates) and set the segment fields before Open.
// Audio thread after Open; units of 10 V.
class ug_envelope_base : public ug_control {
public:
    ug_envelope_base();

    void Open() override;
    void Resume() noexcept override;

    // The level change per sample of a rate input (units of 10 V, V = 10 x
    // rate): a full-scale change takes 2^((1200 V - 8000) / 1200) s, 9.8 ms
    // at 0 V. NaN counts as 0 V; rates are held to +-100 V so that the step
    // is always finite and above 0.
    static float RateToStep(float rate, float sample_rate) noexcept;

    int CurrentSegment() const noexcept { return current_segment_; }
    float Level() const noexcept { return level_; }

protected:
    // A segment routine: processes up to the end of its segment, returns the
    // samples it wrote; 0 when it only moved on to the next segment.
    using Segment = int (ug_envelope_base::*)(int offset, int count) noexcept;

    // Plans the current segment: its target, its routine, the output's
    // stream state.
    virtual void SetupSegment() noexcept = 0;
    virtual void NextSegment() noexcept;
    void SetGate(float gate) noexcept;
    // A ramp of fixed rate to target_ from the present level.
    void PlanRamp(float rate) noexcept;

    void ProcessStaticGate(int offset, int count) noexcept;
    void ProcessStreamingGate(int offset, int count) noexcept;

    template <bool kOverallStreams>
    int SegmentRamp(int offset, int count) noexcept;
    template <bool kLevelStreams>
    int SegmentRampTime(int offset, int count) noexcept;
    int SegmentFollowLevel(int offset, int count) noexcept;
    int SegmentHoldStreamingOverall(int offset, int count) noexcept;
    int SegmentConstant(int offset, int count) noexcept;
    int SegmentIdle(int offset, int count) noexcept;

    // The end segment, held inside the segment list; the sustain segment,
    // or the end segment when there is none.
    int EndSegment() const noexcept;
    int SustainSegment() const noexcept;
    bool Streams(const UPlug* plug) const noexcept { return plug && plug->stream_state == ST_RUN; }
    bool GateStreams() const noexcept { return Streams(gate_plug_) && gate_buffer_; }
    bool OverallStreams() const noexcept { return Streams(overall_plug_) && overall_buffer_; }
    float OverallValue() const noexcept;
    float OverallAt(int index) const noexcept;

    int16_t sustain_segment_ = 1;  // at or above the end segment: no sustain
    int16_t end_segment_ = 2;
    int16_t current_segment_ = 7;  // -1 just before the first
    int16_t segment_count_ = 8;
    int samples_left_ = 0;  // of the current ramp; 0 once it reached its target
    float step_ = 0.0f;     // level change per sample; 0 while holding
    float level_ = 0.0f;
    float output_step_ = 0.0f;   // step x overall
    float output_value_ = 0.0f;  // level x overall
    UPlug* out_plug_ = nullptr;
    UPlug* gate_plug_ = nullptr;
    UPlug* overall_plug_ = nullptr;
    Segment segment_;
    bool gate_held_ = false;
    bool released_ = true;  // after construction and after each gate fall
    float overall_ = 0.0f;  // a static "Overall Level"
    float target_ = 0.0f;
    float sample_rate_ = 44100.0f;
    float* output_ = nullptr;
    const float* overall_buffer_ = nullptr;
    const float* gate_buffer_ = nullptr;
    // The current segment's streaming rate and level, when they stream.
    const float* rate_buffer_ = nullptr;
    const float* level_buffer_ = nullptr;

private:
    void RunSegments(int offset, int count) noexcept;
    static void RecheckGate(ug_base* module);
};

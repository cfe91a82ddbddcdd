/*
 * Carries the filters through ringing, settling and sleep. An input change reaches RunSettleCheck
 * through RestartSettling, and each check either books the next one or, once the state has
 * converged, hands over to EnterSettled. OutputStatic then writes the steady output until
 * static_count runs out. The flags settled_ and check_pending_ keep a second chain of checks from
 * starting.
 */
#include "modules/generators/ug_filter_base.h"

#include <algorithm>

#include "engine/SignalLimits.h"
#include "engine/UPlug.h"

void ug_filter_base::TransmitOutputs(uint32_t time, int state) noexcept
{
    for (int pin : OutputPins()) TransmitPinState(pin, time, state);
}

void ug_filter_base::Resume() noexcept
{
    // Read before the base call, so the test below cannot depend on what that call does to the
    // flags.
    const bool was_suspended = (flags & UGF_SUSPENDED) != 0;
    ug_base::Resume();
    if (!was_suspended) return;
    SettleTo(0.0f);
    RestartSettling();
}

void ug_filter_base::RestartSettling(uint32_t delay) noexcept
{
    if (!settled_) return;
    settled_ = false;
    if (delay == 0)
        RunSettleCheck();
    else
        ScheduleSettleCheck(delay);
}

void ug_filter_base::CheckSettled(ug_base* module)
{
    auto* self = static_cast<ug_filter_base*>(module);
    // Cleared first: ScheduleSettleCheck refuses to book while this is set, so the chain would end
    // here.
    self->check_pending_ = false;
    self->RunSettleCheck();
}

uint32_t ug_filter_base::SamplesPerSecond() const noexcept
{
    // The floor of 1 is applied before the cast, as a negative float has no defined unsigned
    // value.
    return static_cast<uint32_t>(std::max(GetSampleRate(), 1.0f));
}

uint32_t ug_filter_base::QuietCheckInterval() const noexcept
{
    return SamplesPerSecond();
}

void ug_filter_base::ScheduleSettleCheck(uint32_t delay) noexcept
{
    if (check_pending_) return;
    // A full event pool drops the check: the filter then runs on without
    // sleeping until an input changes.
    const int before = EventCount();
    ScheduleCall(sample_clock + delay, &ug_filter_base::CheckSettled);
    check_pending_ = EventCount() > before;
}

void ug_filter_base::RunSettleCheck() noexcept
{
    // Done ahead of the settled_ test, so a settled filter is cleaned too.
    ClearNonFiniteState();
    if (settled_) return;
    const UPlug* signal = PlugAt(kSignalPin);
    if (signal && signal->stream_state == ST_RUN) {
        ScheduleSettleCheck(SamplesPerSecond());
        return;
    }
    const float x = BoundedSignal(signal ? signal->GetSampleValue() : 0.0f);
    if (TidyBeforeConvergence(x) || !HasConverged(x)) {
        ScheduleSettleCheck(QuietCheckInterval());
        return;
    }
    settled_ = true;
    // A check settled early: the one still waiting would keep the filter awake.
    if (check_pending_) {
        CancelScheduledCalls(&ug_filter_base::CheckSettled);
        check_pending_ = false;
    }
    EnterSettled(x);
}

void ug_filter_base::EnterSettled(float x) noexcept
{
    SettleTo(x);
    ResetStaticCount();
    SetProcessFunction(&ug_filter_base::OutputStatic);
}

void ug_filter_base::OutputStatic(int offset, int count) noexcept
{
    WriteSteadyOutput(offset, count);
    // With 96 left and runs of 64, this goes to 32, then -32, and the second run stops the outputs
    // at its end.
    static_count -= count;
    if (static_count <= 0) {
        SetProcessFunction(&ug_base::TrySleep);
        TransmitOutputs(sample_clock + static_cast<uint32_t>(count), ST_STOP);
    }
}

bool ug_filter_base::Streams(int pin) const noexcept
{
    const UPlug* plug = PlugAt(pin);
    return plug && plug->stream_state == ST_RUN;
}

float ug_filter_base::ValueOf(int pin) const noexcept
{
    const UPlug* plug = PlugAt(pin);
    return plug ? plug->GetSampleValue() : 0.0f;
}

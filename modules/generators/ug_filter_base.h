#pragma once
#include <cstdint>
#include <span>

#include "engine/ug_base.h"

// Base of the filter modules: how a filter whose input has stopped goes on
// ringing, notices that it has settled, holds its steady output for one
// engine block and sleeps, and how a non-finite state is cleared. A filter
// runs the settle check while it is not settled: once a second while
// "Signal" streams, otherwise until its state has converged on the input.
// Audio thread after Open.
class ug_filter_base : public ug_base {
public:
    // "Signal" is pin 0 of every filter.
    static constexpr int kSignalPin = 0;

    bool IsSettled() const noexcept { return settled_; }
    // A voice's new note starts the filter at rest: what it held when the
    // voice stopped depends on when that was, which depends on host blocks.
    void Resume() noexcept override;

protected:
    // --- what each filter gives the settle check ---
    // Sets every state that is not finite to 0.
    virtual void ClearNonFiniteState() noexcept = 0;
    // Whether the state has reached its rest for a constant input x.
    virtual bool HasConverged(float x) const noexcept = 0;
    // Puts the state at its rest for x.
    virtual void SettleTo(float x) noexcept = 0;
    // Writes the steady output values to every output.
    virtual void WriteSteadyOutput(int offset, int count) noexcept = 0;
    virtual std::span<const int> OutputPins() const noexcept = 0;

    // Every output announces the same stream state.
    void TransmitOutputs(uint32_t time, int state) noexcept;
    // An input changed: a settled filter runs the check again, at once.
    void RestartSettling() noexcept;
    // The process routine of a settled filter: one engine block of its
    // steady output, then ST_STOP on the outputs and sleep.
    void OutputStatic(int offset, int count) noexcept;
    // The settle check, now: when the state was just put at rest (a static
    // input taken as the state at start) the filter settles at once rather
    // than a second later.
    void RunSettleCheck() noexcept;

private:
    static void CheckSettled(ug_base* module);
    void ScheduleSettleCheck() noexcept;

    bool settled_ = true;
    // One check at a time is waiting: a check run early does not start a
    // second chain beside the one already scheduled.
    bool check_pending_ = false;
};

#pragma once
#include <cstdint>
#include <span>

#include "engine/ug_base.h"

// Base of the filter modules: how a filter whose input has stopped goes on
// ringing, notices that it has settled, holds its steady output for one
// engine block and sleeps, and how a non-finite state is cleared. A filter
// runs the settle check while it is not settled: once a second while
// "Signal" streams, otherwise until its state has converged on the input.
// A filter that differs from that rule says how through the hooks below.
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

    // --- where a filter departs from the family's settle rule ---
    // Samples between two checks while "Signal" is static (one second).
    virtual uint32_t QuietCheckInterval() const noexcept;
    // Runs before the convergence test on a static input; true when it
    // tidied the state so that the filter should look again later instead.
    virtual bool TidyBeforeConvergence(float /*x*/) noexcept { return false; }
    // The state has converged on x: by default the state is put at rest,
    // the steady output is held for one engine block (OutputStatic) and the
    // filter sleeps.
    virtual void EnterSettled(float x) noexcept;

    // Every output announces the same stream state.
    void TransmitOutputs(uint32_t time, int state) noexcept;
    // An input changed: a settled filter runs the check again, at once or
    // `delay` samples later.
    void RestartSettling(uint32_t delay = 0) noexcept;
    // The process routine of a settled filter: one engine block of its
    // steady output, then ST_STOP on the outputs and sleep.
    void OutputStatic(int offset, int count) noexcept;
    // The settle check, now: when the state was just put at rest (a static
    // input taken as the state at start) the filter settles at once rather
    // than a second later.
    void RunSettleCheck() noexcept;
    // The sample rate as whole samples per second (at least 1).
    uint32_t SamplesPerSecond() const noexcept;
    // Whether an input streams, and its value at the current position (0
    // for a pin the module does not have).
    bool Streams(int pin) const noexcept;
    float ValueOf(int pin) const noexcept;

private:
    static void CheckSettled(ug_base* module);
    void ScheduleSettleCheck(uint32_t delay) noexcept;

    bool settled_ = true;
    // One check at a time is waiting: a check run early does not start a
    // second chain beside the one already scheduled.
    bool check_pending_ = false;
};

#pragma once
// Document of the "Step Sequencer" module: 32 patterns of up to 32 steps,
// each step a note (negative: a rest) with its velocity, a controller value
// and a tie flag. A pattern plays as notes of five clocks on six-clock
// steps; a tied step holds its note into the next step; each controller
// value that differs from the step before sends controller 1 (the mod
// wheel).
#include <array>
#include <atomic>
#include <cstdint>

#include "controls/CPattSeq.h"

// One step. Fields are atomics: the audio thread renders the pattern while
// the GUI thread may edit it, one value at a time.
struct StepRecord {
    std::atomic<int32_t> note{48};
    std::atomic<int32_t> velocity{100};
    std::atomic<int32_t> value2{1};  // stored; not played
    std::atomic<int32_t> controller{0};
    std::atomic<int32_t> tie{0};  // only the low byte counts

    StepRecord() = default;
    StepRecord(const StepRecord& other) { *this = other; }
    StepRecord& operator=(const StepRecord& other);
    void Set(int32_t n, int32_t vel, int32_t ctrl, bool tied) noexcept;
    bool Tied() const noexcept { return (tie.load(std::memory_order_relaxed) & 0xFF) != 0; }
};

class CStepSeq2 : public CPattSeq {
    DECLARE_SERIAL(CStepSeq2)
public:
    static constexpr int32_t kClearNote = 48;
    static constexpr int32_t kClearVelocity = 100;
    // Controller of the steps' controller values: the mod wheel.
    static constexpr uint32_t kStepController = 1;
    static constexpr int32_t kTieVersion = 23;
    static constexpr int32_t kExtraWordVersion = 14;

    CStepSeq2();
    explicit CStepSeq2(Module_Info* type);
    static CUG* CreateDocObject(Module_Info* type) { return new CStepSeq2(type); }

    void Serialize(CArchive& ar) override;

    void ClearPattern(bool flag) override;
    void SetPatternLength(int steps) override;
    void CopyPattern(int from, int first, int last) override;
    void OnPatternChanged(bool invalid) override;
    void NotifyDsp(int pattern) override;
    // The pattern's events in MIDI clocks (GetPatternEvents).
    void BuildMidiPattern(int32_t pattern, MidiBar& bar) noexcept override;

    // The processing object fetches the current pattern anew, at the tempo.
    void ShowPattern() { NotifyDsp(GetCurrentPattern()); }
    StepRecord& Step(int pattern, int step)
    {
        return steps_.at(static_cast<size_t>(pattern)).at(static_cast<size_t>(step));
    }
    const StepRecord& Step(int pattern, int step) const
    {
        return steps_.at(static_cast<size_t>(pattern)).at(static_cast<size_t>(step));
    }
    int32_t GetEditStep() const noexcept { return edit_step_; }
    void SetEditStep(int32_t step) noexcept { edit_step_ = step; }

private:
    void ClearAll();

    std::array<std::array<StepRecord, kMaxSteps>, kPatterns> steps_;
    int32_t edit_step_ = 0;
};

#pragma once
#include <vector>

#include "engine/LogicLevel.h"
#include "engine/ramped_output.h"
#include "engine/ug_module.h"

// Base of the clocked logic modules (counters, shift register): watches its
// inputs as logic levels sample by sample and runs the module's logic step
// on the very sample where an input crosses a threshold. Each output jumps
// to its new level there and announces it as ST_STATIC.
class ug_logic_complex : public ug_base {
public:
    void SetupPlugs() override;
    void Open() override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;

    // Reads the inputs at the module clock (GetSampleValue) and sets outputs
    // there.
    virtual void LogicStep() noexcept = 0;

protected:
    // Output k (0 = the first output plug) takes a logic level at the clock.
    void SetOutput(int k, bool level) noexcept;
    float InputSample(int pin) const noexcept;
    int OutputCount() const noexcept { return static_cast<int>(outputs_.size()); }

private:
    void Run(int offset, int count) noexcept;
    void Settle(int offset, int count) noexcept;
    // Every output from `from` up to (not including) `to`, call positions.
    void Render(int offset, int from, int to) noexcept;

    std::vector<int> input_pins_;
    std::vector<uint8_t> levels_;  // per input, bool
    std::vector<const float*> reads_;
    std::vector<ramped_output> outputs_;
    bool bound_ = false;
};

// The level of one input as a logic step reads it; `Rose` answers whether
// the level has just turned true.
struct LogicInput {
    bool level = false;
    bool Rose(float sample) noexcept { return UpdateLogicLevel(sample, level) && level; }
};

#pragma once
#include <vector>

#include "engine/LogicLevel.h"
#include "engine/ug_module.h"
#include "registry/ModuleTypeRecord.h"

// Base of the many-input gates: reads every input as a logic level and
// writes 5 V or 0 V. The output announces each transition as ST_STATIC at
// its sample, never ST_RUN, so a gate whose output holds causes no events
// downstream however its inputs move.
class ug_logic_gate : public ug_base {
public:
    enum Pin { PN_OUTPUT, PN_INPUT, PN_COUNT };
    template <class M>
    static constexpr auto BasePins()
    {
        return std::array{
            ModulePin<M>{PN_OUTPUT, {.name = u"Output", .direction = DR_OUT, .datatype = DT_FSAMPLE}},
            ModulePin<M>{PN_INPUT,
                         {.name = u"Input",
                          .datatype = DT_FSAMPLE,
                          .flags = IO_AUDIO_NONLINEAR | IO_AUTO_DUPLICATE | IO_VARIABLE_PIN}},
        };
    }

    void SetupPlugs() override;
    void Open() override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;

    // The gate's answer from its input levels.
    virtual bool GateFunction() const noexcept = 0;

    int InputCount() const noexcept { return static_cast<int>(levels_.size()); }
    int TrueCount() const noexcept { return true_count_; }
    // False when a damaged project left the output or an input without
    // samples: the gate then computes nothing.
    bool Bound() const noexcept { return out_ != nullptr; }

protected:
    // The gate routine: per sample, every input through the hysteresis; a
    // change of any level re-evaluates the gate at that sample.
    template <class M>
    void GateRoutine(int offset, int count) noexcept;

private:
    // Evaluates the gate at `time`; a new value is announced there.
    void UpdateOutput(uint32_t time) noexcept;
    static void UpdateOutputNow(ug_base* module);

    std::vector<uint8_t> levels_;  // per input, bool
    std::vector<uint8_t> states_;  // per input, the last stream state it reported
    std::vector<const float*> reads_;
    int true_count_ = 0;  // inputs whose level is true
    int largest_state_ = ST_STOP;
    float* out_ = nullptr;
    float value_ = -99.0f;  // not a logic level: the first evaluation counts as a change
};

// A gate that answers from its number of true inputs (Op::Evaluate(true
// count, input count)); its routine is compiled with that function inline.
template <class M>
class ug_logic_gate_of : public ug_module<M, ug_logic_gate> {
public:
    static constexpr auto Pins() { return ug_logic_gate::BasePins<M>(); }
    bool GateFunction() const noexcept final { return M::Evaluate(this->TrueCount(), this->InputCount()); }
    void Open() override
    {
        ug_logic_gate::Open();
        if (this->Bound()) this->SetProcessFunction(&ug_logic_gate_of::Routine);
    }
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override
    {
        ug_logic_gate::OnPlugStateChange(time, from, state);
        if (this->Bound()) this->SetProcessFunction(&ug_logic_gate_of::Routine);
    }

private:
    void Routine(int offset, int count) noexcept { this->template GateRoutine<M>(offset, count); }
};

class ug_logic_AND : public ug_logic_gate_of<ug_logic_AND> {
public:
    static constexpr const char* kClassName = "ug_logic_AND";
    static constexpr ModuleTypeRecord kType{u"AND Gate", NAME_AND_GATE, GROUP_LOGIC, MI_STRUCTURE_VIEW,
                                            &CreateInstance};
    static constexpr bool Evaluate(int true_count, int inputs) noexcept { return true_count == inputs; }
};

class ug_logic_NAND : public ug_logic_gate_of<ug_logic_NAND> {
public:
    static constexpr const char* kClassName = "ug_logic_NAND";
    static constexpr ModuleTypeRecord kType{u"NAND Gate", NAME_NAND_GATE, GROUP_LOGIC, MI_STRUCTURE_VIEW,
                                            &CreateInstance};
    static constexpr bool Evaluate(int true_count, int inputs) noexcept { return true_count < inputs; }
};

class ug_logic_NOR : public ug_logic_gate_of<ug_logic_NOR> {
public:
    static constexpr const char* kClassName = "ug_logic_NOR";
    static constexpr ModuleTypeRecord kType{u"NOR Gate", NAME_NOR_GATE, GROUP_LOGIC, MI_STRUCTURE_VIEW,
                                            &CreateInstance};
    static constexpr bool Evaluate(int true_count, int) noexcept { return true_count == 0; }
};

class ug_logic_OR : public ug_logic_gate_of<ug_logic_OR> {
public:
    static constexpr const char* kClassName = "ug_logic_OR";
    static constexpr ModuleTypeRecord kType{u"OR Gate", NAME_OR_GATE, GROUP_LOGIC, MI_STRUCTURE_VIEW, &CreateInstance};
    static constexpr bool Evaluate(int true_count, int) noexcept { return true_count > 0; }
};

class ug_logic_XOR : public ug_logic_gate_of<ug_logic_XOR> {
public:
    static constexpr const char* kClassName = "ug_logic_XOR";
    static constexpr ModuleTypeRecord kType{u"XOR Gate", NAME_XOR_GATE, GROUP_LOGIC, MI_STRUCTURE_VIEW,
                                            &CreateInstance};
    static constexpr bool Evaluate(int true_count, int) noexcept { return (true_count & 1) != 0; }
};

template <class M>
void ug_logic_gate::GateRoutine(int offset, int count) noexcept
{
    const int inputs = InputCount();
    for (int k = 0; k < inputs; ++k) reads_[k] = PlugAt(PN_INPUT + k)->GetSamplePointer() + offset;
    int last_change = -1;
    float* out = out_ + offset;
    for (int i = 0; i < count; ++i) {
        bool changed = false;
        for (int k = 0; k < inputs; ++k) {
            bool level = levels_[k] != 0;
            if (UpdateLogicLevel(reads_[k][i], level)) {
                levels_[k] = level;
                true_count_ += level ? 1 : -1;
                changed = true;
            }
        }
        if (changed) {
            const float value = LogicOutput(M::Evaluate(true_count_, inputs));
            if (value != value_) {
                UpdateOutput(sample_clock + static_cast<uint32_t>(i));
                last_change = i;
            }
        }
        out[i] = value_;
    }
    if (largest_state_ == ST_RUN) return;
    // The countdown runs from the last change: a whole engine block of the
    // settled value before the gate sleeps.
    static_count -= last_change < 0 ? count : count - last_change;
    if (static_count <= 0) SetProcessFunction(&ug_base::TrySleep);
}

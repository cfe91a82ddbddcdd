/*
 * SetupPlugs sorts the sample plugs into inputs and outputs and sizes the arrays that Open then
 * binds. After that each state change picks the mode: Run while any input streams, otherwise one
 * LogicStep with Settle to render the result. In Run a step finds its crossing through
 * sample_clock, the position at which InputSample reads and SetOutput writes.
 */
#include "modules/utility/ug_logic_complex.h"

#include "engine/UPlug.h"

namespace {
// Outputs jump, so each change takes effect on its sample; the length only
// matters to the linear mode the helpers start in.
constexpr int kHelperRamp = 4;
}  // namespace

void ug_logic_complex::SetupPlugs()
{
    ug_base::SetupPlugs();
    input_pins_.clear();
    int outputs = 0;
    for (const UPlug* plug : plugs) {
        if (plug->datatype != DT_FSAMPLE) continue;
        if (plug->IsOutput())
            ++outputs;
        else
            input_pins_.push_back(plug->index);
    }
    levels_.assign(input_pins_.size(), 0);
    reads_.assign(input_pins_.size(), nullptr);
    outputs_.assign(static_cast<size_t>(outputs), ramped_output{});
    for (ramped_output& o : outputs_) o.Init(ramped_output::LINEAR, kHelperRamp);
}

void ug_logic_complex::Open()
{
    ug_base::Open();
    bound_ = true;
    // One plug without a buffer keeps the whole module idle, since Run uses the input pointers
    // unchecked.
    for (const int pin : input_pins_) bound_ = bound_ && PlugAt(pin)->GetSamplePointer();
    size_t k = 0;
    for (UPlug* plug : plugs) {
        if (plug->datatype != DT_FSAMPLE || !plug->IsOutput() || k >= outputs_.size()) continue;
        bound_ = bound_ && plug->GetSamplePointer();
        outputs_[k].Bind(plug);
        outputs_[k].mode = ramped_output::JUMP;
        ++k;
    }
    if (bound_) SetProcessFunction(&ug_logic_complex::Settle);
}

float ug_logic_complex::InputSample(int pin) const noexcept
{
    const UPlug* plug = PlugAt(pin);
    return plug ? plug->GetSampleValue() : 0.0f;
}

void ug_logic_complex::SetOutput(int k, bool level) noexcept
{
    // An index without an output is ignored.
    if (k >= 0 && k < OutputCount()) outputs_[static_cast<size_t>(k)].Set(sample_clock, LogicOutput(level));
}

void ug_logic_complex::OnPlugStateChange(uint32_t /*time*/, Connector* /*from*/, int /*state*/) noexcept
{
    if (!bound_) return;
    Wake();
    for (auto it = input_pins_.rbegin(); it != input_pins_.rend(); ++it) {
        if (PlugAt(*it)->stream_state == ST_RUN) {
            SetProcessFunction(&ug_logic_complex::Run);
            return;
        }
    }
    SetProcessFunction(&ug_logic_complex::Settle);
    // Runs on a state change even if no level crossed, so a LogicStep must find its edges itself,
    // as LogicInput::Rose does.
    LogicStep();
}

void ug_logic_complex::Render(int offset, int from, int to) noexcept
{
    if (to <= from) return;
    bool may_sleep = true;
    for (ramped_output& o : outputs_) o.Process(offset + from, to - from, may_sleep);
}

void ug_logic_complex::Run(int offset, int count) noexcept
{
    const size_t inputs = input_pins_.size();
    for (size_t k = 0; k < inputs; ++k) reads_[k] = PlugAt(input_pins_[k])->GetSamplePointer() + offset;
    const uint32_t start = sample_clock;
    int rendered = 0;
    for (int i = 0; i < count; ++i) {
        bool changed = false;
        for (size_t k = 0; k < inputs; ++k) {
            bool level = levels_[k] != 0;
            if (UpdateLogicLevel(reads_[k][i], level)) {
                levels_[k] = level;
                changed = true;
            }
        }
        if (!changed) continue;
        // The stretch before the crossing is rendered first, while the outputs still hold their
        // old levels. With a count of 64 and a single crossing at 20, samples 0 to 19 go out here
        // and 20 to 63 after the loop.
        Render(offset, rendered, i);
        rendered = i;
        // The step reads its inputs and sets its outputs at this sample.
        sample_clock = start + static_cast<uint32_t>(i);
        LogicStep();
    }
    // The steps moved the clock within the block; it returns to the block's start before the last
    // stretch.
    sample_clock = start;
    Render(offset, rendered, count);
}

void ug_logic_complex::Settle(int offset, int count) noexcept
{
    bool may_sleep = true;
    for (ramped_output& o : outputs_) o.Process(offset, count, may_sleep);
    // Sleep waits for a call in which no output has cleared may_sleep.
    if (may_sleep) SetProcessFunction(&ug_base::TrySleep);
}

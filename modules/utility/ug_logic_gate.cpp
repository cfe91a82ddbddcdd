/*
 * Keeps the bookkeeping and output announcements of the many-input gates, while the sample loop is
 * the header's GateRoutine. SetupPlugs sizes the per-input arrays, then Open caches the output
 * buffer; a null out_ keeps UpdateOutput silent. State changes feed largest_state_, which tells
 * the routine whether it may count down to sleep.
 */
#include "modules/utility/ug_logic_gate.h"

#include <algorithm>

#include "engine/UPlug.h"

void ug_logic_gate::SetupPlugs()
{
    ug_base::SetupPlugs();
    // Every plug from PN_INPUT on is an input, so 4 plugs give 3 inputs.
    const size_t inputs = static_cast<size_t>(std::max(GetPlugCount() - PN_INPUT, 0));
    levels_.assign(inputs, 0);
    states_.assign(inputs, ST_STOP);
    reads_.assign(inputs, nullptr);
    true_count_ = 0;
}

void ug_logic_gate::Open()
{
    ug_base::Open();
    const UPlug* out = PlugAt(PN_OUTPUT);
    bool bound = out && out->GetSamplePointer();
    for (int k = 0; k < InputCount(); ++k) bound = bound && PlugAt(PN_INPUT + k)->GetSamplePointer();
    out_ = bound ? out->GetSamplePointer() : nullptr;
    if (!bound) return;
    // Every gate announces its first output at its first sample, before any
    // input is read.
    ScheduleCall(sample_clock, &ug_logic_gate::UpdateOutputNow);
}

void ug_logic_gate::UpdateOutputNow(ug_base* module)
{
    static_cast<ug_logic_gate*>(module)->UpdateOutput(module->sample_clock);
}

void ug_logic_gate::UpdateOutput(uint32_t time) noexcept
{
    if (!out_) return;
    const float value = LogicOutput(GateFunction());
    if (value == value_) return;
    value_ = value;
    TransmitPinState(PN_OUTPUT, time, ST_STATIC);
    ResetStaticCount();
}

void ug_logic_gate::OnPlugStateChange(uint32_t /*time*/, Connector* from, int state) noexcept
{
    const int k = from->to->index - PN_INPUT;
    if (k < 0 || k >= InputCount()) return;
    // A static update counts only once.
    for (uint8_t& s : states_)
        if (s == ST_STATIC) s = ST_STOP;
    states_[static_cast<size_t>(k)] = static_cast<uint8_t>(state);
    // The range check on k proves there is at least one input, so the maximum exists.
    largest_state_ = *std::max_element(states_.begin(), states_.end());
}

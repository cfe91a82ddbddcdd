/*
 * Carries changes on watched module outputs back into their patch parameters. AddWatchedParameter
 * gives each parameter an input plug, Open notes which sources are polyphonic, and
 * OnPlugStateChange turns the plug index into a parameter and hands it the change. Voice copies
 * use the original's lists, but their own voice id.
 */
#include "parameters/ug_patch_param_watcher.h"

#include "engine/UPlug.h"
#include "parameters/dsp_patch_parameter_base.h"
#include "parameters/ug_patch_automator_out.h"

ug_patch_param_watcher::ug_patch_param_watcher()
{
    flags |= UGF_NEVER_SUSPEND | UGF_PARAMETER_WATCHER;
    SetProcessFunction(&ug_base::TrySleep);
}

void ug_patch_param_watcher::AddWatchedParameter(dsp_patch_parameter_base* parameter)
{
    UPlug* source = parameter ? parameter->own_pin : nullptr;
    if (!source || !source->IsOutput()) return;
    auto* input = new UPlug(this, DR_IN, source->datatype);
    // Entry i belongs to plug PN_FIRST_WATCHED + i, so entries and plugs must be added together
    // and in the same order.
    watched_.push_back(parameter);
    input->CreateBuffer();
    input->flags |= PF_NON_LINEAR;
    AddPlug(input);
    ConnectPlugs(source, input);
    UPlug* order = PlugAt(PN_MIDI_OUT);
    // Connected once, and only if automator_out was set beforehand.
    if (order && !order->HasConnectors() && automator_out)
        if (UPlug* hidden = automator_out->PlugAt(ug_patch_automator_out::PN_HIDDEN_IN)) ConnectPlugs(order, hidden);
}

void ug_patch_param_watcher::SetupPlugs()
{
    CreateAllPlugBuffers();
}

void ug_patch_param_watcher::Open()
{
    polyphonic_.assign(watched_.size(), false);
    for (size_t i = 0; i < watched_.size(); ++i) {
        UPlug* input = PlugAt(PN_FIRST_WATCHED + static_cast<int>(i));
        if (input && input->HasConnectors())
            polyphonic_[i] = (input->connectors.front()->from->owner->flags & UGF_POLYPHONIC) != 0;
    }
    ug_base::Open();
}

void ug_patch_param_watcher::OnPlugStateChange(uint32_t /*time*/, Connector* from, int /*state*/) noexcept
{
    if (!from || !from->to) return;
    const int i = from->to->index - PN_FIRST_WATCHED;
    if (i < 0) return;
    // Voice copies are made by Create, so the original is of this class.
    const auto* first = static_cast<const ug_patch_param_watcher*>(GetCloneOriginal());
    if (static_cast<size_t>(i) >= first->watched_.size()) return;
    // With three listed pins, plug 4 is entry 1. A source that is not polyphonic writes to voice
    // 0.
    const bool poly = static_cast<size_t>(i) < first->polyphonic_.size() && first->polyphonic_[static_cast<size_t>(i)];
    first->watched_[static_cast<size_t>(i)]->SetVoiceValueAndQueue(poly ? virtual_voice_id_ : 0, from->to);
}

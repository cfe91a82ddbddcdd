#include "shell/param_info_new.h"

#include "engine/VnAudioMaster.h"
#include "parameters/dsp_patch_parameter_base.h"
#include "platform/vst2/Opcodes.h"
#include "shell/PluginProject.h"
#include "shell/VnVst.h"

CString param_info_new::GetName() const { return parameter_->GetName(); }
CString param_info_new::GetDisplay() const { return parameter_->GetDisplayText(); }
bool param_info_new::IsPersistent() const { return parameter_->IsPersistent(); }

void param_info_new::Bind(VnVst* plugin, int32_t index)
{
    plugin_ = plugin;
    index_ = index;
    value_.store(parameter_->GetNormalized(), std::memory_order_relaxed);
    parameter_->SetHostIndex(index);
}

void param_info_new::SetFromHost(float value)
{
    value_.store(value, std::memory_order_relaxed);
    from_host_ = true;
    parameter_->SetNormalized(value);
    from_host_ = false;
}

bool param_info_new::QueueForAudioThread(float value, VnAudioMaster& master)
{
    value_.store(value);
    return QueueOnce(master);
}

void param_info_new::ApplyOnAudioThread(VnAudioMaster& master) noexcept
{
    ClearQueued();
    const float value = value_.load();
    if (auto* twin = dynamic_cast<dsp_patch_parameter_base*>(master.FindMsgTarget(parameter_->GetHandle())))
        twin->SetNormalized(value);
}

void param_info_new::OnPatchParameterChanged(float value)
{
    // A NaN never equals and always goes on.
    if (value == value_.load(std::memory_order_relaxed)) return;
    value_.store(value, std::memory_order_relaxed);
    if (parameter_->IsQuietToHost() || from_host_ || parameter_->IsPrivate() || plugin_ == nullptr) return;
    plugin_->CallHost(audioMasterAutomate, index_, 0, nullptr, value);
}

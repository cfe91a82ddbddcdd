/*
 * Keeps a host-facing copy of a patch parameter's value in step with the parameter and its engine
 * twin. SetFromHost passes a host change straight to the patch parameter; QueueForAudioThread
 * stores it and queues this entry, and applying that entry sets only the twin. Patch changes come
 * in through OnPatchParameterChanged, which may report them to the host.
 */
#include "shell/param_info_new.h"

#include "engine/VnAudioMaster.h"
#include "parameters/dsp_patch_parameter_base.h"
#include "platform/vst2/Opcodes.h"
#include "shell/PluginProject.h"
#include "shell/VnVst.h"

CString param_info_new::GetName() const
{
    return parameter_->GetName();
}
CString param_info_new::GetDisplay() const
{
    return parameter_->GetDisplayText();
}
bool param_info_new::IsPersistent() const
{
    return parameter_->IsPersistent();
}

void param_info_new::Bind(VnVst* plugin, int32_t index)
{
    plugin_ = plugin;
    index_ = index;
    value_.store(parameter_->GetNormalized(), std::memory_order_relaxed);
    parameter_->SetHostIndex(index);
}

void param_info_new::BindEngine(VnAudioMaster* master)
{
    dsp_patch_parameter_base* twin = nullptr;
    if (master) twin = dynamic_cast<dsp_patch_parameter_base*>(master->FindMsgTarget(parameter_->GetHandle()));
    twin_.store(twin, std::memory_order_release);
}

void param_info_new::SetFromHost(float value)
{
    // Stored first, so if the patch parameter reports the same value back, OnPatchParameterChanged
    // finds it unchanged and stops.
    value_.store(value, std::memory_order_relaxed);
    parameter_->SetNormalizedFromHost(value);
}

bool param_info_new::QueueForAudioThread(float value, HostParameterQueue& queue)
{
    // The store must come before the queueing: an entry already waiting is not pushed again and
    // applies whatever is stored by then.
    value_.store(value);
    return QueueOnce(queue);
}

void param_info_new::ApplyOnAudioThread() noexcept
{
    ClearQueued();
    if (dsp_patch_parameter_base* twin = twin_.load(std::memory_order_acquire)) twin->SetNormalized(value_.load());
}

void param_info_new::OnPatchParameterChanged(float value, ParameterChangeOrigin origin)
{
    // A NaN never equals and always goes on.
    if (value == value_.load(std::memory_order_relaxed)) return;
    value_.store(value, std::memory_order_relaxed);
    if (origin == ParameterChangeOrigin::HOST || parameter_->IsQuietToHost() || parameter_->IsPrivate() ||
        plugin_ == nullptr)
        return;
    plugin_->CallHost(audioMasterAutomate, index_, 0, nullptr, value);
}

#pragma once
#include <atomic>

#include "parameters/PatchManagerServices.h"
#include "shell/vst_parameter.h"

class ExportedParameter;
class dsp_patch_parameter_base;

// An exported patch parameter as the host sees it. Owned by the plug-in.
class param_info_new final : public vst_parameter {
public:
    explicit param_info_new(ExportedParameter* parameter) : parameter_(parameter) {}

    CString GetName() const override;
    CString GetDisplay() const override;
    float GetValue() const override { return value_.load(std::memory_order_relaxed); }
    bool CanBeAutomated() const override { return true; }
    bool IsPersistent() const override;
    // Audio thread: the value reaches the audio-side twin found when the
    // engine was built.
    void ApplyOnAudioThread() noexcept override;
    void Bind(VnVst* plugin, int32_t index) override;
    void BindEngine(VnAudioMaster* master) override;
    void SetFromHost(float value) override;
    bool QueueForAudioThread(float value, HostParameterQueue& queue) override;

    // A change of the patch parameter; tells the host unless the host made
    // it, the value is unchanged, the parameter is quiet or private.
    void OnPatchParameterChanged(float value, ParameterChangeOrigin origin);

    ExportedParameter* GetPatchParameter() const { return parameter_; }
    int32_t GetHostIndex() const { return index_; }

private:
    int32_t index_ = -1;
    ExportedParameter* parameter_;  // not owned
    std::atomic<float> value_{0.0f};
    // Set on the GUI thread while the engine is stopped, read on the audio
    // thread; null without an engine.
    std::atomic<dsp_patch_parameter_base*> twin_{nullptr};
    VnVst* plugin_ = nullptr;  // not owned
};

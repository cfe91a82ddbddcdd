#pragma once
#include "shell/vst_parameter.h"

class ExportedParameter;

// An exported patch parameter as the host sees it. Owned by the plug-in.
class param_info_new final : public vst_parameter {
public:
    explicit param_info_new(ExportedParameter* parameter) : parameter_(parameter) {}

    CString GetName() const override;
    CString GetDisplay() const override;
    float GetValue() const override { return value_.load(std::memory_order_relaxed); }
    bool CanBeAutomated() const override { return true; }
    bool IsPersistent() const override;
    void ApplyOnAudioThread(VnAudioMaster& master) noexcept override;
    void Bind(VnVst* plugin, int32_t index) override;
    void SetFromHost(float value) override;
    bool QueueForAudioThread(float value, VnAudioMaster& master) override;

    // A change of the patch parameter; tells the host unless the host made
    // it, the value is unchanged, the parameter is quiet or private.
    void OnPatchParameterChanged(float value);

    ExportedParameter* GetPatchParameter() const { return parameter_; }
    int32_t GetHostIndex() const { return index_; }

private:
    int32_t index_ = -1;
    ExportedParameter* parameter_;  // not owned
    std::atomic<float> value_{0.0f};
    VnVst* plugin_ = nullptr;  // not owned
    bool from_host_ = false;
};

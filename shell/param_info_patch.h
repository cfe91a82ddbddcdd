#pragma once
#include "shell/vst_parameter.h"

// Carries a program change made on the host's audio thread to the audio
// side. A member of the plug-in; not in the host's parameter list.
class param_info_patch final : public vst_parameter {
public:
    explicit param_info_patch(VnVst* plugin) : plugin_(plugin) {}

    CString GetName() const override { return CString(u"Program"); }
    CString GetDisplay() const override { return CString(); }
    float GetValue() const override { return 0.0f; }
    bool CanBeAutomated() const override { return false; }
    bool IsPersistent() const override { return false; }
    void ApplyOnAudioThread() noexcept override;
    void Bind(VnVst* plugin, int32_t) override { plugin_ = plugin; }
    void SetFromHost(float) override {}
    // value: the program number.
    bool QueueForAudioThread(float value, HostParameterQueue& queue) override;
    bool QueueProgram(int32_t program, HostParameterQueue& queue);

private:
    std::atomic<int32_t> program_{0};
    VnVst* plugin_;  // not owned
};

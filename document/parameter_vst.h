#pragma once
// One parameter of a hosted VST 2 plug-in as the module's GUI clients see
// it (handle = the plug-in's parameter index), and the MIDI controller it
// answers to when the module's "MIDI Automation" is on. GUI thread, except
// the controller value, which the processing module writes and sends on the
// audio thread.
#include <atomic>
#include <cstdint>

#include "parameters/IGuiHostParameter.h"
#include "platform/text/CString.h"

class Ctl_VST_Plugin;

class parameter_vst final : public IGuiHostParameter {
public:
    // The 14-bit controller value that gives 1.0 (127 x 128).
    static constexpr float kControllerFullScale = 16256.0f;
    static constexpr int32_t kNoController = -1;

    parameter_vst(Ctl_VST_Plugin* owner, int32_t index) : owner_(owner), index_(index) {}
    parameter_vst(const parameter_vst&) = delete;
    parameter_vst& operator=(const parameter_vst&) = delete;

    // IGuiHostParameter
    int32_t Release() override { return 0; }
    int32_t IsAutomatable(bool& automatable) override;
    int32_t IsPolyphonic(bool& polyphonic) override;
    int32_t IsReserved(bool& answer) override;
    int32_t IsPrivate(bool& isPrivate) override;
    int32_t GetHandle(int32_t& handle) override;
    int32_t GetFieldType(int32_t field, int32_t& datatype) override;
    int32_t SetFieldRaw(int32_t field, int32_t voice, const void* data, int32_t size) override;
    int32_t GetFieldSize(int32_t field, int32_t voice, int32_t& size) override;
    int32_t GetFieldRaw(int32_t field, int32_t voice, void*& data, int32_t& size) override;

    bool CanBeAutomated();
    // Any thread. The assignment (AutomationId), kNoController for none.
    int32_t GetController() const noexcept { return controller_.load(std::memory_order_relaxed); }
    // Stores it; the processing module rebuilds its controller table.
    void SetController(int32_t assignment);
    CString GetDisplayText();
    float GetValue();
    void SetValue(float value);
    void SetFromText(const CString& text);
    CString GetName();

    // Audio thread: bits 7-13 (coarse) or 0-6 (fine) of the controller value.
    void SetControllerBits(bool coarse, int value) noexcept;
    int16_t GetControllerValue() const noexcept { return controller_value_.load(std::memory_order_relaxed); }
    // Audio thread: the controller value, scaled to 0..1, to the plug-in;
    // marks the parameter changed.
    void ApplyControllerValue() noexcept;
    // GUI thread: true once after the audio side changed the value.
    bool TakeChanged() noexcept { return changed_.exchange(0, std::memory_order_acq_rel) != 0; }
    // GUI thread: the value (field 15) and its text (field 0) to the clients.
    void Refresh();

    int32_t Index() const noexcept { return index_; }

private:
    std::atomic<int16_t> controller_value_{0};
    std::atomic<uint8_t> changed_{0};
    std::atomic<int32_t> controller_{kNoController};
    Ctl_VST_Plugin* owner_;  // not owned
    int32_t index_;
};

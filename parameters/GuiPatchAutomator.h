#pragma once
// The GUI-thread bridge between a parameter host (a container's patch
// manager) and the GUI pins of panel widgets: one output pin per (parameter
// handle, field) that some widget shows. A change of the field in the host
// is written into the pin; a widget's change through the pin is written back
// into the parameter. GUI thread only.
#include <cstdint>
#include <map>
#include <utility>

#include "parameters/GuiPin.h"
#include "parameters/IGuiHostParameter.h"

class generic_control;

class GuiPatchAutomator final : public IPluginGui, public HasGuiPins {
public:
    // Registers itself with the host (not owned; it outlives the automator).
    explicit GuiPatchAutomator(IGuiHost* host);
    // Unregisters, then destroys every pin from the last made to the first:
    // the widget pins on them fall back to their static defaults.
    ~GuiPatchAutomator() override;
    GuiPatchAutomator(const GuiPatchAutomator&) = delete;
    GuiPatchAutomator& operator=(const GuiPatchAutomator&) = delete;

    // Connects a widget's input pin to the field's pin (made on first use).
    bool BindParameterField(int32_t handle, int32_t field, IGuiPin* widget_pin, bool polyphonic);
    // The same for any control; the pin's type comes from the field (the
    // datatype argument is not used). False when the field's type has no
    // pin or the control does not take the pin.
    bool ConnectControl(int32_t handle, int32_t field, int32_t datatype, generic_control* control, bool polyphonic);

    // IPluginGui: the host's report of a field change.
    void OnParameterFieldChanged(int32_t handle, int32_t field, int32_t voice, const void* data, int32_t size) override;
    // A widget wrote the pin.
    void OnPinChanged(int handle, int field);
    void OnVoicePinChanged(int handle, int field, int voice);

    // The pin of (handle, field), or null before its first binding.
    IGuiPin* FindFieldPin(int32_t handle, int32_t field) const;
    // The parameter host it binds to (not owned; may be null).
    IGuiHost* Host() const noexcept { return host_; }

private:
    struct Entry {
        IGuiPin* pin = nullptr;  // destroyed by the automator
        bool busy = false;
    };
    Entry* Find(int32_t handle, int32_t field);
    Entry* MakePin(int32_t handle, int32_t field, bool polyphonic);
    void WriteBack(int handle, int field, int voice);

    std::map<std::pair<int32_t, int32_t>, Entry> entries_;
    IGuiHost* host_;
    int registered_ = 0;  // pins made so far; the next one's index
};

#pragma once
// Base of the panel part of a current-generation module (a library derives
// its own as GuiModule). It owns the panel entry block, turns the engine's
// GUI opcodes into virtual calls and wraps the GUI host calls: pin values
// and texts, pins added at run time, mouse capture and host calls. GUI
// thread only.
#include <cstdint>
#include <string>

#include "vn_sdk/ModuleInterface.h"

namespace vn::sdk {

class VNGUI_base;

// One pin of the document module, by its number in the module's pin list
// (every listed pin, processing pins included, then the pins added at run
// time). Each operation is one GUI host call.
struct VNGuiPin {
    int32_t index = 0;
    VNGUI_base* owner = nullptr;  // not owned

    // A null text sends "".
    void SetText(const char* text);
    void SetText(const std::string& text) { SetText(text.c_str()); }
    std::string GetText();
    int32_t GetInt();
    float GetFloat();
    void SetInt(int32_t value);
    void SetFloat(float value);
    std::u16string GetTextW();
};

class VNGUI_base {
public:
    // callback may be null: every host call then answers 0.
    VNGUI_base(HostCallback callback, void* host_object);
    virtual ~VNGUI_base();
    VNGUI_base(const VNGUI_base&) = delete;
    VNGUI_base& operator=(const VNGUI_base&) = delete;

    virtual intptr_t Dispatcher(int32_t opcode, intptr_t index, intptr_t value, void* pointer, float opt);
    // loaded: the document module came from a stored project (its run-time
    // pins are restored); otherwise a new module adds them here.
    virtual void Open(bool loaded);
    virtual void Close();
    virtual void Paint(intptr_t device_context, VNGuiContext* context);
    virtual void LButtonDown(VNGuiContext* context, int32_t flags, VNPoint point);
    virtual void LButtonUp(VNGuiContext* context, int32_t flags, VNPoint point);
    virtual void MouseMove(VNGuiContext* context, int32_t flags, VNPoint point);
    virtual void OnWindowOpen(VNGuiContext* context);
    virtual void OnWindowClose(VNGuiContext* context);
    // True to stay on the idle list.
    virtual bool OnIdle();
    virtual void OnGuiPinConnect(int32_t pin);
    virtual void OnGuiPinDisconnect(int32_t pin);
    virtual void OnDspData(int32_t id, int32_t size, void* data);
    virtual void OnGuiPinValueChange(VNGuiPin& pin);

    // The host callback with this panel's block; 0 without a callback.
    intptr_t CallHost(int32_t opcode, intptr_t index = 0, intptr_t value = 0, void* pointer = nullptr,
                      float opt = 0.0f);
    // Appends a pin (GUIHOST_ADD_PIN); it takes the next pin number.
    intptr_t AddGuiPin(int32_t datatype, int32_t direction, const char* name);
    // A pin record of this panel (a value: each caller has its own).
    VNGuiPin GetPin(int32_t index) { return VNGuiPin{index, this}; }
    // Data for the module's processing part (DSP_GUI_DATA there).
    void SendDspData(int32_t id, int32_t size, const void* data);
    void SetCapture(VNGuiContext* context);
    void ReleaseCapture(VNGuiContext* context);
    bool GetCapture(VNGuiContext* context);

    GuiEntryBlock* EntryBlock() { return &block_; }

private:
    static intptr_t DispatcherThunk(void* block, int32_t opcode, intptr_t index, intptr_t value, void* pointer,
                                    float opt) noexcept;

    HostCallback callback_;
    GuiEntryBlock block_;
};

}  // namespace vn::sdk

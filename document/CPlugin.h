#pragma once
// Document modules of first-generation module-library types: CPlugin for a
// type without a panel part (the legacy entry), CPlugin2 for one whose
// library exports makeModule. CPlugin2 makes the panel part when it is
// attached, hands it the data blocks its processing part sends ("sdk") and
// sends the panel's own blocks the other way. GUI thread.
//
// Its face on panels is an owner-drawn object (hasOwnerDrawn) that the panel
// part paints and takes the mouse on (CPlugin2Face.cpp). The panel part's
// run-time pins and the pin writes wait (their host calls answer 0).
#include <cstdint>
#include <string>

#include "document/CUG.h"
#include "document/hasOwnerDrawn.h"
#include "registry/PluginGuiHost.h"
#include "vn_sdk/ModuleInterface.h"

class CPlugin : public CUG {
    DECLARE_SERIAL(CPlugin)

public:
    CPlugin() = default;
    explicit CPlugin(Module_Info* type);
    static CUG* CreateInstance(Module_Info* type) { return new CPlugin(type); }

    // Load only: the CUG part; files before 111000 then give the module ID.
    void Serialize(CArchive& ar) override;
    // Takes the type of that ID, else the registry's placeholder "Plugin".
    void SetModuleId(const CString& id);
    const CString& GetModuleId() const { return module_id_; }
    // A type whose library failed to describe the module has no pins: the
    // module gets no processing object.
    bool IsDisabled() override;

private:
    CString module_id_;
};

class CPlugin2 : public CPlugin, public PluginGuiHost, public hasOwnerDrawn {
    DECLARE_SERIAL(CPlugin2)

public:
    // Bits of the GUI flags.
    static constexpr int32_t kResizable = 0x1;
    static constexpr int32_t kPanelOnly = 0x2;

    CPlugin2() : hasOwnerDrawn(this, false) {}
    explicit CPlugin2(Module_Info* type) : CPlugin(type), hasOwnerDrawn(this, false) {}
    ~CPlugin2() override;
    static CUG* CreateInstance(Module_Info* type) { return new CPlugin2(type); }

    // After CPlugin's part: the panel rectangle, 16 raw bytes.
    void Serialize(CArchive& ar) override;
    // Makes the panel part and opens it (GUI_OPEN, index = loaded).
    void Attach(bool loaded) override;
    DocRect GetRect(int viewKind) override;
    void SetRect(int viewKind, const DocRect& rect) override;
    bool ShowTitleOnPanel() override { return true; }
    // "sdk": int32 id, int32 size, size bytes, to the panel part
    // (GUI_DSP_DATA). A size beyond the message is refused.
    void ReceiveMessage(int id, my_input_stream& stream) override;
    // GUI_IDLE; true while the panel part wants more.
    bool OnIdle() override;

    // The face: nothing without a default width, nor off panels when it
    // shows on panels only; the frame made resizable when the panel part
    // asked for it, then the owner-drawn object.
    void CreatePanelObject(CVisualOb* parent, GuiPinOwnerMap* owners) override;
    // The panel part's paint (GUI_PAINT) inside the object's rectangle,
    // its mouse and its window life, each with the object's context record.
    void OnPaint(CVisualOb* object, CDC& dc) override;
    void OnLButtonDown(CVisualOb* object, unsigned flags, int x, int y) override;
    void OnLButtonUp(CVisualOb* object, unsigned flags, int x, int y) override;
    void OnMouseMove(CVisualOb* object, unsigned flags, int x, int y) override;
    void OnWindowCreated(CVisualOb* object) override;
    void OnWindowDestroyed(CVisualOb* object) override;
    CSize GetDefaultSize() override { return CSize(default_width_, default_height_); }

    intptr_t GuiHostCallback(void* block, int32_t opcode, intptr_t index, intptr_t value, void* pointer,
                             float opt) noexcept override;
    // A call of the panel part's dispatcher; 0 without one.
    intptr_t CallGuiDispatcher(int32_t opcode, intptr_t index = 0, intptr_t value = 0, void* pointer = nullptr,
                               float opt = 0.0f) noexcept;

    bool HasGuiPart() const { return gui_ != nullptr; }
    vn::sdk::GuiEntryBlock* GuiBlock() const { return gui_; }
    int32_t GetGuiFlags() const { return gui_flags_; }
    int32_t DefaultWidth() const { return default_width_; }
    int32_t DefaultHeight() const { return default_height_; }

private:
    // The host calls on panel objects: capture, points, rectangles, fonts,
    // windows; 0 for any other opcode.
    intptr_t FaceHostCall(int32_t opcode, intptr_t index, intptr_t value, void* pointer) noexcept;
    // The mouse opcodes with the flags word in the float's bits.
    void SendMouse(int32_t opcode, CVisualOb* object, unsigned flags, int x, int y);
    // GUIHOST_SEND_DSP_DATA: one "sdk" message to the processing part.
    void SendDspData(intptr_t size, intptr_t id, const void* bytes) noexcept;
    // GUIHOST_GET_PIN_TEXT (narrow, into the text buffer) and its wide form.
    intptr_t PinText(int32_t opcode, intptr_t index, intptr_t value, void* pointer) noexcept;

    DocRect panel_rect_;
    int32_t gui_flags_ = 0;
    int32_t default_width_ = 0;
    int32_t default_height_ = 0;
    vn::sdk::GuiEntryBlock* gui_ = nullptr;  // the library's; GUI_CLOSE deletes it
    std::string text_buffer_;                // GUIHOST_GET_PIN_TEXT's answer lives here
};

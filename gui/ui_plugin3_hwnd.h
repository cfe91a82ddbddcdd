#pragma once
// The host of a second-generation GUI instance that draws in a window of its
// own: as ui_plugin3, with the window-graphics interface in place of the
// composited one and a graphics host that offers fonts only. The window
// itself comes with the panel object that builds on this core. GUI thread.
#include "gui/ui_plugin3.h"

class ui_plugin3_hwnd : public ui_plugin3 {
public:
    explicit ui_plugin3_hwnd(Module_Info3* type);
    ~ui_plugin3_hwnd() override;
    static MpGuiPart* Create(Module_Info3* type);

    // Asks for the user-interface and the window-graphics interfaces.
    void AttachPlugin(vnmp::IMpUnknown* plugin) override;

    void Open() override;
    void Close() override;
    vnmp::MpSize Measure(int32_t width, int32_t height) override;
    // Places the instance's window (top, bottom, left, right).
    void Arrange(const vnmp::MpRect& rect) override;
    bool IsOpen() const { return open_; }
    // The instance's window handle from its open (0: none).
    intptr_t GetWindow() const { return window_handle_; }

protected:
    class WindowHost final : public vnmp::IVnGraphicsHostWinGdi {
    public:
        explicit WindowHost(ui_plugin3_hwnd& owner) : owner_(owner) {}
        int32_t QueryInterface(const vnmp::MpGuid* iid, void** object) override;
        int32_t AddRef() override { return 0; }
        int32_t Release() override { return 0; }
        int32_t GetFontInfo(const char16_t* style, vnmp::MpFontInfo* info, intptr_t* font) override;

    private:
        ui_plugin3_hwnd& owner_;
    };

    void* FindHostInterface(const vnmp::MpGuid& iid) override;
    // The window the instance's window is a child of; 0 without one.
    virtual intptr_t ParentWindow() { return 0; }

    WindowHost window_host_{*this};
    vnmp::IMpGraphicsWindow* window_ = nullptr;
    intptr_t window_handle_ = 0;
    bool open_ = false;
};

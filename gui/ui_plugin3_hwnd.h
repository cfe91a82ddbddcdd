#pragma once
// The panel object of a second-generation GUI instance that draws in a
// window of its own: the instance makes its window as a child of the
// panel's, this object subclasses it and places it, and the graphics host
// offers fonts only (the window handles capture and painting itself). The
// host core is MpGuiHost. GUI thread only.
#include "gui/CWndOb.h"
#include "gui/MpGuiHost.h"
#include "platform/mfc/CObject.h"
#include "platform/wnd/CWnd.h"

class ui_plugin3_hwnd : public CWnd, public CWndOb, public CObject, public MpGuiHost {
public:
    explicit ui_plugin3_hwnd(Module_Info3* type);
    // The interfaces, then the window is let go (not destroyed: it is the
    // instance's), then the GUI pins and the window-backed part.
    ~ui_plugin3_hwnd() override;
    static MpGuiPart* Create(Module_Info3* type);
    CObject* GetPanelObject() override { return this; }

    // Asks for the user-interface and the window-graphics interfaces.
    void AttachPlugin(vnmp::IMpUnknown* plugin) override;

    void OnNotify(Notifier* sender, int code, void* data) override;
    bool RespondsToMouse() override { return true; }
    void AddContextMenuItems(IContextMenuBuilder* builder, int x, int y) override;
    void OnContextMenuCommand(int id, int x, int y) override;
    // The default open, the instance's open; then its window is made in
    // the nearest window ancestor's, placed and subclassed.
    void Open() override;
    // Only while open: the default close, then the instance's window close.
    void Close() override;
    void SetRect(const CRect& rect) override;
    CSize Measure(int available_width, int available_height) override;

    // The window-graphics part of the core's operations.
    void OpenGui() override;
    void CloseGui() override;
    vnmp::MpSize MeasureGui(int32_t width, int32_t height) override;
    // The rectangle in the nearest window ancestor's client coordinates
    // (top, bottom, left, right) to the instance's place call.
    void PlaceWindow();
    bool IsGuiOpen() const { return open_; }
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

    // A press activates the object; then the window's default.
    void OnLButtonDown(vn::wnd::UINT flags, CPoint point) override;
    void* FindHostInterface(const vnmp::MpGuid& iid) override;
    void OnModuleSet(CUG* old_module, CUG* module) override;
    int32_t OnGetFontInfo(const std::u16string& style, vnmp::MpFontInfo& info, intptr_t& font) override;
    // The window the instance's window is a child of; 0 without one.
    intptr_t ParentWindow();

    WindowHost window_host_{*this};
    vnmp::IMpGraphicsWindow* window_ = nullptr;
    intptr_t window_handle_ = 0;
    bool open_ = false;
};

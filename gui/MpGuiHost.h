#pragma once
// The host of a second-generation module's GUI instance: it carries the
// module's GUI pins, passes their changes to the instance, brings it the
// data its processing part sends (notification 60 of its own module) and
// serves the host interfaces the instance calls back. This is the host core
// without painting or windows: the panel objects ui_plugin3 (painted) and
// ui_plugin3_hwnd (the instance's own window) build on it and give capture,
// invalidation, points and fonts their panel meaning.
// GUI thread only; the instance calls back from inside the calls made here.
#include <cstdint>
#include <string>
#include <vector>

#include "parameters/GuiPin.h"
#include "registry/MpGuiPart.h"
#include "vn_sdk/MpInterfaces.h"

class CUG;
class Notifier;
class Module_Info3;

// Commands of plug-in menu entries come back offset by this; 999 entries.
inline constexpr int32_t kMpMenuCommandFirst = 41301;
inline constexpr int32_t kMpMenuCommandLast = 42299;

// One entry a GUI instance added to the context menu.
struct MpMenuItem {
    std::u16string text;
    int32_t command = 0;  // the instance's id + kMpMenuCommandFirst
    int32_t order = 100;
    bool checked = false;
};

class MpGuiHost : public MpGuiPart, public HasGuiPins {
public:
    explicit MpGuiHost(Module_Info3* type);
    // Releases the instance's interfaces, then its GUI pins go.
    ~MpGuiHost() override;

    // MpGuiPart
    vnmp::IMpUnknown* GetUserInterfaceHost() override { return &ui_host_; }
    // Asks the instance for its user-interface and graphics interfaces
    // (either may be missing).
    void AttachPlugin(vnmp::IMpUnknown* plugin) override;

    // The document module this GUI belongs to (not owned): its handle, its
    // notifications and its patch memory. Null: none.
    void SetModule(CUG* module);
    CUG* GetModule() const { return module_; }
    Module_Info3* GetType() const { return type_; }

    // One GUI pin per GUI pin description of the type (its id is the pin's
    // index here): inputs watch, outputs hold; polyphonic ones carry a value
    // per voice. Each change reaches the instance.
    void CreateGuiPins();
    // Binds every stored GUI pin to its patch parameter's field through the
    // container's patch automator. Pins whose parameter is missing stay
    // unbound.
    void BindStoredGuiPins();

    // HasGuiPins: the pin's raw value goes to the instance (set pin, then
    // pin notify).
    void OnGuiPinChange(int index, int voice) override;
    // What the panel object hears from its module: notification 60 from
    // this GUI's own module brings the data to the instance (from any other
    // source it is ignored); the module going lets it go. True when it was
    // one of those.
    bool OnModuleNotify(Notifier* sender, int code, void* data);

    // The panel object's operations that reach the instance.
    virtual void OpenGui();
    virtual void CloseGui();
    // The instance's measure; (0, 0) without a graphics interface.
    virtual vnmp::MpSize MeasureGui(int32_t width, int32_t height);
    virtual void ArrangeGui(const vnmp::MpRect& rect);
    // The composited paint with a device-context handle.
    void PaintGui(intptr_t device_context);
    virtual void GuiLButtonDown(int32_t flags, int32_t x, int32_t y);
    virtual void GuiLButtonUp(int32_t flags, int32_t x, int32_t y);
    virtual void GuiMouseMove(int32_t flags, int32_t x, int32_t y);
    // The instance's context-menu entries (the panel's default items come
    // before them).
    void AddGuiMenuItems(std::vector<MpMenuItem>& items);
    // A command of the plug-in's range goes to the instance; false for any
    // other (the panel's own commands).
    bool OnGuiMenuCommand(int32_t command);

    bool HasUserInterface() const { return ui_ != nullptr; }
    virtual bool HoldsCapture() { return captured_; }

protected:
    class UserInterfaceHost final : public vnmp::IMpUserInterfaceHost {
    public:
        explicit UserInterfaceHost(MpGuiHost& owner) : owner_(owner) {}
        int32_t QueryInterface(const vnmp::MpGuid* iid, void** object) override;
        int32_t AddRef() override { return 0; }
        int32_t Release() override { return 0; }
        int32_t PinTransmit(int32_t pin_id, int32_t size, const void* bytes, int32_t voice) override;
        int32_t SendMessageToAudio(int32_t id, int32_t size, const void* bytes) override;
        int32_t HookAfterSendMessage(int32_t, int32_t) override { return 0; }
        int32_t GetHandle(int32_t* handle) override;
        int32_t GetHostId(int32_t max_chars, char16_t* text) override;
        int32_t GetHostVersion(int32_t* version) override;
        int32_t QueryAfterHostVersion(int32_t* answer) override;
        int32_t ResolveFilename(const char16_t* name, int32_t max_chars, char16_t* text) override;
        int32_t AddContextMenuItem(const char16_t* text, int32_t id) override;
        int32_t GetGuiPinCount(int32_t* count) override;
        int32_t OpenProtectedFile(const char16_t* name, vnmp::IProtectedFile** file) override;

    private:
        MpGuiHost& owner_;
    };

    class CompositedHost final : public vnmp::IVnGraphicsHostComposited {
    public:
        explicit CompositedHost(MpGuiHost& owner) : owner_(owner) {}
        int32_t QueryInterface(const vnmp::MpGuid* iid, void** object) override;
        int32_t AddRef() override { return 0; }
        int32_t Release() override { return 0; }
        int32_t SetCapture() override;
        int32_t GetCapture(int32_t* captured) override;
        int32_t ReleaseCapture() override;
        int32_t InvalidateRect(const vnmp::MpRect* rect) override;
        int32_t MapPoint(vnmp::MpPoint* point) override;
        int32_t GetFontInfo(const char16_t* style, vnmp::MpFontInfo* info, intptr_t* font) override;

    private:
        MpGuiHost& owner_;
    };

    // The UI host's answer to an interface id: the hosts this object serves.
    virtual void* FindHostInterface(const vnmp::MpGuid& iid);
    // The module to listen to changed (either may be null).
    virtual void OnModuleSet(CUG* /*old_module*/, CUG* /*module*/) {}
    // Panel services; headless: the capture is a flag, nothing to
    // invalidate, points unchanged, no skin fonts (-1).
    virtual void OnSetCapture() { captured_ = true; }
    virtual void OnReleaseCapture() { captured_ = false; }
    virtual void OnInvalidate(const vnmp::MpRect* /*rect*/) {}
    virtual void OnMapPoint(vnmp::MpPoint& /*point*/) {}
    virtual int32_t OnGetFontInfo(const std::u16string& style, vnmp::MpFontInfo& info, intptr_t& font);
    void ReleaseInterfaces() noexcept;

    UserInterfaceHost ui_host_{*this};
    CompositedHost composited_host_{*this};
    vnmp::IMpUserInterface* ui_ = nullptr;
    vnmp::IMpGraphicsComposited* graphics_ = nullptr;
    Module_Info3* type_;  // not owned
    CUG* module_ = nullptr;
    std::vector<MpMenuItem>* menu_ = nullptr;  // set while the instance adds entries
    bool captured_ = false;
};

#include "gui/ui_plugin3_hwnd.h"

#include "registry/PluginText.h"

namespace {

template <class Call>
void Guarded(Call call) noexcept
{
    try {
        call();
    } catch (...) {}
}

}  // namespace

ui_plugin3_hwnd::ui_plugin3_hwnd(Module_Info3* type) : ui_plugin3(type) {}

ui_plugin3_hwnd::~ui_plugin3_hwnd()
{
    if (window_) Guarded([&] { window_->Release(); });
    window_ = nullptr;
}

MpGuiPart* ui_plugin3_hwnd::Create(Module_Info3* type)
{
    return new ui_plugin3_hwnd(type);
}

void ui_plugin3_hwnd::AttachPlugin(vnmp::IMpUnknown* plugin)
{
    if (!plugin) return;
    Guarded([&] {
        void* found = nullptr;
        if (plugin->QueryInterface(&vnmp::IID_MP_GUI_PLUGIN, &found) == vnmp::MP_OK)
            ui_ = static_cast<vnmp::IMpUserInterface*>(found);
        found = nullptr;
        if (plugin->QueryInterface(&vnmp::IID_MP_GRAPHICS_WINDOW, &found) == vnmp::MP_OK)
            window_ = static_cast<vnmp::IMpGraphicsWindow*>(found);
    });
}

void ui_plugin3_hwnd::Open()
{
    if (ui_) Guarded([&] { ui_->Open(); });
    if (window_) {
        intptr_t handle = 0;
        Guarded([&] { window_->Open(ParentWindow(), &handle); });
        window_handle_ = handle;
    }
    open_ = true;
}

void ui_plugin3_hwnd::Close()
{
    if (!open_) return;
    open_ = false;
    if (window_) Guarded([&] { window_->Close(); });
    window_handle_ = 0;
}

vnmp::MpSize ui_plugin3_hwnd::Measure(int32_t width, int32_t height)
{
    vnmp::MpSize size{0, 0};
    if (window_) Guarded([&] { window_->Measure(width, height, &size); });
    return size;
}

void ui_plugin3_hwnd::Arrange(const vnmp::MpRect& rect)
{
    if (open_ && window_) Guarded([&] { window_->PlaceWindow(rect.top, rect.bottom, rect.left, rect.right); });
}

void* ui_plugin3_hwnd::FindHostInterface(const vnmp::MpGuid& iid)
{
    if (vnmp::GuidsEqual(iid, vnmp::IID_IMpUnknown) || vnmp::GuidsEqual(iid, vnmp::IID_IMpUserInterfaceHost))
        return static_cast<vnmp::IMpUserInterfaceHost*>(&ui_host_);
    if (vnmp::GuidsEqual(iid, vnmp::IID_WINDOW_GRAPHICS_HOST) || vnmp::GuidsEqual(iid, vnmp::IID_WINDOW_GRAPHICS_HOST2))
        return static_cast<vnmp::IVnGraphicsHostWinGdi*>(&window_host_);
    return nullptr;
}

int32_t ui_plugin3_hwnd::WindowHost::QueryInterface(const vnmp::MpGuid* iid, void** object)
{
    if (!object) return vnmp::MP_FAIL;
    *object = iid ? owner_.FindHostInterface(*iid) : nullptr;
    return *object ? vnmp::MP_OK : vnmp::MP_NOSUPPORT;
}

int32_t ui_plugin3_hwnd::WindowHost::GetFontInfo(const char16_t* style, vnmp::MpFontInfo* info, intptr_t* font)
{
    if (!style || !info || !font) return vnmp::MP_FAIL;
    std::u16string name(plugin_text::ReadWide(style));
    for (char16_t& c : name)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return owner_.OnGetFontInfo(name, *info, *font);
}

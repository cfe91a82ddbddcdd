/*
 * Hosts a plugin GUI that brings its own child window. AttachPlugin fetches the instance's
 * interfaces, OpenGui has the window made and subclasses it, SetRect moves it while open, and
 * CloseGui lets it go before the instance closes it. open_ guards that sequence, and window_ stays
 * null for an instance without the graphics interface. Calls made here on the instance go through
 * Guarded.
 */
#include "gui/ui_plugin3_hwnd.h"

#include "gui/ContextMenuBuilder.h"
#include "gui/ui_plugin3.h"
#include "platform/wnd/Windows.h"
#include "registry/PluginText.h"

namespace {

// Same value as in ui_plugin3, so both kinds of panel sort the instance's entries alike.
constexpr int kMpMenuOrder = 100;

// Keeps an exception thrown by the instance from reaching the panel. The failure is not reported,
// so callers initialise their result variables first, as with a handle of 0 or a size of 0 x 0.
template <class Call>
void Guarded(Call call) noexcept
{
    try {
        call();
    } catch (...) {}
}

}  // namespace

ui_plugin3_hwnd::ui_plugin3_hwnd(Module_Info3* type) : MpGuiHost(type)
{
    SetFlag(VOF_SIZABLE_X | VOF_FILL_X | VOF_SIZABLE_Y | VOF_FILL_Y, true);
}

ui_plugin3_hwnd::~ui_plugin3_hwnd()
{
    // This is the reference AttachPlugin got from QueryInterface.
    if (window_) Guarded([&] { window_->Release(); });
    window_ = nullptr;
    ReleaseInterfaces();
    // The window may outlive this object, so its messages must stop coming here.
    if (m_hWnd) UnsubclassWindow();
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
        // The two interfaces are independent: if one is refused, its pointer is left as it was and
        // the other is still asked for.
        found = nullptr;
        if (plugin->QueryInterface(&vnmp::IID_MP_GRAPHICS_WINDOW, &found) == vnmp::MP_OK)
            window_ = static_cast<vnmp::IMpGraphicsWindow*>(found);
    });
}

void ui_plugin3_hwnd::OnNotify(Notifier* sender, int code, void* data)
{
    if (OnModuleNotify(sender, code, data)) return;
    CWndOb::OnNotify(sender, code, data);
}

void ui_plugin3_hwnd::AddContextMenuItems(IContextMenuBuilder* builder, int x, int y)
{
    CWndOb::AddContextMenuItems(builder, x, y);
    if (!builder) return;
    std::vector<MpMenuItem> items;
    AddGuiMenuItems(items);
    for (const MpMenuItem& item : items) builder->AddAutoItem(this, item.command, item.text, kMpMenuOrder, kMenuEntry);
}

void ui_plugin3_hwnd::OnContextMenuCommand(int id, int x, int y)
{
    if (!OnGuiMenuCommand(id)) CWndOb::OnContextMenuCommand(id, x, y);
}

void ui_plugin3_hwnd::Open()
{
    // Calls CVisualOb's version directly, past CWndOb's, because the window comes from the
    // instance in OpenGui.
    CVisualOb::Open();
    OpenGui();
}

void ui_plugin3_hwnd::OpenGui()
{
    if (ui_) Guarded([&] { ui_->Open(); });
    open_ = true;
    if (!window_) return;
    // The instance is told its rectangle before it is asked to make the window.
    PlaceWindow();
    intptr_t handle = 0;
    Guarded([&] { window_->Open(ParentWindow(), &handle); });
    // Kept even when the window is not subclassed below, so GetWindow reports what the instance
    // returned.
    window_handle_ = handle;
    // Only a live child of the window given, that no other object holds, is taken.
    const auto window = reinterpret_cast<vn::wnd::HWND>(handle);
    if (handle && !m_hWnd && vn::wnd::IsWindow(window) &&
        vn::wnd::GetParent(window) == reinterpret_cast<vn::wnd::HWND>(ParentWindow()))
        SubclassWindow(window);
}

void ui_plugin3_hwnd::Close()
{
    // Tested here as well as in CloseGui, so that a second close skips the base close too.
    if (!open_) return;
    CVisualOb::Close();
    CloseGui();
}

void ui_plugin3_hwnd::CloseGui()
{
    if (!open_) return;
    // Cleared before the instance is called, so a nested close returns at once.
    open_ = false;
    // The instance destroys its window: let it go first.
    if (m_hWnd) UnsubclassWindow();
    if (window_) Guarded([&] { window_->Close(); });
    window_handle_ = 0;
}

void ui_plugin3_hwnd::SetRect(const CRect& rect)
{
    CWndOb::SetRect(rect);
    // Before opening, the rectangle is only stored; OpenGui passes it on.
    if (open_) PlaceWindow();
}

CSize ui_plugin3_hwnd::Measure(int available_width, int available_height)
{
    const vnmp::MpSize size = MeasureGui(available_width, available_height);
    StoreMeasuredSize(CSize(size.width, size.height));
    return GetMeasuredSize();
}

vnmp::MpSize ui_plugin3_hwnd::MeasureGui(int32_t width, int32_t height)
{
    vnmp::MpSize size{0, 0};
    if (window_) Guarded([&] { window_->Measure(width, height, &size); });
    return size;
}

void ui_plugin3_hwnd::PlaceWindow()
{
    if (!window_) return;
    const CRect r = GetRectInWindow();
    Guarded([&] { window_->PlaceWindow(r.top, r.bottom, r.left, r.right); });
}

void ui_plugin3_hwnd::OnLButtonDown(vn::wnd::UINT flags, CPoint point)
{
    Activate();
    CWnd::OnLButtonDown(flags, point);
}

intptr_t ui_plugin3_hwnd::ParentWindow()
{
    CWndOb* ancestor = FindWindowAncestor();
    return ancestor ? reinterpret_cast<intptr_t>(ancestor->GetHwnd()) : 0;
}

void ui_plugin3_hwnd::OnModuleSet(CUG*, CUG* module)
{
    SetUG(module);
}

int32_t ui_plugin3_hwnd::OnGetFontInfo(const std::u16string& style, vnmp::MpFontInfo& info, intptr_t& font)
{
    return MpFontInfoOf(*this, style, info, font);
}

void* ui_plugin3_hwnd::FindHostInterface(const vnmp::MpGuid& iid)
{
    // The base interface is answered with ui_host_, also when window_host_ is the one asked. Both
    // hosts are members, so the pointers are valid only while this object lives; window_host_ does
    // not count references.
    if (vnmp::GuidsEqual(iid, vnmp::IID_IMpUnknown) || vnmp::GuidsEqual(iid, vnmp::IID_IMpUserInterfaceHost))
        return static_cast<vnmp::IMpUserInterfaceHost*>(&ui_host_);
    if (vnmp::GuidsEqual(iid, vnmp::IID_WINDOW_GRAPHICS_HOST) || vnmp::GuidsEqual(iid, vnmp::IID_WINDOW_GRAPHICS_HOST2))
        return static_cast<vnmp::IVnGraphicsHostWinGdi*>(&window_host_);
    return nullptr;
}

int32_t ui_plugin3_hwnd::WindowHost::QueryInterface(const vnmp::MpGuid* iid, void** object)
{
    // A null result pointer is a failure, while a null or unknown id clears the result and reports
    // no support.
    if (!object) return vnmp::MP_FAIL;
    *object = iid ? owner_.FindHostInterface(*iid) : nullptr;
    return *object ? vnmp::MP_OK : vnmp::MP_NOSUPPORT;
}

int32_t ui_plugin3_hwnd::WindowHost::GetFontInfo(const char16_t* style, vnmp::MpFontInfo* info, intptr_t* font)
{
    if (!style || !info || !font) return vnmp::MP_FAIL;
    std::u16string name(plugin_text::ReadWide(style));
    // Style names are looked up in lower case, so "Body" becomes "body"; characters outside A to Z
    // stay as they are.
    for (char16_t& c : name)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return owner_.OnGetFontInfo(name, *info, *font);
}

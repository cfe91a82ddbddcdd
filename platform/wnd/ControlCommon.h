#pragma once
// Inside the window layer: what the built-in controls share (their state,
// font, colours, notifications and painting). Not for use outside
// platform/wnd.

#include <memory>
#include <string>
#include <string_view>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/Objects.h"
#include "platform/gdi/SystemColors.h"
#include "platform/gdi/Text.h"
#include "platform/wnd/CommonControls.h"
#include "platform/wnd/Input.h"
#include "platform/wnd/Messaging.h"
#include "platform/wnd/Painting.h"
#include "platform/wnd/SystemClasses.h"
#include "platform/wnd/WindowTree.h"
#include "platform/wnd/Windows.h"

namespace vn::wnd::detail {

// The control's state, made on first use.
template <class T>
T* ControlOf(HWND hwnd)
{
    WindowObject* w = Find(hwnd);
    if (!w) return nullptr;
    if (!w->control) w->control = std::make_unique<T>();
    return dynamic_cast<T*>(w->control.get());
}

inline DWORD StyleOf(HWND hwnd)
{
    return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
}

// The font set with WM_SETFONT, else the default GUI font.
inline HFONT ControlFont(HWND hwnd)
{
    WindowObject* w = Find(hwnd);
    if (w && w->font) return w->font;
    return static_cast<HFONT>(vn::gdi::GetStockObject(vn::gdi::DEFAULT_GUI_FONT));
}

inline void NotifyCommand(HWND control, UINT code)
{
    HWND parent = GetParent(control);
    if (parent)
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(GetDlgCtrlID(control)), code),
                    reinterpret_cast<LPARAM>(control));
}

inline LRESULT NotifyParent(HWND control, NMHDR& header)
{
    header.hwndFrom = control;
    header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
    HWND parent = GetParent(control);
    return parent ? SendMessage(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header)) : 0;
}

// Asks the parent for the colours (WM_CTLCOLOR...): sets them on the
// context and answers the background brush.
inline HBRUSH ControlColors(HWND control, HDC hdc, UINT message)
{
    HWND parent = GetParent(control);
    LRESULT brush =
        parent ? SendMessage(parent, message, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(control)) : 0;
    if (!brush)
        brush = DefWindowProc(control, message, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(control));
    return reinterpret_cast<HBRUSH>(brush);
}

// BeginPaint with the control's font selected, ended on scope exit.
class ControlPaint {
public:
    explicit ControlPaint(HWND hwnd) : hwnd_(hwnd)
    {
        dc_ = BeginPaint(hwnd, &ps_);
        if (dc_) old_ = vn::gdi::SelectObject(dc_, ControlFont(hwnd));
        GetClientRect(hwnd, &client_);
    }
    ~ControlPaint()
    {
        if (dc_) vn::gdi::SelectObject(dc_, old_);
        EndPaint(hwnd_, &ps_);
    }
    ControlPaint(const ControlPaint&) = delete;
    ControlPaint& operator=(const ControlPaint&) = delete;
    HDC dc() const { return dc_; }
    const RECT& client() const { return client_; }

private:
    HWND hwnd_;
    PAINTSTRUCT ps_;
    HDC dc_ = nullptr;
    HFONT old_ = nullptr;
    RECT client_{};
};

// The control's font metrics through a screen context.
inline vn::gdi::TEXTMETRICW FontMetrics(HWND hwnd)
{
    HDC dc = GetDC(nullptr);
    HFONT old = vn::gdi::SelectObject(dc, ControlFont(hwnd));
    vn::gdi::TEXTMETRICW tm;
    vn::gdi::GetTextMetrics(dc, &tm);
    vn::gdi::SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return tm;
}

inline int TextWidth(HWND hwnd, std::u16string_view text)
{
    HDC dc = GetDC(nullptr);
    HFONT old = vn::gdi::SelectObject(dc, ControlFont(hwnd));
    SIZE size{};
    vn::gdi::GetTextExtentPoint32(dc, text, &size);
    vn::gdi::SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return size.cx;
}

inline void FillSys(HDC dc, RECT r, int colour)
{
    vn::gdi::FillRect(dc, &r, vn::gdi::GetSysColorBrush(colour));
}

// A filled triangle pointing down (or up) in the middle of a box.
void DrawArrow(HDC dc, RECT box, bool up, bool enabled);

inline bool Redraw(HWND hwnd)
{
    return InvalidateRect(hwnd, nullptr, true);
}

}  // namespace vn::wnd::detail

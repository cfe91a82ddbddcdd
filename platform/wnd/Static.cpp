// The static control: a text (left, centred or right, broken between words)
// on the parent's static colours.

#include "platform/wnd/ControlCommon.h"

namespace vn::wnd::detail {
namespace {

LRESULT StaticProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    switch (m) {
    case WM_PAINT: {
        ControlPaint paint(h);
        if (!paint.dc()) return 0;
        HBRUSH back = ControlColors(h, paint.dc(), WM_CTLCOLORSTATIC);
        RECT r = paint.client();
        vn::gdi::FillRect(paint.dc(), &r, back);
        vn::gdi::SetBkMode(paint.dc(), vn::gdi::TRANSPARENT);
        // Comes after ControlColors, so that grey replaces whatever text colour was chosen there.
        if (!IsWindowEnabled(h)) vn::gdi::SetTextColor(paint.dc(), vn::gdi::GetSysColor(vn::gdi::COLOR_GRAYTEXT));
        // The type is a number in the low bits, not a set of flags, so it is masked and compared;
        // types other than centre and right are drawn from the left.
        const DWORD type = StyleOf(h) & SS_TYPEMASK;
        UINT format = vn::gdi::DT_WORDBREAK | vn::gdi::DT_EXPANDTABS;
        if (type == SS_CENTER)
            format |= vn::gdi::DT_CENTER;
        else if (type == SS_RIGHT)
            format |= vn::gdi::DT_RIGHT;
        // DT_VCENTER works only on a single line, so word breaking has to go.
        if (StyleOf(h) & SS_CENTERIMAGE)
            format = (format & ~vn::gdi::DT_WORDBREAK) | vn::gdi::DT_SINGLELINE | vn::gdi::DT_VCENTER;
        vn::gdi::DrawText(paint.dc(), GetWindowText(h), &r, format);
        return 0;
    }
    // Painting fills the whole client area, so erasing first would only add flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_NCHITTEST:
        // Without SS_NOTIFY the mouse passes through to the window beneath.
        return (StyleOf(h) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_SETTEXT:
    case WM_ENABLE: {
        // The default handling runs first, so the redraw finds the new text or state.
        LRESULT r = DefWindowProc(h, m, w, l);
        Redraw(h);
        return r;
    }
    default:
        return DefWindowProc(h, m, w, l);
    }
}

}  // namespace

void RegisterStaticClass()
{
    WNDCLASS wc;
    wc.style = CS_PARENTDC;
    wc.lpfnWndProc = StaticProc;
    wc.lpszClassName = WC_STATIC;
    RegisterSystemClass(wc);
}

// In a 20 by 12 box half is 3: the down arrow has its base at y 5 and its tip at y 8, the up arrow
// its base at 7 and its tip at 4.
void DrawArrow(HDC dc, RECT box, bool up, bool enabled)
{
    const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    const int half = std::max(2, std::min(box.right - box.left, box.bottom - box.top) / 4);
    const int d = up ? -1 : 1;
    vn::gdi::POINT pts[3] = {
        {cx - half, cy - d * half / 2}, {cx + half, cy - d * half / 2}, {cx, cy + d * (half + 1) / 2}};
    HBRUSH brush = vn::gdi::GetSysColorBrush(enabled ? vn::gdi::COLOR_BTNTEXT : vn::gdi::COLOR_GRAYTEXT);
    HGDIOBJ oldBrush = vn::gdi::SelectObject(dc, static_cast<HGDIOBJ>(brush));
    HGDIOBJ oldPen = vn::gdi::SelectObject(dc, vn::gdi::GetStockObject(vn::gdi::NULL_PEN));
    vn::gdi::Polygon(dc, pts, 3);
    vn::gdi::SelectObject(dc, oldBrush);
    vn::gdi::SelectObject(dc, oldPen);
}

}  // namespace vn::wnd::detail

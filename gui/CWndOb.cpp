/*
 * Connects the visual tree to Win32: tree requests become window calls, and window messages are
 * passed to visual objects. The window is looked up through GetWnd or GetHwnd at each use, so a
 * missing one is noticed at the time of the call. Keys go to FocusVisual and mouse input to
 * CaptureVisual when these are set; otherwise the window itself or a hit test decides. A tool tip
 * takes two steps, ToolHitTest describing the tool and OnToolTipNeedText supplying its text later.
 * PaintTiled draws background and children into the shared tile, then copies each piece to the
 * window.
 */
#include "gui/CWndOb.h"

#include <algorithm>
#include <set>
#include <string>

#include "gui/ContextMenuBuilder.h"
#include "gui/GuiState.h"
#include "gui/PaintTile.h"
#include "platform/gdi/CDC.h"
#include "platform/wnd/CWnd.h"
#include "platform/wnd/Input.h"

using vn::wnd::HWND;
using vn::wnd::LPARAM;
using vn::wnd::LRESULT;
using vn::wnd::UINT;
using vn::wnd::WPARAM;

namespace {

// Tile origins are aligned to this many pixels.
constexpr int kTileAlignMask = ~3;
// The display depth below which the halftone palette is realised.
constexpr int kPaletteDepth = 16;
// The flag bits a panel object's tool adds to its record.
constexpr UINT kToolFlags = 0x80008000u;
// The tool id every panel object's tool carries.
constexpr vn::wnd::UINT_PTR kToolId = static_cast<vn::wnd::UINT_PTR>(-2);

// Tool-tip controls whose widest tip has been set.
std::set<HWND>& SizedTipControls()
{
    static std::set<HWND> controls;
    return controls;
}

// Valid until the next text request.
std::u16string& TipText()
{
    // Static because the tool-tip control reads the text through a pointer after OnToolTipNeedText
    // has returned; a local string would be gone by then.
    static std::u16string text;
    return text;
}

}  // namespace

CWndOb::CWndOb() = default;

CWndOb::~CWndOb()
{
    if (holds_tile_) ReleaseSharedTile();
}

void CWndOb::EraseTile(CDC&, const CRect&) {}

// Casts across from one base of the concrete object to the other, giving null when there is no
// CWnd part. It also gives null while CWndOb's own constructor or destructor runs, because the
// derived object does not exist then.
CWnd* CWndOb::GetWnd() const
{
    return dynamic_cast<CWnd*>(const_cast<CWndOb*>(this));
}

HWND CWndOb::GetHwnd() const
{
    CWnd* wnd = GetWnd();
    return wnd ? wnd->m_hWnd : nullptr;
}

CPoint CWndOb::LocalToScreen(int x, int y)
{
    HWND hwnd = GetHwnd();
    if (!hwnd) return CPoint(x, y);
    CRect screen;
    vn::wnd::GetWindowRect(hwnd, &screen);
    const CPoint scroll = GetScrollOffset();
    // The scroll offset is subtracted because x and y count from the start of the content: with
    // screen.left 400, x 50 and a scroll of 30, the result is 420.
    return CPoint(screen.left + x - scroll.x, screen.top + y - scroll.y);
}

void CWndOb::SetCapture()
{
    if (HWND hwnd = GetHwnd()) vn::wnd::SetCapture(hwnd);
    // Set even when there is no window, so the routing methods still prefer this object to a hit
    // test.
    CaptureVisual = this;
}

void CWndOb::OnKillFocus()
{
    // Clears the focus whichever object held it; RouteKeyDown then falls back to this window's own
    // OnKeyDown.
    FocusVisual = nullptr;
}

void CWndOb::Invalidate(bool erase)
{
    if (HWND hwnd = GetHwnd()) vn::wnd::InvalidateRect(hwnd, nullptr, erase);
}

void CWndOb::OnZOrderTop()
{
    if (HWND hwnd = GetHwnd())
        vn::wnd::SetWindowPos(hwnd, vn::wnd::HWND_TOP, 0, 0, 0, 0,
                              vn::wnd::SWP_NOMOVE | vn::wnd::SWP_NOSIZE | vn::wnd::SWP_NOACTIVATE);
}

void CWndOb::OnZOrderBottom()
{
    if (HWND hwnd = GetHwnd())
        vn::wnd::SetWindowPos(hwnd, vn::wnd::HWND_BOTTOM, 0, 0, 0, 0,
                              vn::wnd::SWP_NOMOVE | vn::wnd::SWP_NOSIZE | vn::wnd::SWP_NOACTIVATE);
}

void CWndOb::SetFocus()
{
    CVisualOb::SetFocus();
    if (HWND hwnd = GetHwnd()) vn::wnd::SetFocus(hwnd);
}

void CWndOb::OnMoved(CPoint delta)
{
    HWND hwnd = GetHwnd();
    if (!hwnd) return;
    CRect r;
    vn::wnd::GetWindowRect(hwnd, &r);
    CPoint origin = r.TopLeft();
    // GetWindowRect answers in screen coordinates, but SetWindowPos places a child relative to its
    // parent's client area. With the parent's client origin at (100, 50), a child at screen (300,
    // 200) becomes (200, 150), and a delta of (5, 0) moves it to (205, 150).
    if (HWND parent = vn::wnd::GetParent(hwnd)) vn::wnd::ScreenToClient(parent, &origin);
    vn::wnd::SetWindowPos(hwnd, nullptr, origin.x + delta.x, origin.y + delta.y, 0, 0,
                          vn::wnd::SWP_NOSIZE | vn::wnd::SWP_NOZORDER);
}

void CWndOb::Close()
{
    CVisualOb::Close();
    // The handle is tested after the base has closed the subtree, so a window that is gone by then
    // is not destroyed again.
    if (CWnd* wnd = GetWnd(); wnd && wnd->m_hWnd) wnd->DestroyWindow();
}

void CWndOb::SetRect(const CRect& rect)
{
    CVisualOb::SetRect(rect);
    CWnd* wnd = GetWnd();
    if (!wnd || !wnd->m_hWnd) return;
    CRect r = rect;
    if (CVisualOb* parent = GetParent()) {
        if (CWndOb* window = FindWindowAncestor()) {
            CPoint origin;
            // Maps the parent's origin into the ancestor's content coordinates, then takes off the
            // ancestor's scroll to reach client coordinates. A parent 200 down in content scrolled
            // by 150 gives an offset of 50, so a rectangle with top 10 lands at 60.
            parent->MapPointTo(window, origin);
            origin -= window->GetScrollOffset();
            r.OffsetRect(origin);
        }
    }
    constexpr UINT kAdjustOutside = 1;
    // The rectangle describes the client area, while SetWindowPos wants the outer size, so it is
    // grown by the borders first. Skipping this would leave the content smaller than asked.
    wnd->CalcWindowRect(&r, kAdjustOutside);
    vn::wnd::SetWindowPos(wnd->m_hWnd, nullptr, r.left, r.top, r.Width(), r.Height(), vn::wnd::SWP_NOZORDER);
    if (TestFlag(VOF_REDRAW_ON_SIZE)) vn::wnd::InvalidateRect(wnd->m_hWnd, nullptr, true);
}

CRect CWndOb::GetClientRect() const
{
    if (HWND hwnd = GetHwnd()) {
        CRect r;
        vn::wnd::GetClientRect(hwnd, &r);
        return r;
    }
    // Without a window the size comes from the tree's rectangle, moved to (0, 0) as a client
    // rectangle requires.
    const CRect r = GetRect();
    return CRect(0, 0, r.Width(), r.Height());
}

void CWndOb::InvalidateRect(CRect rect)
{
    HWND hwnd = GetHwnd();
    if (!IsOpen() || !hwnd) return;
    // Content to client coordinates: with a vertical scroll of 100, a top of 120 becomes 20. The
    // parameter is a copy, so the caller's rectangle stays as it was.
    rect.OffsetRect(-GetScrollOffset().x, -GetScrollOffset().y);
    vn::wnd::InvalidateRect(hwnd, &rect, false);
}

void CWndOb::RouteKeyDown(int key, int repeat, int flags)
{
    if (FocusVisual)
        FocusVisual->OnKeyDown(key, repeat, flags);
    else
        OnKeyDown(key, repeat, flags);
}

void CWndOb::RouteMouseMove(unsigned flags, CPoint point)
{
    // The capture holder gets the move even when the pointer has left it, which keeps a drag
    // going; the hit test runs only when nothing holds the capture.
    CVisualOb* target = CaptureVisual;
    if (!target) {
        bool found = false;
        target = HitTest(point.x, point.y, found);
    }
    if (!target) return;
    point += GetScrollOffset();
    MapPointTo(target, point);
    target->OnMouseMove(flags, point.x, point.y);
}

void CWndOb::RouteLButtonUp(unsigned flags, CPoint point)
{
    CVisualOb* target = CaptureVisual;
    if (!target) {
        bool found = false;
        target = HitTest(point.x, point.y, found);
    }
    if (!target) return;
    MapPointTo(target, point);
    target->OnLButtonUp(flags, point.x, point.y);
}

void CWndOb::CancelCapture()
{
    // The zeros are passed straight to the object as its own coordinates, with no mapping, so a
    // handler sees a release at its origin rather than at the pointer.
    if (CaptureVisual) CaptureVisual->OnLButtonUp(0, 0, 0);
}

void CWndOb::RouteContextMenu(CPoint screen, CPoint client)
{
    bool found = false;
    CVisualOb* target = HitTest(client.x, client.y, found);
    // Also stores null on a miss, so a target from an earlier menu does not linger. The object hit
    // is activated before the climb; the one that ends the climb replaces it as menu target.
    MenuTargetVisual = target;
    if (!target) return;
    target->Activate();
    while (target->TestFlag(VOF_MENU_TO_PARENT) && target->GetParent()) target = target->GetParent();
    MenuTargetVisual = target;
    CPoint point = client;
    MapPointTo(target, point);
    ContextMenuBuilder& builder = GetContextMenuBuilder();
    builder.Reset();
    target->AddContextMenuItems(&builder, point.x, point.y);
    builder.ShowMenu(screen.x, screen.y, GetHostWnd());
}

std::intptr_t CWndOb::ToolHitTest(CPoint point, vn::wnd::TOOLINFO* info)
{
    bool found = false;
    CVisualOb* hit = HitTest(point.x, point.y, found);
    if (!hit || !hit->TestFlag(VOF_TOOLTIP)) return -1;
    CPoint origin;
    hit->MapPointTo(this, origin);
    const CRect r(origin, hit->GetRect().Size());
    if (!r.PtInRect(point)) return -1;
    if (info) {
        info->uFlags |= kToolFlags;
        CWndOb* hit_window = hit->AsWndOb();
        // A tool's rectangle is relative to the client area of info->hwnd. An object with its own
        // window therefore starts at (0, 0), while a windowless one keeps its place within this
        // window.
        if (HWND own = hit_window ? hit_window->GetHwnd() : nullptr) {
            info->hwnd = own;
            info->rect = CRect(0, 0, r.Width(), r.Height());
        } else {
            info->hwnd = GetHwnd();
            info->rect = r;
        }
        info->uId = kToolId;
        // The text is left open, so the control asks for it when the tip is about to show, and
        // OnToolTipNeedText answers.
        info->lpszText = vn::wnd::LPSTR_TEXTCALLBACK;
    }
    return reinterpret_cast<std::intptr_t>(hit);
}

LRESULT CWndOb::RelayToolTipMessage(UINT message, WPARAM w_param, LPARAM l_param)
{
    CWnd* wnd = GetWnd();
    if (!wnd || !wnd->m_hWnd) return 0;
    vn::wnd::MSG msg;
    msg.hwnd = wnd->m_hWnd;
    msg.message = message;
    msg.wParam = w_param;
    msg.lParam = l_param;
    vn::wnd::GetCursorPos(&msg.pt);
    wnd->FilterToolTipMessage(&msg);
    return 0;
}

bool CWndOb::OnToolTipNeedText(vn::wnd::NMTTDISPINFO* request)
{
    HWND hwnd = GetHwnd();
    if (!request || !hwnd) return false;
    CPoint cursor;
    vn::wnd::GetCursorPos(&cursor);
    vn::wnd::ScreenToClient(hwnd, &cursor);
    if (!GetClientRect().PtInRect(cursor)) return false;
    bool found = false;
    CVisualOb* hit = HitTest(cursor.x, cursor.y, found);
    if (!hit || !hit->TestFlag(VOF_TOOLTIP)) {
        // Empty text with a true result means the request was handled but no tip is to appear. The
        // pointer uses the request's own buffer, which outlives this call.
        request->szText[0] = 0;
        request->lpszText = request->szText;
        return true;
    }
    // The insert succeeds only the first time a control is seen, so the width is sent once per
    // control. Setting a maximum width also lets the control break long text into several lines.
    if (HWND control = request->hdr.hwndFrom; control && SizedTipControls().insert(control).second)
        vn::wnd::SendMessage(control, vn::wnd::TTM_SETMAXTIPWIDTH, 0, kMaxTipWidth);
    TipText() = hit->GetToolTipText().str();
    request->lpszText = TipText().data();
    return true;
}

void CWndOb::PaintTiled(CDC& dc)
{
    // The flag pairs one acquire with the one release in the destructor, however often the window
    // paints.
    if (!holds_tile_) {
        AcquireSharedTile();
        holds_tile_ = true;
    }
    const SharedTile& tile = GetSharedTile();
    if (!tile.bitmap) return;
    CPalette* old_palette = nullptr;
    const bool few_colours = dc.GetDeviceCaps(vn::gdi::BITSPIXEL) < kPaletteDepth;
    if (few_colours) {
        old_palette = dc.SelectPalette(CPalette::FromHandle(tile.palette), false);
        dc.RealizePalette();
    }
    CRect clip;
    dc.GetClipBox(&clip);
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    const vn::gdi::HGDIOBJ old_bitmap = memory.SelectObject(static_cast<vn::gdi::HGDIOBJ>(tile.bitmap));
    // Starts at or just before the clip edge and steps by whole tiles. For a clip from 13 to 50, x
    // starts at 12, w is at most 38, and part begins at 13.
    for (int y = clip.top & kTileAlignMask; y < clip.bottom; y += kTileSize) {
        for (int x = clip.left & kTileAlignMask; x < clip.right; x += kTileSize) {
            // Shifts the origin so that window position (x, y) falls on the tile's corner. Drawing
            // code and BitBlt can then use client coordinates for both sides.
            const CPoint before = memory.SetViewportOrg(-x, -y);
            const int w = std::min(clip.right - x, kTileSize);
            const int h = std::min(clip.bottom - y, kTileSize);
            const CRect part(std::max(clip.left, x), std::max(clip.top, y), x + w, y + h);
            // IntersectClipRect can only shrink the clip, so the previous tile's clip must be
            // dropped first; otherwise a narrow first tile would cut off the ones after it.
            memory.SelectClipRgn(nullptr);
            memory.IntersectClipRect(&part);
            // Background first, since the children draw over it.
            EraseTile(memory, part);
            PaintChildren(memory);
            dc.BitBlt(x, y, w, h, &memory, x, y, vn::gdi::SRCCOPY);
            memory.SetViewportOrg(before);
        }
    }
    // A bitmap can be selected into only one device context at a time, so the shared tile must be
    // released here before another paint can use it.
    memory.SelectObject(old_bitmap);
    if (few_colours) dc.SelectPalette(old_palette, false);
}

void CWndOb::FocusWindow()
{
    HWND hwnd = GetHwnd();
    if (hwnd && vn::wnd::GetFocus() != hwnd) vn::wnd::SetFocus(hwnd);
}

#pragma once
// The standard scroll bars of a window (WS_HSCROLL, WS_VSCROLL), drawn by
// us in the window's non-client area. Setting a range that needs no bar
// hides it (the style bit goes) unless SIF_DISABLENOSCROLL keeps it shown
// and disabled. Pressing an arrow or the track sends WM_VSCROLL /
// WM_HSCROLL line or page codes (repeated while held), dragging the thumb
// sends SB_THUMBTRACK and SB_THUMBPOSITION, and every release SB_ENDSCROLL;
// the window moves the thumb itself with SetScrollPos or SetScrollInfo.
// GUI thread only.

#include "platform/wnd/WndTypes.h"

namespace vn::wnd {

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, bool redraw);
bool GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info);
int SetScrollPos(HWND hwnd, int bar, int pos, bool redraw);  // answers the old position
int GetScrollPos(HWND hwnd, int bar);
bool SetScrollRange(HWND hwnd, int bar, int min, int max, bool redraw);
bool GetScrollRange(HWND hwnd, int bar, int* min, int* max);
bool ShowScrollBar(HWND hwnd, int bar, bool show);
bool EnableScrollBar(HWND hwnd, int bar, UINT arrows);

}  // namespace vn::wnd

namespace vn::wnd::detail {
class WindowObject;
// SB_VERT or SB_HORZ for a point on a bar (window coordinates), else -1.
int ScrollBarAt(const WindowObject* w, POINT windowPoint);
// Draws the shown bars through a context whose origin is the window's
// top-left.
void DrawScrollBars(WindowObject* w, HDC hdc);
void BeginScrollBarTracking(WindowObject* w, int bar, POINT screen);
bool ScrollBarTracking() noexcept;
void TrackScrollBarMove(POINT screen);
void EndScrollBarTracking();
}  // namespace vn::wnd::detail

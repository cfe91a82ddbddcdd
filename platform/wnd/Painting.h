#pragma once
// Invalid areas, painting and scrolling of window contents. Invalidating a
// window gets it a WM_PAINT in the next idle turn (parents before their
// children, lower siblings before higher ones); BeginPaint gives a context
// clipped to what is invalid and visible and validates it. A window without
// WS_CLIPCHILDREN passes invalidation on to the children it overlaps, as
// the platform does, because its painting covers them. GUI thread only.

#include "platform/wnd/WndTypes.h"

namespace vn::wnd {

// Client coordinates; a null rectangle means the whole client area.
bool InvalidateRect(HWND hwnd, const RECT* rect, bool erase);
bool InvalidateRgn(HWND hwnd, HRGN region, bool erase);
bool ValidateRect(HWND hwnd, const RECT* rect);
bool ValidateRgn(HWND hwnd, HRGN region);
bool RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags);
// Paints the window (and with RDW_ALLCHILDREN its children) now if invalid.
bool UpdateWindow(HWND hwnd);
// The bounding box of the invalid area; false when nothing is invalid.
bool GetUpdateRect(HWND hwnd, RECT* rect, bool erase);
int GetUpdateRgn(HWND hwnd, HRGN region, bool erase);

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
bool EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
// A context over the window's client area (null: a screen context that
// measures but draws nowhere), clipped to what is visible.
HDC GetDC(HWND hwnd);
// The whole window, non-client parts included.
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);

// Moves the client area's pixels by (dx, dy) and invalidates what they
// leave uncovered. With no scroll rectangle the children move too and the
// invalid area moves with the pixels.
bool ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip);
int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, RECT* updateRect,
                   UINT flags);

}  // namespace vn::wnd

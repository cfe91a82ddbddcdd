#pragma once
// Device contexts: creation, selection of objects, drawing state, the
// coordinate origins and clipping, as the platform has them. Logical
// coordinates map to device coordinates by the viewport and window origins
// only (the text mapping mode). GUI thread only.

#include "platform/gdi/GdiRecords.h"

namespace vn::gdi {

// A memory context with the 1 x 1 monochrome bitmap selected; `reference`
// is not needed (null is the screen).
HDC CreateCompatibleDC(HDC reference) noexcept;
bool DeleteDC(HDC hdc) noexcept;

// Selecting returns the object it replaces (null on failure). A bitmap can
// be selected into one memory context at a time; a region is copied into
// the clip (as SelectClipRgn) and the answer is the region complexity.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) noexcept;
inline HPEN SelectObject(HDC hdc, HPEN pen) noexcept
{
    return static_cast<HPEN>(SelectObject(hdc, static_cast<HGDIOBJ>(pen)));
}
inline HBRUSH SelectObject(HDC hdc, HBRUSH brush) noexcept
{
    return static_cast<HBRUSH>(SelectObject(hdc, static_cast<HGDIOBJ>(brush)));
}
inline HFONT SelectObject(HDC hdc, HFONT font) noexcept
{
    return static_cast<HFONT>(SelectObject(hdc, static_cast<HGDIOBJ>(font)));
}
inline HBITMAP SelectObject(HDC hdc, HBITMAP bitmap) noexcept
{
    return static_cast<HBITMAP>(SelectObject(hdc, static_cast<HGDIOBJ>(bitmap)));
}
HGDIOBJ GetCurrentObject(HDC hdc, UINT objectType) noexcept;

int SaveDC(HDC hdc) noexcept;
// level > 0: that saved state; level < 0: relative to the latest.
bool RestoreDC(HDC hdc, int level) noexcept;

COLORREF SetTextColor(HDC hdc, COLORREF color) noexcept;
COLORREF GetTextColor(HDC hdc) noexcept;
COLORREF SetBkColor(HDC hdc, COLORREF color) noexcept;
COLORREF GetBkColor(HDC hdc) noexcept;
int SetBkMode(HDC hdc, int mode) noexcept;
int GetBkMode(HDC hdc) noexcept;
UINT SetTextAlign(HDC hdc, UINT align) noexcept;
UINT GetTextAlign(HDC hdc) noexcept;
int SetROP2(HDC hdc, int mode) noexcept;
int GetROP2(HDC hdc) noexcept;
int SetPolyFillMode(HDC hdc, int mode) noexcept;
int GetPolyFillMode(HDC hdc) noexcept;
int SetStretchBltMode(HDC hdc, int mode) noexcept;
int GetStretchBltMode(HDC hdc) noexcept;
COLORREF SetDCBrushColor(HDC hdc, COLORREF color) noexcept;
COLORREF SetDCPenColor(HDC hdc, COLORREF color) noexcept;
bool SetBrushOrgEx(HDC hdc, int x, int y, POINT* previous) noexcept;

bool SetViewportOrgEx(HDC hdc, int x, int y, POINT* previous) noexcept;
bool OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* previous) noexcept;
bool GetViewportOrgEx(HDC hdc, POINT* origin) noexcept;
bool SetWindowOrgEx(HDC hdc, int x, int y, POINT* previous) noexcept;
bool OffsetWindowOrgEx(HDC hdc, int dx, int dy, POINT* previous) noexcept;
bool GetWindowOrgEx(HDC hdc, POINT* origin) noexcept;
bool LPtoDP(HDC hdc, POINT* points, int count) noexcept;
bool DPtoLP(HDC hdc, POINT* points, int count) noexcept;

// Clipping. The clip region is in device coordinates; the clip box and the
// visibility tests answer in logical coordinates and include the system
// part of the clip (a window's visible and invalid area).
int SelectClipRgn(HDC hdc, HRGN region) noexcept;  // null: no clip region
int ExtSelectClipRgn(HDC hdc, HRGN region, int mode) noexcept;
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) noexcept;
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) noexcept;
int OffsetClipRgn(HDC hdc, int dx, int dy) noexcept;
int GetClipBox(HDC hdc, RECT* box) noexcept;
// 1 and the region copied into `region` when there is a clip region, 0
// when there is none, -1 on error.
int GetClipRgn(HDC hdc, HRGN region) noexcept;
bool RectVisible(HDC hdc, const RECT* r) noexcept;
bool PtVisible(HDC hdc, int x, int y) noexcept;

// 32 bits per pixel, one plane, 96 dots per inch; the size is the bitmap's
// (memory context) or the surface's.
int GetDeviceCaps(HDC hdc, int index) noexcept;

}  // namespace vn::gdi

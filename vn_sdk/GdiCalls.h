#pragma once
// The drawing calls of a module library's panel part: the names and
// arguments of the engine's drawing interface, made through the table the
// engine binds when it loads the library (GdiTable.h). The device context a
// paint call hands over (GUI_PAINT's index, a second-generation Paint's
// argument) is the HDC to draw on. Until the table is bound, or for a call
// the engine did not bind, a call does nothing and answers its failure
// value (false, 0, null or CLR_INVALID). GUI thread only.
//
//   using namespace vn::sdk::gdi;
//   HBRUSH brush = CreateSolidBrush(RGB(200, 40, 40));
//   FillRect(dc, &area, brush);
//   DeleteObject(brush);
#include <string_view>

#include "platform/gdi/GdiRecords.h"

namespace vn::sdk::gdi {

// The types, records and constants of the drawing interface.
using namespace vn::gdi;

HDC CreateCompatibleDC(HDC reference) noexcept;
bool DeleteDC(HDC hdc) noexcept;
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
int SaveDC(HDC hdc) noexcept;
bool RestoreDC(HDC hdc, int level) noexcept;
COLORREF SetTextColor(HDC hdc, COLORREF color) noexcept;
COLORREF SetBkColor(HDC hdc, COLORREF color) noexcept;
int SetBkMode(HDC hdc, int mode) noexcept;
UINT SetTextAlign(HDC hdc, UINT align) noexcept;
int SetROP2(HDC hdc, int mode) noexcept;
bool GetViewportOrgEx(HDC hdc, POINT* origin) noexcept;
int SelectClipRgn(HDC hdc, HRGN region) noexcept;
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) noexcept;
int GetClipBox(HDC hdc, RECT* box) noexcept;

HGDIOBJ GetStockObject(int id) noexcept;
bool DeleteObject(HGDIOBJ object) noexcept;
HPEN CreatePen(int style, int width, COLORREF color) noexcept;
HBRUSH CreateSolidBrush(COLORREF color) noexcept;
HFONT CreateFontIndirect(const LOGFONTW* log) noexcept;
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) noexcept;
HRGN CreateRectRgn(int left, int top, int right, int bottom) noexcept;

bool MoveToEx(HDC hdc, int x, int y, POINT* previous) noexcept;
bool LineTo(HDC hdc, int x, int y) noexcept;
bool Polyline(HDC hdc, const POINT* points, int count) noexcept;
bool Polygon(HDC hdc, const POINT* points, int count) noexcept;
bool Rectangle(HDC hdc, int left, int top, int right, int bottom) noexcept;
bool Ellipse(HDC hdc, int left, int top, int right, int bottom) noexcept;
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) noexcept;
int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) noexcept;
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) noexcept;
COLORREF GetPixel(HDC hdc, int x, int y) noexcept;
bool BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, DWORD rop) noexcept;

bool TextOut(HDC hdc, int x, int y, std::u16string_view text) noexcept;
int DrawText(HDC hdc, std::u16string_view text, RECT* rect, UINT format) noexcept;
bool GetTextExtentPoint32(HDC hdc, std::u16string_view text, SIZE* size) noexcept;
bool GetTextMetrics(HDC hdc, TEXTMETRICW* metrics) noexcept;

// The device context of a paint call's integer argument.
inline HDC DeviceContextOf(intptr_t handle) noexcept
{
    return reinterpret_cast<HDC>(handle);
}

}  // namespace vn::sdk::gdi

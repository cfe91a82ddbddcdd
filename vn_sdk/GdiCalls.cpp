/*
 * Forwards each drawing call of a module library to the function pointer of the same name in the
 * library's own vn_gdi_table. Every wrapper goes through the one template Call, naming its table
 * entry at compile time and giving the value to answer while that entry is null. The table is
 * shared by all wrappers and read afresh on each call, so entries filled in later take effect at
 * the next call. Nothing is cached, converted or checked here: handles, pointers and text views
 * reach the engine's function as the caller gave them.
 */
#include "vn_sdk/GdiCalls.h"

#include "vn_sdk/GdiTable.h"

// Defined by GdiTableExport.cpp in the library's own objects, so that the
// library exports it.
extern "C" vn::sdk::GdiTable vn_gdi_table;

namespace vn::sdk::gdi {

namespace {

// The bound entry with the arguments, else the failure value.
template <auto Entry, class Result, class... Args>
Result Call(Result failure, Args... args) noexcept
{
    // Copied to a local, so the pointer tested is the pointer called. Result is deduced from the
    // failure value alone, which is why the wrappers pass typed nulls such as HDC{}: a bare
    // nullptr would give the wrong return type.
    const auto function = vn_gdi_table.*Entry;
    return function ? function(args...) : failure;
}

}  // namespace

HDC CreateCompatibleDC(HDC reference) noexcept
{
    return Call<&GdiTable::CreateCompatibleDC>(HDC{}, reference);
}
bool DeleteDC(HDC hdc) noexcept
{
    return Call<&GdiTable::DeleteDC>(false, hdc);
}
// The typed overloads in the header for pens, brushes, fonts and bitmaps all cast to HGDIOBJ and
// arrive here, so one table entry serves them all.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) noexcept
{
    return Call<&GdiTable::SelectObject>(HGDIOBJ{}, hdc, object);
}
// GDI counts saved levels from 1, so 0 cannot be mistaken for a level to give to RestoreDC.
int SaveDC(HDC hdc) noexcept
{
    return Call<&GdiTable::SaveDC>(0, hdc);
}
bool RestoreDC(HDC hdc, int level) noexcept
{
    return Call<&GdiTable::RestoreDC>(false, hdc, level);
}
COLORREF SetTextColor(HDC hdc, COLORREF color) noexcept
{
    // 0 would be a valid colour, black, so CLR_INVALID marks the failure.
    return Call<&GdiTable::SetTextColor>(CLR_INVALID, hdc, color);
}
COLORREF SetBkColor(HDC hdc, COLORREF color) noexcept
{
    return Call<&GdiTable::SetBkColor>(CLR_INVALID, hdc, color);
}
int SetBkMode(HDC hdc, int mode) noexcept
{
    return Call<&GdiTable::SetBkMode>(0, hdc, mode);
}
UINT SetTextAlign(HDC hdc, UINT align) noexcept
{
    // All bits set, because 0 is itself a valid alignment in GDI (left and top).
    return Call<&GdiTable::SetTextAlign>(UINT{0xFFFFFFFFu}, hdc, align);
}
int SetROP2(HDC hdc, int mode) noexcept
{
    return Call<&GdiTable::SetROP2>(0, hdc, mode);
}
// With the entry unbound, origin is not written, so a caller must look at the answer before using
// it. The same holds for the other calls that fill a record: GetClipBox, GetTextExtentPoint32 and
// GetTextMetrics.
bool GetViewportOrgEx(HDC hdc, POINT* origin) noexcept
{
    return Call<&GdiTable::GetViewportOrgEx>(false, hdc, origin);
}
int SelectClipRgn(HDC hdc, HRGN region) noexcept
{
    // 0 is GDI's error code for region calls; an empty region is 1, so the two stay distinct.
    return Call<&GdiTable::SelectClipRgn>(0, hdc, region);
}
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) noexcept
{
    return Call<&GdiTable::IntersectClipRect>(0, hdc, left, top, right, bottom);
}
int GetClipBox(HDC hdc, RECT* box) noexcept
{
    return Call<&GdiTable::GetClipBox>(0, hdc, box);
}

HGDIOBJ GetStockObject(int id) noexcept
{
    return Call<&GdiTable::GetStockObject>(HGDIOBJ{}, id);
}
bool DeleteObject(HGDIOBJ object) noexcept
{
    return Call<&GdiTable::DeleteObject>(false, object);
}
HPEN CreatePen(int style, int width, COLORREF color) noexcept
{
    return Call<&GdiTable::CreatePen>(HPEN{}, style, width, color);
}
HBRUSH CreateSolidBrush(COLORREF color) noexcept
{
    return Call<&GdiTable::CreateSolidBrush>(HBRUSH{}, color);
}
HFONT CreateFontIndirect(const LOGFONTW* log) noexcept
{
    return Call<&GdiTable::CreateFontIndirect>(HFONT{}, log);
}
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) noexcept
{
    return Call<&GdiTable::CreateCompatibleBitmap>(HBITMAP{}, hdc, width, height);
}
HRGN CreateRectRgn(int left, int top, int right, int bottom) noexcept
{
    return Call<&GdiTable::CreateRectRgn>(HRGN{}, left, top, right, bottom);
}

bool MoveToEx(HDC hdc, int x, int y, POINT* previous) noexcept
{
    return Call<&GdiTable::MoveToEx>(false, hdc, x, y, previous);
}
bool LineTo(HDC hdc, int x, int y) noexcept
{
    return Call<&GdiTable::LineTo>(false, hdc, x, y);
}
bool Polyline(HDC hdc, const POINT* points, int count) noexcept
{
    return Call<&GdiTable::Polyline>(false, hdc, points, count);
}
bool Polygon(HDC hdc, const POINT* points, int count) noexcept
{
    return Call<&GdiTable::Polygon>(false, hdc, points, count);
}
bool Rectangle(HDC hdc, int left, int top, int right, int bottom) noexcept
{
    return Call<&GdiTable::Rectangle>(false, hdc, left, top, right, bottom);
}
bool Ellipse(HDC hdc, int left, int top, int right, int bottom) noexcept
{
    return Call<&GdiTable::Ellipse>(false, hdc, left, top, right, bottom);
}
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) noexcept
{
    return Call<&GdiTable::FillRect>(0, hdc, rect, brush);
}
int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) noexcept
{
    return Call<&GdiTable::FrameRect>(0, hdc, rect, brush);
}
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) noexcept
{
    return Call<&GdiTable::SetPixel>(CLR_INVALID, hdc, x, y, color);
}
COLORREF GetPixel(HDC hdc, int x, int y) noexcept
{
    // A black pixel reads as 0, so only CLR_INVALID can tell a failed read from a colour.
    return Call<&GdiTable::GetPixel>(CLR_INVALID, hdc, x, y);
}
bool BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, DWORD rop) noexcept
{
    return Call<&GdiTable::BitBlt>(false, dst, x, y, width, height, src, sx, sy, rop);
}

// The view carries its own length through the table, so the text needs no terminating zero. It is
// passed on without a copy, and the caller's characters must stay alive during the call.
bool TextOut(HDC hdc, int x, int y, std::u16string_view text) noexcept
{
    return Call<&GdiTable::TextOut>(false, hdc, x, y, text);
}
int DrawText(HDC hdc, std::u16string_view text, RECT* rect, UINT format) noexcept
{
    return Call<&GdiTable::DrawText>(0, hdc, text, rect, format);
}
bool GetTextExtentPoint32(HDC hdc, std::u16string_view text, SIZE* size) noexcept
{
    return Call<&GdiTable::GetTextExtentPoint32>(false, hdc, text, size);
}
bool GetTextMetrics(HDC hdc, TEXTMETRICW* metrics) noexcept
{
    return Call<&GdiTable::GetTextMetrics>(false, hdc, metrics);
}

}  // namespace vn::sdk::gdi

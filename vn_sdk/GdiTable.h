#pragma once
// The drawing calls a module library's panel part makes, as one table of
// function pointers. The SDK defines the table in every library and exports
// it under kGdiTableExport; the engine's registry fills it with its own
// drawing functions right after it loads the library and before any other
// call, as a system loader binds a library's imports. The SDK's drawing
// calls (GdiCalls.h) go through it; an entry left null draws nothing.
//
// Entries are only ever appended: a library built with a shorter table
// says so in size, and only the entries it knows are filled.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/gdi/GdiRecords.h"

namespace vn::sdk {

inline constexpr char kGdiTableExport[] = "vn_gdi_table";

struct GdiTable {
    using HDC = vn::gdi::HDC;
    using HGDIOBJ = vn::gdi::HGDIOBJ;
    using HPEN = vn::gdi::HPEN;
    using HBRUSH = vn::gdi::HBRUSH;
    using HFONT = vn::gdi::HFONT;
    using HBITMAP = vn::gdi::HBITMAP;
    using HRGN = vn::gdi::HRGN;
    using COLORREF = vn::gdi::COLORREF;
    using POINT = vn::gdi::POINT;
    using RECT = vn::gdi::RECT;
    using SIZE = vn::gdi::SIZE;
    using UINT = vn::gdi::UINT;
    using DWORD = vn::gdi::DWORD;

    // Bytes of the table the library was built with (header included).
    uint32_t size = sizeof(GdiTable);
    uint32_t reserved = 0;

    // Device contexts.
    HDC (*CreateCompatibleDC)(HDC reference) noexcept = nullptr;
    bool (*DeleteDC)(HDC hdc) noexcept = nullptr;
    HGDIOBJ (*SelectObject)(HDC hdc, HGDIOBJ object) noexcept = nullptr;
    int (*SaveDC)(HDC hdc) noexcept = nullptr;
    bool (*RestoreDC)(HDC hdc, int level) noexcept = nullptr;
    COLORREF (*SetTextColor)(HDC hdc, COLORREF color) noexcept = nullptr;
    COLORREF (*SetBkColor)(HDC hdc, COLORREF color) noexcept = nullptr;
    int (*SetBkMode)(HDC hdc, int mode) noexcept = nullptr;
    UINT (*SetTextAlign)(HDC hdc, UINT align) noexcept = nullptr;
    int (*SetROP2)(HDC hdc, int mode) noexcept = nullptr;
    bool (*GetViewportOrgEx)(HDC hdc, POINT* origin) noexcept = nullptr;
    int (*SelectClipRgn)(HDC hdc, HRGN region) noexcept = nullptr;
    int (*IntersectClipRect)(HDC hdc, int left, int top, int right, int bottom) noexcept = nullptr;
    int (*GetClipBox)(HDC hdc, RECT* box) noexcept = nullptr;
    // Drawing objects.
    HGDIOBJ (*GetStockObject)(int id) noexcept = nullptr;
    bool (*DeleteObject)(HGDIOBJ object) noexcept = nullptr;
    HPEN (*CreatePen)(int style, int width, COLORREF color) noexcept = nullptr;
    HBRUSH (*CreateSolidBrush)(COLORREF color) noexcept = nullptr;
    HFONT (*CreateFontIndirect)(const vn::gdi::LOGFONTW* log) noexcept = nullptr;
    HBITMAP (*CreateCompatibleBitmap)(HDC hdc, int width, int height) noexcept = nullptr;
    HRGN (*CreateRectRgn)(int left, int top, int right, int bottom) noexcept = nullptr;
    // Lines, shapes and pixels.
    bool (*MoveToEx)(HDC hdc, int x, int y, POINT* previous) noexcept = nullptr;
    bool (*LineTo)(HDC hdc, int x, int y) noexcept = nullptr;
    bool (*Polyline)(HDC hdc, const POINT* points, int count) noexcept = nullptr;
    bool (*Polygon)(HDC hdc, const POINT* points, int count) noexcept = nullptr;
    bool (*Rectangle)(HDC hdc, int left, int top, int right, int bottom) noexcept = nullptr;
    bool (*Ellipse)(HDC hdc, int left, int top, int right, int bottom) noexcept = nullptr;
    int (*FillRect)(HDC hdc, const RECT* rect, HBRUSH brush) noexcept = nullptr;
    int (*FrameRect)(HDC hdc, const RECT* rect, HBRUSH brush) noexcept = nullptr;
    COLORREF (*SetPixel)(HDC hdc, int x, int y, COLORREF color) noexcept = nullptr;
    COLORREF (*GetPixel)(HDC hdc, int x, int y) noexcept = nullptr;
    bool (*BitBlt)(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, DWORD rop) noexcept = nullptr;
    // Text.
    bool (*TextOut)(HDC hdc, int x, int y, std::u16string_view text) noexcept = nullptr;
    int (*DrawText)(HDC hdc, std::u16string_view text, RECT* rect, UINT format) noexcept = nullptr;
    bool (*GetTextExtentPoint32)(HDC hdc, std::u16string_view text, SIZE* size) noexcept = nullptr;
    bool (*GetTextMetrics)(HDC hdc, vn::gdi::TEXTMETRICW* metrics) noexcept = nullptr;
};

// Where the entries start: what a library's size counts beyond this is
// entries.
inline constexpr std::size_t kGdiTableHeader = offsetof(GdiTable, CreateCompatibleDC);
static_assert(kGdiTableHeader == 8);
static_assert((sizeof(GdiTable) - kGdiTableHeader) % sizeof(void*) == 0);

}  // namespace vn::sdk

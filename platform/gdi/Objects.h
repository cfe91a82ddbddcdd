#pragma once
// Drawing objects: pens, brushes, fonts, bitmaps, regions and palettes,
// created, queried and deleted as the platform does. GUI thread only.
//
// Deleting an object that a context still has selected retires its handle
// at once and frees the object when the context lets it go (the platform
// would refuse and leak it). Stock objects are never deleted.

#include <span>
#include <string_view>

#include "platform/gdi/GdiRecords.h"
#include "platform/gdi/Region.h"

namespace vn::gdi {

HGDIOBJ GetStockObject(int id) noexcept;
bool DeleteObject(HGDIOBJ object) noexcept;
DWORD GetObjectType(HGDIOBJ object) noexcept;
// Copies the object's description (LOGPEN, LOGBRUSH, LOGFONTW, BITMAP or
// DIBSECTION, or the palette's entry count as a WORD) into buffer and
// returns the bytes written; with a null buffer the size needed.
int GetObject(HGDIOBJ object, int size, void* buffer) noexcept;

HPEN CreatePen(int style, int width, COLORREF color) noexcept;
HPEN CreatePenIndirect(const LOGPEN* log) noexcept;
HBRUSH CreateSolidBrush(COLORREF color) noexcept;
HBRUSH CreateBrushIndirect(const LOGBRUSH* log) noexcept;
HFONT CreateFontIndirect(const LOGFONTW* log) noexcept;
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, std::u16string_view faceName) noexcept;

// Device-dependent bitmaps are 32-bit surfaces; a bitmap of 1 plane and 1
// bit per pixel is monochrome. `bits` (may be null) holds rows top-down in
// the given bits per pixel, each row padded to 16 bits as the platform does.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) noexcept;
// As the context's bitmap: monochrome for a memory context that still has
// its first 1 x 1 bitmap, else 32-bit.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) noexcept;
// A device-independent bitmap whose memory the caller writes: 24 or 32 bits
// per pixel, no compression; a positive height stores rows bottom-up (the
// first row in memory is the bottom one). *bits receives the memory.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, void* section,
                         DWORD offset) noexcept;

// Regions. Combine modes RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF, RGN_COPY.
HRGN CreateRectRgn(int left, int top, int right, int bottom) noexcept;
HRGN CreateRectRgnIndirect(const RECT* r) noexcept;
int CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode) noexcept;
bool SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) noexcept;
int OffsetRgn(HRGN rgn, int dx, int dy) noexcept;
int GetRgnBox(HRGN rgn, RECT* box) noexcept;
bool PtInRegion(HRGN rgn, int x, int y) noexcept;
bool RectInRegion(HRGN rgn, const RECT* r) noexcept;
bool EqualRgn(HRGN a, HRGN b) noexcept;
// Direct access for the window layer and tests.
const Region* RegionOf(HRGN rgn) noexcept;
HRGN CreateRegionObject(const Region& region) noexcept;
bool SetRegionObject(HRGN rgn, const Region& region) noexcept;

// Palettes are kept but have no effect on 32-bit surfaces.
HPALETTE CreateHalftonePalette(HDC hdc) noexcept;
HPALETTE SelectPalette(HDC hdc, HPALETTE palette, bool forceBackground) noexcept;
UINT RealizePalette(HDC hdc) noexcept;

// Test and diagnostic aid: objects and contexts alive.
std::size_t LiveObjectCount() noexcept;
std::size_t LiveContextCount() noexcept;

}  // namespace vn::gdi

#pragma once
// Lines, shapes, fills and single pixels with the platform's pixel rules:
//  - a line covers the pixels of a one-pixel Bresenham walk from its start,
//    the end point left out; wider pens draw round-ended strokes;
//  - Rectangle and Ellipse fill their box with the brush and edge it with
//    the pen, right and bottom edges outside; with a null pen the box is one
//    pixel smaller to the right and below;
//  - a polygon fills the pixels whose centres lie inside (by the fill mode)
//    and then edges itself with the pen as a closed line;
//  - FillRect fills [left, right) x [top, bottom).
// All take logical coordinates and draw through the context's clip with its
// mix mode. GUI thread only.

#include "platform/gdi/GdiRecords.h"

namespace vn::gdi {

bool MoveToEx(HDC hdc, int x, int y, POINT* previous) noexcept;
bool GetCurrentPositionEx(HDC hdc, POINT* position) noexcept;
bool LineTo(HDC hdc, int x, int y) noexcept;
bool Polyline(HDC hdc, const POINT* points, int count) noexcept;
bool PolylineTo(HDC hdc, const POINT* points, int count) noexcept;
bool Polygon(HDC hdc, const POINT* points, int count) noexcept;
bool Rectangle(HDC hdc, int left, int top, int right, int bottom) noexcept;
bool Ellipse(HDC hdc, int left, int top, int right, int bottom) noexcept;

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) noexcept;
// A one-pixel frame just inside the rectangle, in the brush's colour.
int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) noexcept;
bool InvertRect(HDC hdc, const RECT* rect) noexcept;
bool FillRgn(HDC hdc, HRGN region, HBRUSH brush) noexcept;
bool PaintRgn(HDC hdc, HRGN region) noexcept;

// The colour set (CLR_INVALID when outside the drawable area).
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) noexcept;
bool SetPixelV(HDC hdc, int x, int y, COLORREF color) noexcept;
// CLR_INVALID outside the surface or the clip.
COLORREF GetPixel(HDC hdc, int x, int y) noexcept;

// Three-dimensional edges in the system colours (BDR_..., BF_...).
bool DrawEdge(HDC hdc, RECT* rect, UINT edge, UINT flags) noexcept;
// A dotted frame drawn by inverting, so drawing it twice removes it.
bool DrawFocusRect(HDC hdc, const RECT* rect) noexcept;

}  // namespace vn::gdi

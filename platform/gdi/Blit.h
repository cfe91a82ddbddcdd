#pragma once
// Block transfers between contexts, with the platform's raster operations
// and colour rules:
//  - a monochrome source drawn on colour takes the destination's text colour
//    for black and its background colour for white; a colour source drawn
//    on monochrome gives white where it equals the destination's background
//    colour and black elsewhere;
//  - stretching picks the nearest source pixel (the halftone stretch mode
//    averages the source pixels under each destination pixel instead);
//    a negative width or height mirrors;
//  - source pixels outside the source bitmap leave the destination alone.
// GUI thread only.

#include "platform/gdi/GdiRecords.h"

namespace vn::gdi {

bool BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, DWORD rop) noexcept;
bool StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, int sw, int sh,
                DWORD rop) noexcept;
// Raster operations that use no source, with the selected brush.
bool PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) noexcept;

// Blends a 32-bit source over the destination: with AC_SRC_ALPHA the
// source words carry premultiplied alpha in their top byte, else the
// constant alpha alone weighs them. Fails (draws nothing) when a size is
// negative or the source rectangle leaves the source bitmap.
bool AlphaBlend(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, int sw, int sh,
                BLENDFUNCTION blend) noexcept;

// Copies (stretching as needed) all source pixels except those of the
// transparent colour. Fails on negative sizes.
bool TransparentBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, int sw, int sh,
                    UINT transparent) noexcept;

// Device-independent pixels to a context (24 or 32 bits, no compression).
// As on the platform, the source rectangle of a bottom-up image is measured
// from its lower-left corner. Answers the rows drawn, 0 on failure.
int StretchDIBits(HDC hdc, int x, int y, int width, int height, int sx, int sy, int sw, int sh, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop) noexcept;

}  // namespace vn::gdi

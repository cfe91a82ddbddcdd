#pragma once
// Contexts over a part of a surface that someone else owns: the window layer
// hands one out for each paint and each GetDC, with the window's client
// origin in the surface and the system clip (what the window may touch, in
// the window's client coordinates). GUI thread only.

#include "platform/gdi/Region.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/WinTypes.h"

namespace vn::gdi {

// `target` must outlive the context or be detached first.
HDC CreateSurfaceDC(Surface* target, POINT origin, const Region& systemClip) noexcept;
bool SetSurfaceDCSystemClip(HDC hdc, const Region& systemClip) noexcept;
// The context stays valid but draws nothing from now on.
void DetachSurfaceDC(HDC hdc) noexcept;

// What a context draws into: its bitmap's or the owner's surface; null when
// none. For tests and the layers above.
Surface* SurfaceOfDC(HDC hdc) noexcept;
// The bitmap's surface; null for a foreign handle.
Surface* SurfaceOfBitmap(HBITMAP bitmap) noexcept;

}  // namespace vn::gdi

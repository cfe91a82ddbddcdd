#pragma once
// Icons: a colour bitmap with a monochrome mask, or a 32-bit bitmap whose
// top byte is straight alpha. Drawn with the mask (dst AND mask XOR image)
// or blended by the alpha when the colour bitmap carries any alpha.
// GUI thread only.

#include "platform/gdi/GdiRecords.h"

namespace vn::gdi {

// Copies the bitmaps; the caller keeps and deletes its own.
HICON CreateIconIndirect(const ICONINFO* info) noexcept;
bool DestroyIcon(HICON icon) noexcept;
// New copies of the icon's bitmaps, for the caller to delete.
bool GetIconInfo(HICON icon, ICONINFO* info) noexcept;
HICON CopyIcon(HICON icon) noexcept;
// Size of the icon's image, (0, 0) for a foreign handle.
SIZE IconSize(HICON icon) noexcept;
// width or height 0: the icon's own size (32 x 32 with DI_DEFAULTSIZE).
bool DrawIconEx(HDC hdc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH flicker,
                UINT flags) noexcept;
bool DrawIcon(HDC hdc, int x, int y, HICON icon) noexcept;

}  // namespace vn::gdi

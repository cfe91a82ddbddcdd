#pragma once
// Program resources by number, as the panels name them: dialog templates,
// bitmaps and icons, registered once (the library's own resources are
// compiled in as byte arrays) and loaded as the platform loads them; and
// bitmaps loaded from files. Failures set the last error (LastError.h).
// GUI thread only.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wnd/DialogTemplate.h"
#include "platform/wnd/WndTypes.h"

namespace vn::wnd {

inline constexpr UINT IMAGE_BITMAP = 0;
inline constexpr UINT IMAGE_ICON = 1;
inline constexpr UINT IMAGE_CURSOR = 2;
inline constexpr UINT LR_DEFAULTCOLOR = 0x0000;
inline constexpr UINT LR_LOADFROMFILE = 0x0010;
inline constexpr UINT LR_DEFAULTSIZE = 0x0040;
inline constexpr UINT LR_CREATEDIBSECTION = 0x2000;

void RegisterDialogResource(unsigned id, DialogTemplate dialog);
// A template in the platform's binary form; false (and the reason) when it
// cannot be read.
bool RegisterDialogResource(unsigned id, std::span<const std::uint8_t> bytes, std::string* error = nullptr);
const DialogTemplate* FindDialogResource(unsigned id) noexcept;
// The bytes of a BMP or PNG file.
void RegisterBitmapResource(unsigned id, std::vector<std::uint8_t> file);
// The bytes of an ICO, PNG or BMP file.
void RegisterIconResource(unsigned id, std::vector<std::uint8_t> file);

HBITMAP LoadBitmap(HINSTANCE instance, unsigned id);
// The entry of an icon resource nearest to the size (0: the small or the
// standard icon size by the flags).
HICON LoadIcon(HINSTANCE instance, unsigned id);
HGDIOBJ LoadImage(HINSTANCE instance, unsigned id, UINT type, int width, int height, UINT flags);
// With LR_LOADFROMFILE: a BMP file (as a 32-bit section with
// LR_CREATEDIBSECTION, else a 32-bit device bitmap), or an icon file.
HGDIOBJ LoadImage(HINSTANCE instance, std::u16string_view file, UINT type, int width, int height, UINT flags);

}  // namespace vn::wnd

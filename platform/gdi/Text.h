#pragma once
// Text in the selected font: output with the context's colours, background
// mode and alignment, formatted output in a rectangle, and measuring. Glyphs
// are drawn anti-aliased (grey levels) through cairo over FreeType; advances
// are whole pixels and no kerning is applied, as the platform measures.
// GUI thread only.

#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/GdiRecords.h"

namespace vn::gdi {

// At (x, y) by the text alignment (or the current position with
// TA_UPDATECP); an opaque background mode fills the text cell first.
bool TextOut(HDC hdc, int x, int y, std::u16string_view text) noexcept;
// As TextOut; ETO_OPAQUE fills `rect` with the background colour, and
// ETO_CLIPPED keeps the text inside it. `advances` (one per UTF-16 unit, may
// be null) replaces the font's advances.
bool ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, std::u16string_view text,
                const int* advances) noexcept;
// Formats and draws into the rectangle by DT_... flags: alignment, single
// line or lines broken at line ends (and between words with DT_WORDBREAK,
// inside long words too with DT_EDITCONTROL), "&" prefixes, tabs, end
// ellipsis, clipping. With DT_CALCRECT only measures and adjusts the
// rectangle. Answers the text height (with DT_VCENTER or DT_BOTTOM the
// offset of the text's bottom from the rectangle's top), 0 on failure.
int DrawText(HDC hdc, std::u16string_view text, RECT* rect, UINT format) noexcept;

bool GetTextExtentPoint32(HDC hdc, std::u16string_view text, SIZE* size) noexcept;
// How many UTF-16 units fit in maxExtent (when `fit` is given) and the
// extent after each unit (when `partial` is given, text.size() entries).
bool GetTextExtentExPoint(HDC hdc, std::u16string_view text, int maxExtent, int* fit, int* partial,
                          SIZE* size) noexcept;
bool GetTextMetrics(HDC hdc, TEXTMETRICW* metrics) noexcept;
bool GetCharWidth32(HDC hdc, UINT first, UINT last, int* widths) noexcept;
// The family that the selected font was matched to.
std::u16string GetTextFace(HDC hdc);

// The families of all installed fonts, sorted, each once.
std::vector<std::u16string> InstalledFontFamilies();

}  // namespace vn::gdi

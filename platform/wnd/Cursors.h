#pragma once
// Cursors: the system's shapes by their platform ids, and the shape the
// window under the pointer asked for last (the presenter shows it).
// GUI thread only.

#include "platform/wnd/WndTypes.h"

namespace vn::wnd {

inline constexpr unsigned IDC_ARROW = 32512;
inline constexpr unsigned IDC_IBEAM = 32513;
inline constexpr unsigned IDC_WAIT = 32514;
inline constexpr unsigned IDC_CROSS = 32515;
inline constexpr unsigned IDC_UPARROW = 32516;
inline constexpr unsigned IDC_SIZENWSE = 32642;
inline constexpr unsigned IDC_SIZENESW = 32643;
inline constexpr unsigned IDC_SIZEWE = 32644;
inline constexpr unsigned IDC_SIZENS = 32645;
inline constexpr unsigned IDC_SIZEALL = 32646;
inline constexpr unsigned IDC_NO = 32648;
inline constexpr unsigned IDC_HAND = 32649;

// A system cursor (instance null) by id; null for an unknown id.
HCURSOR LoadCursor(HINSTANCE instance, unsigned id) noexcept;
HCURSOR SetCursor(HCURSOR cursor) noexcept;
HCURSOR GetCursor() noexcept;
// The system id of a cursor handle, 0 for other cursors (drawn as arrows).
unsigned SystemCursorId(HCURSOR cursor) noexcept;

}  // namespace vn::wnd

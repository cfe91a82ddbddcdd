/*
 * Hands out the system cursors as handles that are just their ids cast to a pointer type, and
 * keeps the current shape in the shared window system state, where setting one returns the one
 * before.
 */
#include "platform/wnd/Cursors.h"

#include "platform/wnd/WindowTree.h"

namespace vn::wnd {
namespace {

// System cursors are small handle values; drawing objects never are.
bool IsSystemId(unsigned id)
{
    switch (id) {
    case IDC_ARROW:
    case IDC_IBEAM:
    case IDC_WAIT:
    case IDC_CROSS:
    case IDC_UPARROW:
    case IDC_SIZENWSE:
    case IDC_SIZENESW:
    case IDC_SIZEWE:
    case IDC_SIZENS:
    case IDC_SIZEALL:
    case IDC_NO:
    case IDC_HAND:
        return true;
    default:
        return false;
    }
}

}  // namespace

HCURSOR LoadCursor(HINSTANCE, unsigned id) noexcept
{
    return IsSystemId(id) ? reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(id)) : nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) noexcept
{
    HCURSOR old = detail::System().cursorShape;
    detail::System().cursorShape = cursor;
    return old;
}

HCURSOR GetCursor() noexcept
{
    return detail::System().cursorShape;
}

unsigned SystemCursorId(HCURSOR cursor) noexcept
{
    const auto v = reinterpret_cast<std::uintptr_t>(cursor);
    // The range is tested before the cast, else a 64-bit handle such as 0x100007F00 would narrow
    // to 0x7F00, the id of IDC_ARROW.
    return (v < 0x10000 && IsSystemId(static_cast<unsigned>(v))) ? static_cast<unsigned>(v) : 0;
}

}  // namespace vn::wnd

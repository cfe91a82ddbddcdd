#pragma once
// Menus: popup menus of items (strings with an id, separators, sub-menus,
// checked, greyed, column breaks) and their tracking. TrackPopupMenu goes
// through the modal services of the owner's root (ModalServices.h): with
// TPM_RETURNCMD it answers the chosen id, otherwise it posts WM_COMMAND
// with the id to the owner and answers whether something was chosen.
// GUI thread only.

#include <string>
#include <string_view>
#include <vector>

#include "platform/wnd/WndTypes.h"

namespace vn::wnd {

inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_BITMAP = 0x0004;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_MENUBARBREAK = 0x0020;
inline constexpr UINT MF_MENUBREAK = 0x0040;
inline constexpr UINT MF_HILITE = 0x0080;
inline constexpr UINT MF_OWNERDRAW = 0x0100;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_SEPARATOR = 0x0800;
inline constexpr UINT MF_DEFAULT = 0x1000;

inline constexpr UINT TPM_LEFTBUTTON = 0x0000;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_CENTERALIGN = 0x0004;
inline constexpr UINT TPM_RIGHTALIGN = 0x0008;
inline constexpr UINT TPM_TOPALIGN = 0x0000;
inline constexpr UINT TPM_VCENTERALIGN = 0x0010;
inline constexpr UINT TPM_BOTTOMALIGN = 0x0020;
inline constexpr UINT TPM_NONOTIFY = 0x0080;
inline constexpr UINT TPM_RETURNCMD = 0x0100;

HMENU CreatePopupMenu();
HMENU CreateMenu();
// Destroys the menu and the sub-menus inside it.
bool DestroyMenu(HMENU menu);
bool IsMenu(HMENU menu) noexcept;
// With MF_POPUP, `id` is the sub-menu's handle (the menu takes it over).
bool AppendMenu(HMENU menu, UINT flags, UINT_PTR id, std::u16string_view text);
bool InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, std::u16string_view text);
bool ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, std::u16string_view text);
// DeleteMenu destroys a sub-menu at the place; RemoveMenu only takes it out.
bool DeleteMenu(HMENU menu, UINT position, UINT flags);
bool RemoveMenu(HMENU menu, UINT position, UINT flags);
int GetMenuItemCount(HMENU menu) noexcept;
// -1 for a sub-menu or an invalid position.
UINT GetMenuItemID(HMENU menu, int position) noexcept;
HMENU GetSubMenu(HMENU menu, int position) noexcept;
// The previous check state, or -1 (as a DWORD) when the item is not there.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
bool EnableMenuItem(HMENU menu, UINT item, UINT flags);
UINT GetMenuState(HMENU menu, UINT item, UINT flags) noexcept;
std::u16string GetMenuString(HMENU menu, UINT item, UINT flags);

// With TPM_RETURNCMD the chosen id (0: none); otherwise non-zero when an
// item was chosen (its WM_COMMAND is posted).
int TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);

// A snapshot of a menu's items, for tests and the menu windows.
struct MenuItemView {
    UINT flags = 0;
    UINT_PTR id = 0;
    std::u16string text;
    HMENU submenu = nullptr;
};
std::vector<MenuItemView> MenuItems(HMENU menu);

}  // namespace vn::wnd

/*
 * Wraps a menu handle in an object whose members forward to the window system's menu functions.
 * Creating or attaching a menu first destroys the one held before, and Detach gives the handle up
 * without destroying it. Wrappers from FromHandle and GetSubMenu borrow their menu and last only
 * until the idle cleanup.
 */
#pragma once
// The class library's menu: owns its menu handle (destroyed with the object
// unless detached). GUI thread only.

#include <string_view>

#include "platform/text/CString.h"
#include "platform/wnd/Menus.h"

class CWnd;

// Copying is disabled because two objects holding one handle would both destroy it.
class CMenu {
public:
    CMenu() = default;
    virtual ~CMenu() { DestroyMenu(); }
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    vn::wnd::HMENU m_hMenu = nullptr;

    operator vn::wnd::HMENU() const noexcept { return m_hMenu; }
    vn::wnd::HMENU GetSafeHmenu() const noexcept { return m_hMenu; }
    // When creation fails, Attach refuses the null handle and the menu held before stays.
    bool CreatePopupMenu() { return Attach(vn::wnd::CreatePopupMenu()); }
    bool CreateMenu() { return Attach(vn::wnd::CreateMenu()); }
    bool DestroyMenu();
    bool Attach(vn::wnd::HMENU menu);
    vn::wnd::HMENU Detach();
    // A wrapper that does not own the menu, living until the idle turn ends.
    static CMenu* FromHandle(vn::wnd::HMENU menu);

    bool AppendMenu(vn::wnd::UINT flags, vn::wnd::UINT_PTR id = 0, std::u16string_view text = {})
    {
        return vn::wnd::AppendMenu(m_hMenu, flags, id, text);
    }
    bool InsertMenu(vn::wnd::UINT position, vn::wnd::UINT flags, vn::wnd::UINT_PTR id = 0,
                    std::u16string_view text = {})
    {
        return vn::wnd::InsertMenu(m_hMenu, position, flags, id, text);
    }
    bool ModifyMenu(vn::wnd::UINT position, vn::wnd::UINT flags, vn::wnd::UINT_PTR id = 0,
                    std::u16string_view text = {})
    {
        return vn::wnd::ModifyMenu(m_hMenu, position, flags, id, text);
    }
    // Also destroys a submenu opened by the item; RemoveMenu only takes the item out and leaves
    // the submenu alive.
    bool DeleteMenu(vn::wnd::UINT position, vn::wnd::UINT flags)
    {
        return vn::wnd::DeleteMenu(m_hMenu, position, flags);
    }
    bool RemoveMenu(vn::wnd::UINT position, vn::wnd::UINT flags)
    {
        return vn::wnd::RemoveMenu(m_hMenu, position, flags);
    }
    int GetMenuItemCount() const { return vn::wnd::GetMenuItemCount(m_hMenu); }
    vn::wnd::UINT GetMenuItemID(int position) const { return vn::wnd::GetMenuItemID(m_hMenu, position); }
    // Null when the item opens no submenu, since FromHandle rejects what is not a menu.
    CMenu* GetSubMenu(int position) const { return FromHandle(vn::wnd::GetSubMenu(m_hMenu, position)); }
    // Returns the previous state; a result of -1 for a missing item becomes 0xFFFFFFFF through the
    // cast.
    vn::wnd::UINT CheckMenuItem(vn::wnd::UINT item, vn::wnd::UINT flags)
    {
        return static_cast<vn::wnd::UINT>(vn::wnd::CheckMenuItem(m_hMenu, item, flags));
    }
    bool EnableMenuItem(vn::wnd::UINT item, vn::wnd::UINT flags)
    {
        return vn::wnd::EnableMenuItem(m_hMenu, item, flags);
    }
    vn::wnd::UINT GetMenuState(vn::wnd::UINT item, vn::wnd::UINT flags) const
    {
        return vn::wnd::GetMenuState(m_hMenu, item, flags);
    }
    int GetMenuString(vn::wnd::UINT item, CString& text, vn::wnd::UINT flags) const;
    // See vn::wnd::TrackPopupMenu.
    int TrackPopupMenu(vn::wnd::UINT flags, int x, int y, CWnd* owner, const vn::gdi::RECT* rect = nullptr);
    // Invalidates pointers obtained from FromHandle and GetSubMenu.
    static void DeleteTempMap();
};

/*
 * Keeps menu handles and their wrapper objects in step. Owning objects destroy their menu, while
 * FromHandle hands out shared wrappers from a map that is emptied at idle time.
 */
#include "platform/wnd/CMenu.h"

#include <map>
#include <memory>
#include <utility>

#include "platform/wnd/CWnd.h"
#include "platform/wnd/SystemClasses.h"

namespace {

std::map<vn::wnd::HMENU, std::unique_ptr<CMenu>>& TempMap()
{
    static std::map<vn::wnd::HMENU, std::unique_ptr<CMenu>> map;
    return map;
}

}  // namespace

bool CMenu::DestroyMenu()
{
    if (!m_hMenu) return false;
    // The member is cleared first, so a second call finds nothing to destroy.
    return vn::wnd::DestroyMenu(std::exchange(m_hMenu, nullptr));
}

bool CMenu::Attach(vn::wnd::HMENU menu)
{
    if (!menu) return false;
    DestroyMenu();
    m_hMenu = menu;
    return true;
}

vn::wnd::HMENU CMenu::Detach()
{
    return std::exchange(m_hMenu, nullptr);
}

CMenu* CMenu::FromHandle(vn::wnd::HMENU menu)
{
    if (!vn::wnd::IsMenu(menu)) return nullptr;
    vn::wnd::detail::RegisterIdleCleanup(&CMenu::DeleteTempMap);
    // One wrapper per handle: repeated calls before the cleanup return the same pointer, which
    // must not be kept beyond it.
    std::unique_ptr<CMenu>& slot = TempMap()[menu];
    if (!slot) {
        slot = std::make_unique<CMenu>();
        slot->m_hMenu = menu;
    }
    return slot.get();
}

void CMenu::DeleteTempMap()
{
    // Without Detach, the wrappers' destructors would destroy menus they do not own.
    for (auto& [h, menu] : TempMap()) menu->Detach();
    TempMap().clear();
}

int CMenu::GetMenuString(vn::wnd::UINT item, CString& text, vn::wnd::UINT flags) const
{
    text = CString(vn::wnd::GetMenuString(m_hMenu, item, flags));
    return text.GetLength();
}

int CMenu::TrackPopupMenu(vn::wnd::UINT flags, int x, int y, CWnd* owner, const vn::gdi::RECT* rect)
{
    return vn::wnd::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->m_hWnd : nullptr, rect);
}

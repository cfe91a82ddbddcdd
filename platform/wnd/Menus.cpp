/*
 * Keeps the menus in a process-wide table of slots and runs the tracking of a popup for its owner.
 * A handle names a slot and that slot's generation, and the functions look it up afresh on each
 * call, so a handle to a destroyed menu fails instead of reaching its successor. Items are found
 * by position in one menu or by command id through its sub-menus, and the editing calls build on
 * that search. TrackPopupMenu tells the owner about the menu loop, leaves the choice to the modal
 * services and then returns or posts the result.
 */
#include "platform/wnd/Menus.h"

#include <memory>

#include "platform/wnd/Messaging.h"
#include "platform/wnd/ModalServices.h"
#include "platform/wnd/WindowTree.h"
#include "platform/wnd/Windows.h"

namespace vn::wnd {
namespace {

constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;

struct MenuObject {
    std::vector<MenuItemView> items;
};

// The generation outlives the menu: destroying a menu raises it, which invalidates the old handles
// when the slot is used again.
struct Slot {
    std::uint32_t generation = 1;
    std::unique_ptr<MenuObject> menu;
};

// Adding a slot may move the others, so a Slot reference must not be kept across NewMenu. The
// MenuObject pointers survive, since each menu is allocated on its own.
std::vector<Slot>& Slots()
{
    static std::vector<Slot> slots;
    return slots;
}

// The low 32 bits of a handle hold the slot index plus one, the high 32 bits the generation. The
// first menu is 0x0000000100000001; once it is destroyed and the slot reused, the new handle is
// 0x0000000200000001 and the old one fails the generation test. The plus one keeps a null handle
// from naming slot 0.
MenuObject* FindMenu(HMENU h)
{
    const auto v = reinterpret_cast<std::uintptr_t>(h);
    const std::uintptr_t low = v & 0xFFFFFFFFu;
    auto& slots = Slots();
    if (low == 0 || low > slots.size()) return nullptr;
    Slot& s = slots[low - 1];
    if (s.generation != static_cast<std::uint32_t>(v >> 32)) return nullptr;
    return s.menu.get();
}

// Takes the first free slot before growing the table; DestroyMenu has already raised that slot's
// generation.
HMENU NewMenu()
{
    auto& slots = Slots();
    std::size_t index = slots.size();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (!slots[i].menu) {
            index = i;
            break;
        }
    }
    if (index == slots.size()) slots.emplace_back();
    slots[index].menu = std::make_unique<MenuObject>();
    return reinterpret_cast<HMENU>((static_cast<std::uintptr_t>(slots[index].generation) << 32) |
                                   (static_cast<std::uintptr_t>(index) + 1));
}

// The item by position or by command id (searched through sub-menus).
MenuItemView* Locate(HMENU h, UINT item, UINT flags, HMENU* owner = nullptr, std::size_t* index = nullptr)
{
    MenuObject* m = FindMenu(h);
    if (!m) return nullptr;
    // A position counts in this menu only and does not descend into sub-menus.
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size()) return nullptr;
        if (owner) *owner = h;
        if (index) *index = item;
        return &m->items[item];
    }
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        MenuItemView& it = m->items[i];
        if (it.submenu) {
            // Goes depth first, so the first match in display order wins among equal ids. An item
            // that holds a sub-menu is not itself found by id. Owner and index then name the menu
            // that directly holds the match, which may differ from the one passed in.
            if (MenuItemView* inner = Locate(it.submenu, item, flags, owner, index)) return inner;
        } else if (it.id == item && !(it.flags & MF_SEPARATOR)) {
            if (owner) *owner = h;
            if (index) *index = i;
            return &it;
        }
    }
    return nullptr;
}

MenuItemView Make(UINT flags, UINT_PTR id, std::u16string_view text)
{
    MenuItemView v;
    // MF_BYPOSITION says how to find a place and is no state of the item, so it is not stored.
    v.flags = flags & ~MF_BYPOSITION;
    if (flags & MF_POPUP) {
        v.submenu = reinterpret_cast<HMENU>(id);
        v.id = static_cast<UINT_PTR>(-1);
    } else {
        v.id = id;
    }
    if (!(flags & MF_SEPARATOR)) v.text = std::u16string(text);
    return v;
}

}  // namespace

HMENU CreatePopupMenu()
{
    return NewMenu();
}
HMENU CreateMenu()
{
    return NewMenu();
}

// Empties the slot and raises its generation before going into the sub-menus. A menu reached again
// through its own sub-menus is then already invalid, which ends the recursion.
bool DestroyMenu(HMENU h)
{
    MenuObject* m = FindMenu(h);
    if (!m) return false;
    std::vector<MenuItemView> items = std::move(m->items);
    auto& slot = Slots()[(reinterpret_cast<std::uintptr_t>(h) & 0xFFFFFFFFu) - 1];
    slot.menu.reset();
    ++slot.generation;
    for (const MenuItemView& it : items) {
        if (it.submenu) DestroyMenu(it.submenu);
    }
    return true;
}

bool IsMenu(HMENU h) noexcept
{
    return FindMenu(h) != nullptr;
}

bool AppendMenu(HMENU h, UINT flags, UINT_PTR id, std::u16string_view text)
{
    MenuObject* m = FindMenu(h);
    if (!m || ((flags & MF_POPUP) && !FindMenu(reinterpret_cast<HMENU>(id)))) return false;
    m->items.push_back(Make(flags, id, text));
    return true;
}

// Inserts before the item found. When the place does not exist, the item goes to the end of the
// given menu and the call still succeeds: with three items, position 3 or above appends.
bool InsertMenu(HMENU h, UINT position, UINT flags, UINT_PTR id, std::u16string_view text)
{
    if ((flags & MF_POPUP) && !FindMenu(reinterpret_cast<HMENU>(id))) return false;
    HMENU owner = h;
    std::size_t index = 0;
    MenuObject* m = FindMenu(h);
    if (!m) return false;
    // By command id the match may lie in a sub-menu; owner then names that sub-menu and the new
    // item goes there.
    if ((flags & MF_BYPOSITION) ? position >= m->items.size() : !Locate(h, position, flags, &owner, &index)) {
        m->items.push_back(Make(flags, id, text));
        return true;
    }
    if (flags & MF_BYPOSITION) index = position;
    MenuObject* target = FindMenu(owner);
    target->items.insert(target->items.begin() + static_cast<std::ptrdiff_t>(index), Make(flags, id, text));
    return true;
}

// Replaces the item as a whole, so a state such as MF_CHECKED is lost unless the new flags repeat
// it.
bool ModifyMenu(HMENU h, UINT position, UINT flags, UINT_PTR id, std::u16string_view text)
{
    MenuItemView* it = Locate(h, position, flags);
    if (!it) return false;
    *it = Make(flags, id, text);
    return true;
}

bool RemoveMenu(HMENU h, UINT position, UINT flags)
{
    HMENU owner = nullptr;
    std::size_t index = 0;
    if (!Locate(h, position, flags, &owner, &index)) return false;
    MenuObject* m = FindMenu(owner);
    m->items.erase(m->items.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

// Reads the sub-menu's handle before the removal, because erasing the item leaves the pointer to
// it invalid.
bool DeleteMenu(HMENU h, UINT position, UINT flags)
{
    MenuItemView* it = Locate(h, position, flags);
    if (!it) return false;
    HMENU sub = it->submenu;
    RemoveMenu(h, position, flags);
    if (sub) DestroyMenu(sub);
    return true;
}

int GetMenuItemCount(HMENU h) noexcept
{
    MenuObject* m = FindMenu(h);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU h, int position) noexcept
{
    MenuObject* m = FindMenu(h);
    if (!m || position < 0 || static_cast<std::size_t>(position) >= m->items.size()) return static_cast<UINT>(-1);
    const MenuItemView& it = m->items[static_cast<std::size_t>(position)];
    return it.submenu ? static_cast<UINT>(-1) : static_cast<UINT>(it.id);
}

HMENU GetSubMenu(HMENU h, int position) noexcept
{
    MenuObject* m = FindMenu(h);
    if (!m || position < 0 || static_cast<std::size_t>(position) >= m->items.size()) return nullptr;
    return m->items[static_cast<std::size_t>(position)].submenu;
}

// The flags serve twice: MF_BYPOSITION steers the search and MF_CHECKED gives the new state.
// Without MF_CHECKED the mark is cleared.
DWORD CheckMenuItem(HMENU h, UINT item, UINT flags)
{
    MenuItemView* it = Locate(h, item, flags);
    if (!it) return static_cast<DWORD>(-1);
    const DWORD old = it->flags & MF_CHECKED;
    it->flags = (it->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return old;
}

// Clears both bits before setting the given ones, so MF_ENABLED, which is 0, turns the item on
// again.
bool EnableMenuItem(HMENU h, UINT item, UINT flags)
{
    MenuItemView* it = Locate(h, item, flags);
    if (!it) return false;
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return true;
}

UINT GetMenuState(HMENU h, UINT item, UINT flags) noexcept
{
    MenuItemView* it = Locate(h, item, flags);
    if (!it) return static_cast<UINT>(-1);
    UINT state = it->flags & (kStateBits | MF_SEPARATOR | MF_MENUBARBREAK | MF_MENUBREAK);
    // A sub-menu's item count goes in from bit 8 up: three items and no other state give 0x0310.
    if (it->submenu) state |= MF_POPUP | (static_cast<UINT>(GetMenuItemCount(it->submenu)) << 8);
    return state;
}

std::u16string GetMenuString(HMENU h, UINT item, UINT flags)
{
    MenuItemView* it = Locate(h, item, flags);
    return it ? it->text : std::u16string();
}

std::vector<MenuItemView> MenuItems(HMENU h)
{
    MenuObject* m = FindMenu(h);
    return m ? m->items : std::vector<MenuItemView>();
}

namespace {

// The owner's handlers run inside these messages and may destroy the menu or the owner, so both
// are tested again before use.
UINT Track(HMENU menu, UINT flags, int x, int y, HWND owner)
{
    if (!IsMenu(menu) || !IsWindow(owner)) return 0;
    SendMessage(owner, WM_ENTERMENULOOP, 1);
    if (!(flags & TPM_NONOTIFY)) SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    UINT chosen = 0;
    if (IsMenu(menu)) {
        ++detail::System().modalDepth;
        // Lowers the depth at the end of the block, also when tracking throws, and before the
        // owner gets WM_EXITMENULOOP.
        struct Depth {
            ~Depth() { --detail::System().modalDepth; }
        } depth;
        chosen = ModalServicesFor(owner).TrackPopupMenu(menu, flags, POINT{x, y}, owner);
    }
    if (IsWindow(owner)) SendMessage(owner, WM_EXITMENULOOP, 1);
    return chosen;
}

}  // namespace

// The command is posted, not sent, so the owner handles it after this call has returned. An id of
// 0 counts as nothing chosen, and MAKEWPARAM keeps only the low 16 bits of the id.
int TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    const UINT chosen = Track(menu, flags, x, y, owner);
    if (flags & TPM_RETURNCMD) return static_cast<int>(chosen);
    if (chosen && IsWindow(owner)) PostMessage(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return chosen != 0 ? 1 : 0;
}

}  // namespace vn::wnd

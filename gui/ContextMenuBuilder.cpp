/*
 * Collects right-click entries from several visuals, turns them into one popup and hands a chosen
 * command back to the visual that asked for it. The Add calls fill items_, ShowMenu sorts it and
 * builds the menu, and DispatchAutoCommand or FindTarget later reads the same list, so Reset
 * belongs before the next menu is filled and not between showing and dispatching. One process-wide
 * instance holds this state, and ForgetContextMenuTarget strikes out visuals that are being
 * destroyed.
 */
#include "gui/ContextMenuBuilder.h"

#include <algorithm>

#include "gui/CVisualOb.h"
#include "platform/wnd/CWnd.h"
#include "platform/wnd/Menus.h"

namespace {

// Set while the process-wide builder lives: visuals destroyed after it at
// exit must not reach it.
bool builder_alive = false;

}  // namespace

bool MenuItemOrderLess(const ContextMenuItem& a, const ContextMenuItem& b)
{
    return a.order < b.order;
}

ContextMenuBuilder::ContextMenuBuilder()
{
    menu_.CreatePopupMenu();
}

ContextMenuBuilder::~ContextMenuBuilder() = default;

void ContextMenuBuilder::Add(CVisualOb* target, vn::wnd::UINT_PTR id, std::u16string_view text, int order, int kind,
                             bool own_id)
{
    items_.push_back(ContextMenuItem{order, id, std::u16string(text), target, kind, own_id});
}

void ContextMenuBuilder::AddAutoItem(CVisualOb* target, int id, std::u16string_view text, int order, int kind)
{
    Add(target, static_cast<vn::wnd::UINT_PTR>(id), text, order, kind, false);
}

void ContextMenuBuilder::AddCommand(CVisualOb* target, int id, std::u16string_view text, int order, int kind)
{
    Add(target, static_cast<vn::wnd::UINT_PTR>(id), text, order, kind, true);
}

void ContextMenuBuilder::AddPopup(vn::wnd::HMENU menu, std::u16string_view text, int order)
{
    // The handle travels in the id field, where AppendMenu expects it for MF_POPUP. FindTarget
    // skips this kind, so a handle is not taken for a command id.
    Add(nullptr, reinterpret_cast<vn::wnd::UINT_PTR>(menu), text, order, kMenuPopup, true);
}

void ContextMenuBuilder::Reset()
{
    items_.clear();
    // Destroying a menu also destroys the sub-menus attached to it, so popups that were appended
    // by ShowMenu are gone after this.
    menu_.DestroyMenu();
    menu_.CreatePopupMenu();
}

int ContextMenuBuilder::ShowMenu(int x, int y, CWnd* owner)
{
    using namespace vn::wnd;
    // The sort must be stable: open and close items bracket their sub-menu's entries only by
    // position, and equal keys have to keep the order in which they were added.
    std::stable_sort(items_.begin(), items_.end(), MenuItemOrderLess);
    const HMENU top = menu_.GetSafeHmenu();
    // Nothing to choose from: no menu shows.
    if (!top || items_.empty()) return 0;
    HMENU current = top;
    std::vector<HMENU> outer;  // the menus that were current before each open sub-menu
    int plain = 0;
    int previous = -1;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const ContextMenuItem& item = items_[i];
        if (item.order != previous && GetMenuItemCount(current) > 0) AppendMenu(top, MF_SEPARATOR, 0, {});
        // The sorted position is the link back: item 2 shows as 41303, and index 2 given to
        // DispatchAutoCommand finds it again.
        const auto assigned = static_cast<UINT_PTR>(kFirstAutoCommand + static_cast<int>(i));
        switch (item.kind) {
        case kMenuPopup:
            AppendMenu(top, MF_POPUP, item.id, item.text);
            break;
        case kMenuOpenSub:
            if (const HMENU sub = CreatePopupMenu()) {
                AppendMenu(current, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), item.text);
                outer.push_back(current);
                current = sub;
            }
            plain = 0;
            break;
        case kMenuCloseSub:
            current = outer.empty() ? top : outer.back();
            if (!outer.empty()) outer.pop_back();
            plain = 0;
            break;
        default: {
            UINT flags = MF_STRING;
            if (plain % kColumnLength == 0 && i >= 2) flags |= MF_MENUBARBREAK;
            if (item.kind == kMenuCheckedEntry) flags |= MF_CHECKED;
            AppendMenu(current, flags, item.own_id ? item.id : assigned, item.text);
            ++plain;
            break;
        }
        }
        previous = item.order;
    }
    return TrackPopupMenu(top, TPM_RIGHTBUTTON, x, y, 0, owner ? owner->m_hWnd : nullptr, nullptr);
}

CVisualOb* ContextMenuBuilder::FindTarget(int id) const
{
    for (const ContextMenuItem& item : items_)
        if (item.kind != kMenuPopup && item.id == static_cast<vn::wnd::UINT_PTR>(id)) return item.target;
    return nullptr;
}

void ContextMenuBuilder::DispatchAutoCommand(int index, int x, int y)
{
    if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) return;
    const ContextMenuItem& item = items_[static_cast<std::size_t>(index)];
    if (item.target) item.target->OnContextMenuCommand(static_cast<int>(item.id), x, y);
}

void ContextMenuBuilder::ForgetTarget(const CVisualOb* target) noexcept
{
    // Items stay in the list with a null target, since removing one would shift the positions that
    // assigned ids stand for.
    for (ContextMenuItem& item : items_)
        if (item.target == target) item.target = nullptr;
}

ContextMenuBuilder& GetContextMenuBuilder()
{
    // The flag rises after the builder member is constructed and falls before it is destroyed, so
    // ForgetContextMenuTarget reaches only a complete builder.
    struct Holder {
        Holder() { builder_alive = true; }
        ~Holder() { builder_alive = false; }
        ContextMenuBuilder builder;
    };
    static Holder holder;
    return holder.builder;
}

void ForgetContextMenuTarget(const CVisualOb* target) noexcept
{
    if (builder_alive) GetContextMenuBuilder().ForgetTarget(target);
}

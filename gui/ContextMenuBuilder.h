#pragma once
// The right-click menu of a panel. Every object from the one clicked up to
// the root may add entries; they come from objects that know nothing of
// each other's command ids, so the builder collects them first, orders
// them by their order key (a change of key draws a dividing line), nests
// sub-menus, assigns ids where asked to, and remembers which object asked
// for each entry so that the chosen command goes back to it.
//
// Assigned ids run from kFirstAutoCommand: item i (in sorted order) has
// kFirstAutoCommand + i, whatever its kind. The editor view takes only the
// ids 34909-34912, 34915-34924, 34927-35055 and 41301-42300, so a caller's
// own id must lie in one of those ranges to come back. One process-wide
// builder; GUI thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wnd/CMenu.h"
#include "platform/wnd/WndTypes.h"

class CVisualOb;
class CWnd;

// What an item is.
enum ContextMenuItemKind : int {
    kMenuEntry = 0,         // a plain entry
    kMenuCheckedEntry = 1,  // an entry with a check mark
    kMenuPopup = 2,         // an existing popup menu under the text (the menu takes it over)
    kMenuOpenSub = 3,       // opens a sub-menu: the following items go into it
    kMenuCloseSub = 4,      // closes the innermost open sub-menu
};

class IContextMenuBuilder {
public:
    // Builds the popup from the items and tracks it at a screen point,
    // owned by the window; the tracking's answer (0, and no menu, without
    // items).
    virtual int ShowMenu(int x, int y, CWnd* owner) = 0;
    // An entry whose menu id the builder assigns; the target later gets
    // the caller's id.
    virtual void AddAutoItem(CVisualOb* target, int id, std::u16string_view text, int order, int kind) = 0;
    // An entry that carries the caller's id.
    virtual void AddCommand(CVisualOb* target, int id, std::u16string_view text, int order, int kind) = 0;
    // An existing popup menu under the text (kind kMenuPopup).
    virtual void AddPopup(vn::wnd::HMENU menu, std::u16string_view text, int order) = 0;

protected:
    ~IContextMenuBuilder() = default;
};

struct ContextMenuItem {
    int order = 0;
    vn::wnd::UINT_PTR id = 0;  // the caller's id; a popup item's menu handle
    std::u16string text;
    CVisualOb* target = nullptr;  // not owned; null for popup items
    int kind = kMenuEntry;
    bool own_id = false;  // the menu shows the caller's id
};

// a's order key is below b's (the sort predicate).
bool MenuItemOrderLess(const ContextMenuItem& a, const ContextMenuItem& b);

class ContextMenuBuilder final : public IContextMenuBuilder {
public:
    static constexpr int kFirstAutoCommand = 41301;
    static constexpr int kLastAutoCommand = 42300;
    // Entries that start a new column: every this many in one menu.
    static constexpr int kColumnLength = 32;

    ContextMenuBuilder();
    ~ContextMenuBuilder();
    ContextMenuBuilder(const ContextMenuBuilder&) = delete;
    ContextMenuBuilder& operator=(const ContextMenuBuilder&) = delete;

    int ShowMenu(int x, int y, CWnd* owner) override;
    void AddAutoItem(CVisualOb* target, int id, std::u16string_view text, int order, int kind) override;
    void AddCommand(CVisualOb* target, int id, std::u16string_view text, int order, int kind) override;
    void AddPopup(vn::wnd::HMENU menu, std::u16string_view text, int order) override;

    // Drops the items and starts a new empty popup menu.
    void Reset();
    // The target of the first item with that id, or null.
    CVisualOb* FindTarget(int id) const;
    // Sends item `index` its own id with the point (target's coordinates).
    void DispatchAutoCommand(int index, int x, int y);
    // An object going away: no item names it any more.
    void ForgetTarget(const CVisualOb* target) noexcept;

    const std::vector<ContextMenuItem>& Items() const { return items_; }
    // The menu built by the last ShowMenu (kept until Reset).
    vn::wnd::HMENU GetMenu() const { return menu_.GetSafeHmenu(); }

private:
    void Add(CVisualOb* target, vn::wnd::UINT_PTR id, std::u16string_view text, int order, int kind, bool own_id);

    std::vector<ContextMenuItem> items_;
    CMenu menu_;
};

// The process-wide builder, made on first use.
ContextMenuBuilder& GetContextMenuBuilder();
// ForgetTarget on the process-wide builder while it lives (a visual's destructor).
void ForgetContextMenuTarget(const CVisualOb* target) noexcept;

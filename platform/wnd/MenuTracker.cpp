/*
 * Runs a popup menu as a stack of windows, the top menu first and each opened sub-menu after it.
 * Opening a level copies the menu's items, measures them into boxes, then creates and shows a
 * window that paints from that level. Handle takes messages before dispatch and turns pointer
 * moves, presses and keys into changes of the hot item, new levels or a choice. Finish ends
 * tracking: it stores the result and closes the levels, after which Handle declines further
 * messages. The window's user data points at its level, so it is set before showing and cleared
 * before destruction.
 */
#include "platform/wnd/MenuTracker.h"

#include <algorithm>

#include "platform/text/CString.h"
#include "platform/wnd/ControlCommon.h"
#include "platform/wnd/Roots.h"
#include "platform/wnd/SystemMetrics.h"

namespace vn::wnd {
using namespace detail;

namespace {

constexpr int kBorder = 3;
constexpr int kMinItemHeight = 19;
constexpr int kSeparatorHeight = 9;
constexpr int kCheckMargin = 22;
constexpr int kArrowMargin = 20;
constexpr int kTextPadding = 12;
constexpr int kSubmenuOverlap = 3;
// The item state that WM_MENUSELECT carries on to the owner; the sub-menu and highlight bits are
// added when it is sent.
constexpr UINT kMenuSelectFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED;

HFONT MenuFont()
{
    return static_cast<HFONT>(vn::gdi::GetStockObject(vn::gdi::DEFAULT_GUI_FONT));
}

// Decides what can be chosen, not what can be hot: the arrow keys and the pointer may still
// highlight a greyed item, and Choose then ignores it.
bool Selectable(const MenuItemView& it)
{
    return !(it.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED));
}

// Answers the lower-case letter after the first single ampersand, or 0 when there is none. A
// doubled ampersand stands for a literal one and is skipped as a pair: in "A&&B &Cut" the pair is
// passed over and the answer is 'c'. The loop stops one short of the end, so a trailing ampersand
// marks nothing.
char16_t Mnemonic(const std::u16string& text)
{
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'&') {
            if (text[i + 1] == u'&') {
                ++i;
                continue;
            }
            return vn::text::ToLower(text[i + 1]);
        }
    }
    return 0;
}

}  // namespace

// One open popup. The boxes run parallel to the items, index for index. The window keeps a raw
// pointer to this object, so it lives behind a unique_ptr, and its address stays put when the
// vector of levels grows.
struct MenuTracker::Level {
    HMENU menu = nullptr;
    HWND window = nullptr;
    std::vector<MenuItemView> items;
    std::vector<RECT> boxes;  // client coordinates
    std::vector<int> breaks;  // x of each column break line
    int hot = -1;
    SIZE size{};
};

namespace {

// Lays out the items and fills the boxes, the column breaks and the total size. It measures on the
// screen's DC because the popup does not exist yet: its size must be known to create it.
void Measure(MenuTracker::Level& l)
{
    HDC dc = GetDC(nullptr);
    HFONT old = vn::gdi::SelectObject(dc, MenuFont());
    vn::gdi::TEXTMETRICW tm;
    vn::gdi::GetTextMetrics(dc, &tm);
    // Three pixels above and below the text, but at least the minimum: a text height of 16 gives
    // 22, a height of 12 gives 18 and is raised to 19.
    const int itemHeight = std::max(kMinItemHeight, static_cast<int>(tm.tmHeight) + 6);
    // Columns: each item's height and the widest text of its column.
    std::vector<std::pair<std::size_t, std::size_t>> columns;  // [first, last)
    std::size_t start = 0;
    for (std::size_t i = 0; i < l.items.size(); ++i) {
        // A break flag starts a new column at its item. Requiring i > start keeps a flag on the
        // first item from making an empty column before it.
        if (i > start && (l.items[i].flags & (MF_MENUBARBREAK | MF_MENUBREAK))) {
            columns.emplace_back(start, i);
            start = i;
        }
    }
    columns.emplace_back(start, l.items.size());
    l.boxes.assign(l.items.size(), RECT{});
    l.breaks.clear();
    int x = kBorder, bottom = kBorder;
    for (const auto& [first, last] : columns) {
        int width = 0;
        for (std::size_t i = first; i < last; ++i) {
            // Separators stretch to the column's width and do not take part in setting it.
            if (l.items[i].flags & MF_SEPARATOR) continue;
            RECT r{0, 0, 0, 0};
            vn::gdi::DrawText(dc, l.items[i].text, &r, vn::gdi::DT_CALCRECT | vn::gdi::DT_SINGLELINE);
            // A text 80 wide needs 80 + 22 + 12 = 114, or 134 with a sub-menu arrow. The widest
            // item sets the width for its whole column.
            width = std::max(width, static_cast<int>(r.right) + kCheckMargin + kTextPadding +
                                        (l.items[i].submenu ? kArrowMargin : 0));
        }
        width = std::max(width, 60);
        int y = kBorder;
        for (std::size_t i = first; i < last; ++i) {
            const int h = (l.items[i].flags & MF_SEPARATOR) ? kSeparatorHeight : itemHeight;
            l.boxes[i] = RECT{x, y, x + width, y + h};
            y += h;
        }
        // Columns may differ in height; the tallest decides the height of the popup.
        bottom = std::max(bottom, y);
        x += width;
        // Leaves a three-pixel gap for the line between two columns. A first column 100 wide spans
        // 3 to 103, its break is stored as 104 and the next column starts at 106.
        if (last < l.items.size()) {
            l.breaks.push_back(x + 1);
            x += 3;
        }
    }
    l.size = SIZE{x + kBorder, bottom + kBorder};
    vn::gdi::SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
}

// Without a level in the user data, as before Open stores it or after CloseFrom clears it, a paint
// falls through to the default handling.
LRESULT MenuProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_PAINT) {
        auto* level = reinterpret_cast<const MenuTracker::Level*>(GetWindowLongPtr(h, GWLP_USERDATA));
        if (level) {
            PaintMenuPopup(h, *level);
            return 0;
        }
    }
    // Claims the erase as done, since painting fills the whole client area itself and a separate
    // erase would only flicker.
    if (m == WM_ERASEBKGND) return 1;
    return DefWindowProc(h, m, w, l);
}

}  // namespace

namespace detail {

void RegisterMenuClass()
{
    WNDCLASS wc;
    wc.style = CS_SAVEBITS | CS_DROPSHADOW;
    wc.lpfnWndProc = MenuProc;
    wc.lpszClassName = kMenuClassName;
    RegisterSystemClass(wc);
}

void PaintMenuPopup(HWND popup, const MenuTracker::Level& level)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(popup, &ps);
    if (!dc) {
        EndPaint(popup, &ps);
        return;
    }
    HFONT old = vn::gdi::SelectObject(dc, MenuFont());
    RECT c;
    GetClientRect(popup, &c);
    FillSys(dc, c, vn::gdi::COLOR_MENU);
    RECT edge = c;
    vn::gdi::DrawEdge(dc, &edge, vn::gdi::EDGE_RAISED, vn::gdi::BF_RECT);
    vn::gdi::SetBkMode(dc, vn::gdi::TRANSPARENT);
    for (std::size_t i = 0; i < level.items.size(); ++i) {
        const MenuItemView& it = level.items[i];
        RECT r = level.boxes[i];
        if (it.flags & MF_SEPARATOR) {
            // A two-pixel band around the middle of the row: a separator box from 3 to 12 gives a
            // line box from 6 to 8.
            RECT line{r.left + 1, (r.top + r.bottom) / 2 - 1, r.right - 1, (r.top + r.bottom) / 2 + 1};
            vn::gdi::DrawEdge(dc, &line, vn::gdi::EDGE_ETCHED, vn::gdi::BF_TOP);
            continue;
        }
        // A greyed item that is hot gets the highlight behind it but keeps its grey text, because
        // grey is tested first below.
        const bool hot = static_cast<int>(i) == level.hot;
        const bool grey = (it.flags & (MF_GRAYED | MF_DISABLED)) != 0;
        if (hot) FillSys(dc, r, vn::gdi::COLOR_MENUHILIGHT);
        vn::gdi::SetTextColor(dc, vn::gdi::GetSysColor(grey  ? vn::gdi::COLOR_GRAYTEXT
                                                       : hot ? vn::gdi::COLOR_HIGHLIGHTTEXT
                                                             : vn::gdi::COLOR_MENUTEXT));
        RECT text{r.left + kCheckMargin, r.top, r.right - (it.submenu ? kArrowMargin : 4), r.bottom};
        vn::gdi::DrawText(dc, it.text, &text, vn::gdi::DT_LEFT | vn::gdi::DT_VCENTER | vn::gdi::DT_SINGLELINE);
        if (it.flags & MF_CHECKED) {
            // The tick sits in the middle of the left margin and takes the text colour just set,
            // so it follows the grey and hot states.
            const int cx = r.left + kCheckMargin / 2, cy = (r.top + r.bottom) / 2;
            vn::gdi::HPEN pen = vn::gdi::CreatePen(vn::gdi::PS_SOLID, 2, vn::gdi::GetTextColor(dc));
            vn::gdi::HPEN was = vn::gdi::SelectObject(dc, pen);
            vn::gdi::MoveToEx(dc, cx - 4, cy, nullptr);
            vn::gdi::LineTo(dc, cx - 1, cy + 3);
            vn::gdi::LineTo(dc, cx + 4, cy - 3);
            // The pen must be out of the DC before it is deleted; the arrow's brush below follows
            // the same order.
            vn::gdi::SelectObject(dc, was);
            vn::gdi::DeleteObject(pen);
        }
        if (it.submenu) {
            const int ax = r.right - kArrowMargin / 2, ay = (r.top + r.bottom) / 2;
            vn::gdi::POINT pts[3] = {{ax - 2, ay - 4}, {ax - 2, ay + 4}, {ax + 2, ay}};
            HBRUSH brush = vn::gdi::CreateSolidBrush(vn::gdi::GetTextColor(dc));
            HGDIOBJ oldBrush = vn::gdi::SelectObject(dc, static_cast<HGDIOBJ>(brush));
            HGDIOBJ oldPen = vn::gdi::SelectObject(dc, vn::gdi::GetStockObject(vn::gdi::NULL_PEN));
            vn::gdi::Polygon(dc, pts, 3);
            vn::gdi::SelectObject(dc, oldBrush);
            vn::gdi::SelectObject(dc, oldPen);
            vn::gdi::DeleteObject(brush);
        }
    }
    for (int x : level.breaks) {
        RECT line{x - 1, kBorder, x + 1, c.bottom - kBorder};
        vn::gdi::DrawEdge(dc, &line, vn::gdi::EDGE_ETCHED, vn::gdi::BF_LEFT);
    }
    vn::gdi::SelectObject(dc, old);
    EndPaint(popup, &ps);
}

}  // namespace detail

// Open adds no level when the menu has no items or the window cannot be created. Tracking then
// ends at once with result 0, so a caller waiting for Done does not wait forever.
MenuTracker::MenuTracker(HMENU menu, UINT flags, POINT screen, HWND owner) : flags_(flags), owner_(owner)
{
    Open(menu, screen, false, 0);
    if (levels_.empty()) Finish(0);
}

MenuTracker::~MenuTracker()
{
    CloseFrom(0);
}

std::vector<HWND> MenuTracker::Popups() const
{
    std::vector<HWND> out;
    for (const auto& l : levels_) out.push_back(l->window);
    return out;
}

int MenuTracker::Hot(std::size_t level) const
{
    return level < levels_.size() ? levels_[level]->hot : -1;
}

// Adds one popup at a screen point. The TPM alignment flags count for the top level only; a
// sub-menu opens to the right of its parent and moves to the left side when it would cross the
// screen's right edge.
void MenuTracker::Open(HMENU menu, POINT at, bool besideParent, int parentLeft)
{
    auto level = std::make_unique<Level>();
    level->menu = menu;
    level->items = MenuItems(menu);
    if (level->items.empty()) return;
    Measure(*level);
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    int x = at.x, y = at.y;
    if (levels_.empty()) {
        if (flags_ & TPM_RIGHTALIGN)
            x -= level->size.cx;
        else if (flags_ & TPM_CENTERALIGN)
            x -= level->size.cx / 2;
        if (flags_ & TPM_BOTTOMALIGN)
            y -= level->size.cy;
        else if (flags_ & TPM_VCENTERALIGN)
            y -= level->size.cy / 2;
        // Flips to the other side of the point: on a screen 1920 wide, a menu 120 wide asked for
        // at 1900 would end at 2020, so it starts at 1780 instead.
        if (x + level->size.cx > sw) x = std::max(0, at.x - static_cast<int>(level->size.cx));
        if (y + level->size.cy > sh) y = std::max(0, at.y - static_cast<int>(level->size.cy));
    } else if (besideParent && x + level->size.cx > sw) {
        // With the parent's left edge at 1800 and a width of 120 this gives 1683, so the sub-menu
        // still overlaps the parent by three pixels.
        x = std::max(0, parentLeft - static_cast<int>(level->size.cx) + kSubmenuOverlap);
    }
    // Whatever still runs past the bottom is shifted up to end at the screen's edge; a popup
    // taller than the screen starts at 0.
    if (y + level->size.cy > sh) y = std::max(0, sh - static_cast<int>(level->size.cy));
    x = std::max(0, x);
    HWND popup = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kMenuClassName, u"", WS_POPUP, x, y, level->size.cx,
                                level->size.cy, owner_, 0, nullptr, nullptr);
    if (!popup) return;
    level->window = popup;
    // The pointer stays valid after the move into levels_, as only the unique_ptr moves. It must
    // be set before ShowWindow so that the first paint finds its level.
    SetWindowLongPtr(popup, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(level.get()));
    SetRootGrabsPointer(popup, true);
    levels_.push_back(std::move(level));
    ShowWindow(popup, SW_SHOWNA);
}

// Closes the deepest popup first, down to the given count of levels: 0 closes everything, and a
// count at or above the current one does nothing. Clearing the user data first keeps a message
// sent during destruction from reaching the level about to be freed.
void MenuTracker::CloseFrom(std::size_t level)
{
    while (levels_.size() > level) {
        HWND popup = levels_.back()->window;
        SetWindowLongPtr(popup, GWLP_USERDATA, 0);
        DestroyWindow(popup);
        levels_.pop_back();
    }
}

// The level must be open. An unchanged item returns early, which saves a repaint and a repeated
// WM_MENUSELECT on every pointer move; -1 clears the highlight without telling the owner.
void MenuTracker::SetHot(std::size_t level, int item)
{
    Level& l = *levels_[level];
    if (l.hot == item) return;
    l.hot = item;
    InvalidateRect(l.window, nullptr, false);
    if (IsWindow(owner_) && item >= 0) {
        const MenuItemView& it = l.items[static_cast<std::size_t>(item)];
        // For a sub-menu the low word carries the item's position and MF_POPUP is set; for a
        // command it carries the id.
        const UINT flags = (it.flags & kMenuSelectFlags) | (it.submenu ? MF_POPUP : 0) | MF_HILITE;
        SendMessage(owner_, WM_MENUSELECT,
                    MAKEWPARAM(it.submenu ? static_cast<unsigned>(item) : static_cast<unsigned>(it.id), flags),
                    reinterpret_cast<LPARAM>(l.menu));
    }
}

// Searches from the deepest level up, because a sub-menu overlaps its parent and lies above it.
// True with item -1 means the point is on a popup but on no item, such as its border; the item
// found may also be a separator or greyed.
bool MenuTracker::Locate(POINT screen, std::size_t& level, int& item) const
{
    for (std::size_t k = levels_.size(); k-- > 0;) {
        RECT r;
        if (!GetWindowRect(levels_[k]->window, &r) || !vn::gdi::PtInRect(r, screen)) continue;
        level = k;
        item = -1;
        const POINT p{screen.x - r.left, screen.y - r.top};
        for (std::size_t i = 0; i < levels_[k]->boxes.size(); ++i) {
            if (vn::gdi::PtInRect(levels_[k]->boxes[i], p)) item = static_cast<int>(i);
        }
        return true;
    }
    return false;
}

// Opens a sub-menu or ends tracking with a command's id. No item, a separator or a greyed item
// leaves everything as it is.
void MenuTracker::Choose(std::size_t level, int item)
{
    if (item < 0) return;
    const MenuItemView& it = levels_[level]->items[static_cast<std::size_t>(item)];
    if (!Selectable(it)) return;
    if (it.submenu) {
        CloseFrom(level + 1);
        RECT r;
        GetWindowRect(levels_[level]->window, &r);
        const RECT& box = levels_[level]->boxes[static_cast<std::size_t>(item)];
        // The owner hears of the sub-menu before Open copies its items, so changes it makes to
        // them in this message show up in the popup.
        if (IsWindow(owner_)) SendMessage(owner_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(it.submenu), item);
        // Moving up by the border lines the sub-menu's first item up with the parent's item,
        // unless Open has to shift the popup to fit the screen.
        Open(it.submenu, POINT{r.left + box.right - kSubmenuOverlap, r.top + box.top - kBorder}, true, r.left);
        return;
    }
    Finish(static_cast<UINT>(it.id));
}

// Destroys every level, so references to levels or items must not be used after this call. Result
// 0 stands for nothing chosen.
void MenuTracker::Finish(UINT result)
{
    done_ = true;
    result_ = result;
    CloseFrom(0);
}

// Works on the deepest open level. Unhandled keys also answer true, so that no key reaches the
// windows below while the menu is open.
bool MenuTracker::Key(WPARAM key)
{
    if (levels_.empty()) return true;
    Level& l = *levels_.back();
    const int n = static_cast<int>(l.items.size());
    // Finds the next item that is not a separator, wrapping at both ends. With four items, down
    // from 3 gives (3 + 1 + 4) % 4 = 0 and up from 0 gives 3. With nothing hot, down starts at the
    // first item and up at the last; a menu of separators alone returns the start unchanged.
    auto step = [&](int from, int direction) {
        for (int k = 1; k <= n; ++k) {
            const int i = ((from < 0 ? (direction > 0 ? -1 : 0) : from) + direction * k + n * k) % n;
            if (!(l.items[static_cast<std::size_t>(i)].flags & MF_SEPARATOR)) return i;
        }
        return from;
    };
    switch (static_cast<int>(key)) {
    case VK_DOWN:
        SetHot(levels_.size() - 1, step(l.hot, 1));
        return true;
    case VK_UP:
        SetHot(levels_.size() - 1, step(l.hot, -1));
        return true;
    case VK_RIGHT:
        if (l.hot >= 0 && l.items[static_cast<std::size_t>(l.hot)].submenu) {
            Choose(levels_.size() - 1, l.hot);
            if (levels_.size() > 1) SetHot(levels_.size() - 1, step(-1, 1));
        }
        return true;
    case VK_LEFT:
        // Steps back one level; on the top level Left does nothing, whereas Escape cancels there.
        if (levels_.size() > 1) CloseFrom(levels_.size() - 1);
        return true;
    case VK_ESCAPE:
        if (levels_.size() > 1)
            CloseFrom(levels_.size() - 1);
        else
            Finish(0);
        return true;
    case VK_RETURN:
    case VK_SPACE:
        Choose(levels_.size() - 1, l.hot);
        return true;
    case VK_MENU:
    case VK_F10:
        Finish(0);
        return true;
    default:
        return true;
    }
}

// Picks the first selectable item with this mnemonic in the deepest level; later items sharing the
// letter are not reached. Characters without a match are swallowed too.
bool MenuTracker::Char(char16_t c)
{
    if (levels_.empty()) return true;
    Level& l = *levels_.back();
    const char16_t want = vn::text::ToLower(c);
    for (std::size_t i = 0; i < l.items.size(); ++i) {
        if (Selectable(l.items[i]) && Mnemonic(l.items[i].text) == want) {
            // Highlights first, because choosing a command closes the levels and leaves nothing to
            // mark.
            SetHot(levels_.size() - 1, static_cast<int>(i));
            Choose(levels_.size() - 1, static_cast<int>(i));
            return true;
        }
    }
    return true;
}

bool MenuTracker::Handle(const MSG& msg)
{
    if (done_) return false;
    const bool right = (flags_ & TPM_RIGHTBUTTON) != 0;
    std::size_t level = 0;
    int item = -1;
    switch (msg.message) {
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
        if (Locate(msg.pt, level, item)) {
            if (item >= 0) {
                // Another item of a level closes the sub-menus below it.
                if (levels_.size() > level + 1 && levels_[level]->hot != item) CloseFrom(level + 1);
                SetHot(level, item);
                const MenuItemView& it = levels_[level]->items[static_cast<std::size_t>(item)];
                // Hovering opens a sub-menu only when no deeper level is open, so further moves
                // over the same item leave the open one alone.
                if (it.submenu && Selectable(it) && levels_.size() == level + 1) Choose(level, item);
            }
        } else if (!levels_.empty() && levels_.size() == 1) {
            // With a sub-menu open, leaving the popups keeps the highlights, which mark the path
            // to it.
            SetHot(0, -1);
        }
        return true;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
        // A press outside is used up by the cancel and does not act on what lies under it. A press
        // on a command waits for the release.
        if (!Locate(msg.pt, level, item)) {
            Finish(0);
        } else if (item >= 0 && levels_[level]->items[static_cast<std::size_t>(item)].submenu) {
            Choose(level, item);
        }
        return true;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        // Without TPM_RIGHTBUTTON the right release is still consumed, but chooses nothing.
        if (msg.message == WM_RBUTTONUP && !right) return true;
        if (Locate(msg.pt, level, item) && item >= 0 && !levels_[level]->items[static_cast<std::size_t>(item)].submenu)
            Choose(level, item);
        return true;
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        return true;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        return Key(msg.wParam);
    case WM_CHAR:
    case WM_SYSCHAR:
        return Char(static_cast<char16_t>(msg.wParam));
    case WM_KEYUP:
    case WM_SYSKEYUP:
        return true;
    default:
        return false;
    }
}

}  // namespace vn::wnd

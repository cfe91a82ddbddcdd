#pragma once
// The popup-menu windows of our own and their tracking: a popup for the
// menu and one for each opened sub-menu, drawn in the menu colours, with
// hot items following the pointer and the keys. While tracking, every
// pointer and key message of the process goes to the tracker first (it
// sits before the pre-translation hook). A release over an enabled command
// chooses it (the right button too with TPM_RIGHTBUTTON); a press outside
// every popup, Escape on the top level, or Alt cancels. GUI thread only.

#include <memory>
#include <vector>

#include "platform/wnd/Menus.h"
#include "platform/wnd/WndTypes.h"

namespace vn::wnd {

class MenuTracker {
public:
    MenuTracker(HMENU menu, UINT flags, POINT screen, HWND owner);
    ~MenuTracker();
    MenuTracker(const MenuTracker&) = delete;
    MenuTracker& operator=(const MenuTracker&) = delete;

    bool Done() const noexcept { return done_; }
    UINT Result() const noexcept { return result_; }
    // The popup windows, top level first (for tests and the presenter).
    std::vector<HWND> Popups() const;
    // The hot item of a level, -1 for none.
    int Hot(std::size_t level) const;

    // A message before it is dispatched; true when the tracker used it.
    bool Handle(const MSG& msg);

    struct Level;

private:
    void Open(HMENU menu, POINT at, bool flipLeftOf, int parentLeft);
    void CloseFrom(std::size_t level);
    void SetHot(std::size_t level, int item);
    bool Locate(POINT screen, std::size_t& level, int& item) const;
    void Choose(std::size_t level, int item);
    void Finish(UINT result);
    bool Key(WPARAM key);
    bool Char(char16_t c);

    std::vector<std::unique_ptr<Level>> levels_;
    UINT flags_ = 0;
    HWND owner_ = nullptr;
    bool done_ = false;
    UINT result_ = 0;
};

}  // namespace vn::wnd

namespace vn::wnd::detail {
// Paints a menu popup from its level (used by the menu class).
void PaintMenuPopup(HWND popup, const MenuTracker::Level& level);
}  // namespace vn::wnd::detail

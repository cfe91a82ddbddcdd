#pragma once
// The presenter: the only code that talks to an X display. Given the
// window a host hands to its plug-in's editor, it makes a child window of
// it that shows a root of the window system, and windows of their own for
// the popups and dialogs that belong to that root (override-redirect
// windows for menus, lists and tool tips, transient top-level windows for
// dialogs). Pump, called from the host's GUI-thread idle, turns the
// display's events into injected input, runs the idle turn and copies what
// was painted. Requests for menus, dialogs, the file dialog and the system
// command from windows of the root go to the presenter's modal services.
// Destroying the presenter frees every X resource it made; it may happen
// inside its own Pump (a handler closing the editor).
//
// GUI thread only; one connection to the display per presenter.

#include <memory>
#include <string>

#include "platform/wnd/ModalServices.h"
#include "platform/wnd/WndTypes.h"

namespace vn::x11 {

struct PresenterOptions {
    std::string display;       // empty: $DISPLAY
    bool sharedMemory = true;  // MIT-SHM when the display offers it
};

class Presenter {
public:
    // Shows `root` (a window without parent) in a new child window of
    // `parent`; null and the reason when the display cannot be opened, the
    // parent is not a window or the root is not one.
    static std::unique_ptr<Presenter> Open(unsigned long parent, vn::wnd::HWND root, std::string* error,
                                           const PresenterOptions& options = {});
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // The display's pending events, the idle turn and the changed pixels.
    void Pump();
    // Waits up to `ms` milliseconds for events of the display.
    void WaitForEvents(int ms);

    // Our child window of the host's window.
    unsigned long Window() const noexcept;
    // The X window showing a root of ours (the shown root or one of its
    // popups and dialogs); 0 for none.
    unsigned long WindowOf(vn::wnd::HWND root) const noexcept;
    vn::wnd::HWND Root() const noexcept;
    bool UsesSharedMemory() const noexcept;
    vn::wnd::ModalServices& Services() noexcept;

    // A plain X child window kept over a window of the tree (placed, sized,
    // shown and hidden with it, destroyed with it), for a hosted plug-in's
    // editor; 0 when it cannot be made.
    unsigned long EmbedNativeWindow(vn::wnd::HWND placeholder);

    class Impl;

private:
    explicit Presenter(std::shared_ptr<Impl> impl);
    std::shared_ptr<Impl> impl_;
};

}  // namespace vn::x11

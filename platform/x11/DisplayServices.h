#pragma once
// The modal and system services of a display: our own menu and dialog
// windows over a loop that pumps the display, the desktop's file dialog
// (zenity or kdialog) and the system command (xdg-open). GUI thread.

#include <functional>

#include "platform/wnd/ModalServices.h"

namespace vn::x11 {

// What the services need of the presenter that shows their windows.
class ModalLoopHost {
public:
    virtual ~ModalLoopHost() = default;
    // One turn: the display's events, the idle turn, the pixels; false when
    // the display is gone.
    virtual bool PumpOnce() = 0;
    // Waits until the display has events or `ms` milliseconds passed.
    virtual void WaitForEvents(int ms) = 0;
    // The root the presenter shows (null when it is gone).
    virtual vn::wnd::HWND HostRoot() const = 0;
};

class DisplayServices final : public vn::wnd::InteractiveModalServices {
public:
    explicit DisplayServices(ModalLoopHost& host) : host_(host) {}
    vn::wnd::FileDialogResult ShowFileDialog(const vn::wnd::FileDialogRequest& request) override;
    vn::wnd::SystemCommandResult RunSystemCommand(const vn::wnd::SystemCommandRequest& request) override;

protected:
    void RunLoopUntil(const std::function<bool()>& done) override;

private:
    ModalLoopHost& host_;
};

}  // namespace vn::x11

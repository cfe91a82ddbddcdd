#pragma once
// A message sink that shows boxes as dialogs of our own (MessageBoxDialog)
// over a window of a presenter, when the box is asked for on the GUI thread
// that made the sink and the window is alive; other boxes (other threads,
// no window) go to standard error as the default sink writes them.
// Install it with vn::win::SetMessageSink while the presenter lives.

#include <thread>

#include "platform/win/MessageBox.h"
#include "platform/wnd/WndTypes.h"

namespace vn::x11 {

class DialogMessageSink final : public vn::win::MessageSink {
public:
    explicit DialogMessageSink(vn::wnd::HWND owner) : owner_(owner), gui_(std::this_thread::get_id()) {}
    int Show(const vn::win::MessageBoxRequest& request) noexcept override;

private:
    vn::wnd::HWND owner_;
    std::thread::id gui_;
};

}  // namespace vn::x11
